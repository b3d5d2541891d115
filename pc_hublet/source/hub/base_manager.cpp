#include "hublet/base_manager.h"

#include <mutex>

#include <vexor/win32/win_user.h>

#include "hublet/wm_hub_ids.h"

namespace {

// Modules may report from their own worker threads while the GUI thread
// registers a window, so the window table is read and written under a lock
// that is never held during a send.
std::mutex& WindowTableLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

BaseManager::~BaseManager() {
  m_handlers.clear();
  std::lock_guard lock(WindowTableLock());
  m_windows.clear();
}

int BaseManager::OnMessage(int msg, WPARAM wParam, LPARAM lParam) {
  auto found = m_handlers.find(msg);
  if (found == m_handlers.end()) return Notify(msg, wParam, lParam);
  (this->*(found->second))(wParam, lParam);
  return 1;
}

void BaseManager::RegisterHandler(int msg, MsgHandler handler) { m_handlers[msg] = handler; }

void BaseManager::ClearHandlers() { m_handlers.clear(); }

int BaseManager::Notify(int msg, WPARAM wParam, LPARAM lParam) {
  HWND window = nullptr;
  {
    std::lock_guard lock(WindowTableLock());
    if (m_windows.empty()) return 0;
    window = m_windows.begin()->second;
  }
  if (IsPostedNotification(msg)) return PostMessageW(window, static_cast<UINT>(msg), wParam, lParam);
  return static_cast<int>(SendMessageW(window, static_cast<UINT>(msg), wParam, lParam));
}

void BaseManager::SetNotifyWindow(int key, HWND window) {
  std::lock_guard lock(WindowTableLock());
  m_windows[key] = window;
}
