/*
 * Brings work from other threads onto the thread that owns a hidden window. WndProc receives the
 * messages: a drain request empties the notify queue, internal events and timers go to the
 * registered modules that hold the id, and everything else goes to the window's previous
 * procedure. The module list has no lock, so it belongs to that thread.
 */
#include "hub/msg_driver_wnd.h"

#include <atomic>
#include <mutex>

#include <corekit/log_file.h>
#include <vexor/win32/win_user.h>

#include "hub/module_set.h"
#include "hub/notify_queue.h"
#include "hublet/wm_hub_ids.h"

namespace {

constexpr int kDriverChannel = 0;

std::atomic<CMsgDriverWnd*> g_driver{nullptr};
std::atomic<HWND> g_window{nullptr};

}  // namespace

CMsgDriverWnd* CMsgDriverWnd::GetInstance() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto* driver = new CMsgDriverWnd;
    // Stored before Create, because WndProc reads g_driver and drops messages while it is null.
    g_driver = driver;
    driver->Create();
  });
  return g_driver.load();
}

HWND CMsgDriverWnd::ExistingWindow() { return g_window.load(); }

void CMsgDriverWnd::Create() {
  m_window = CreateWindowExW(0, L"Static", L"MsgDriver", WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  if (!m_window) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kDriverChannel,
                                          "[CMsgDriverWnd::Create] creating the driver window failed");
    return;
  }
  m_previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CMsgDriverWnd::WndProc)));
  // Published only after WndProc is installed; a drain message posted earlier could reach the
  // Static class's own procedure, which does not know it.
  g_window = m_window;
  // Results that arrived before the window existed get their drain now.
  PostDrainIfPending();
}

void CMsgDriverWnd::AddModule(CDispEvent* module) {
  if (module) m_modules.push_back(module);
}

void CMsgDriverWnd::RemoveModule(CDispEvent* module) { std::erase(m_modules, module); }

void CMsgDriverWnd::DispatchEvent(int eventId, LPARAM value) {
  // Loops by index and rereads the size because a handler may cause a module to be added, which
  // can move the vector's storage; a module appended meanwhile is visited too.
  for (size_t i = 0; i < m_modules.size(); ++i) {
    if (m_modules[i]->HasEvent(eventId)) m_modules[i]->OnEvent(eventId, reinterpret_cast<void*>(value), nullptr);
  }
}

void CMsgDriverWnd::OnTimer(int timerId, LPARAM value) {
  bool claimed = false;
  for (size_t i = 0; i < m_modules.size(); ++i) {
    if (!m_modules[i]->HasEvent(timerId)) continue;
    // One holder is enough to keep the tick from the player's fallback, whatever its handler
    // returns.
    claimed = true;
    m_modules[i]->OnEvent(timerId, nullptr, nullptr);
  }
  if (claimed) return;
  CModuleSet* modules = CModuleSet::Existing();
  HubletQzSdk* player = modules ? modules->GetQzSdk() : nullptr;
  if (player) player->OnTimer(timerId, static_cast<int>(value));
}

LRESULT CMsgDriverWnd::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CMsgDriverWnd* driver = g_driver.load();
  if (!driver) return 0;
  switch (msg) {
    case WM_HUB_DRAIN_QUEUE:
      DrainNotifyQueue();
      return 0;
    case WM_HUB_TALK_EVENT:
    case WM_HUB_ORG_EVENT:
    case WM_HUB_UPDATE_EVENT:
      driver->DispatchEvent(static_cast<int>(wParam), lParam);
      return 0;
    case WM_TIMER:
      driver->OnTimer(static_cast<int>(wParam), lParam);
      return 0;
    default:
      return driver->m_previousProc ? CallWindowProcW(driver->m_previousProc, hwnd, msg, wParam, lParam) : 0;
  }
}
