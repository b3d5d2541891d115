/*
 * Holds the process's windows in one table behind one mutex and carries messages to their
 * procedures. Other code looks a window up here, reads or changes it under TableMutex, and
 * releases the mutex before it calls a function that locks it again, because std::mutex is not
 * recursive. Notifications run at once on the owner's thread or go into that thread's queue.
 */
#include "window_table.h"

#include "display.h"
#include "pixel_lock.h"
#include "messages/remote.h"
#include "vexor/win32/win_user.h"

namespace vexwin32 {

std::mutex& TableMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::map<uint32_t, WindowPtr>& Windows() {
  static auto* windows = new std::map<uint32_t, WindowPtr>();
  return *windows;
}

std::set<uint32_t>& WindowsWithUpdates() {
  static auto* handles = new std::set<uint32_t>();
  return *handles;
}

// The mutex is released on return, so the window's changeable fields need it to be taken again.
WindowPtr FindLocalWindow(HWND hwnd) {
  std::lock_guard lock(TableMutex());
  auto found = Windows().find(Value(hwnd));
  if (found == Windows().end() || !found->second) return nullptr;
  return found->second;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    // Only A to Z are folded: "EDIT" equals "edit", but "É" and "é" differ.
    if (x >= L'A' && x <= L'Z') x = x - L'A' + L'a';
    if (y >= L'A' && y <= L'Z') y = y - L'A' + L'a';
    if (x != y) return false;
  }
  return true;
}

std::wstring TextOf(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(TableMutex());
    auto found = Windows().find(Value(hwnd));
    if (found == Windows().end()) return 0;
    // The procedure is copied out and called without the mutex, as it may itself use functions
    // that lock it.
    proc = found->second->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void DropWindowsOfThread(DWORD threadId) {
  std::vector<uint32_t> dropped;
  {
    std::lock_guard lock(TableMutex());
    for (auto it = Windows().begin(); it != Windows().end();) {
      if (it->second->threadId == threadId) {
        dropped.push_back(it->first);
        it = Windows().erase(it);
      } else {
        ++it;
      }
    }
  }
  // The windows are already out of the table when the display is told, and the guard for each
  // handle is held during that call.
  for (uint32_t handle : dropped) {
    PixelBufferGuard drawing(handle, true);
    Display().WindowDestroyed(ToHwnd(handle));
  }
}

void DeliverNotification(const WindowPtr& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (window->threadId == CurrentThreadId()) {
    CallWindowProcedure(ToHwnd(window->handle), msg, wParam, lParam);
    return;
  }
  // The caller does not wait, so the parameters must be plain values, not pointers to data that
  // may be gone when the message is handled.
  auto message = std::make_shared<SentMessage>();
  message->hwnd = ToHwnd(window->handle);
  message->msg = msg;
  message->wParam = wParam;
  message->lParam = lParam;
  {
    std::lock_guard lock(window->queue->mutex);
    // Checked under the same lock as the push, so nothing is added to a queue already marked dead.
    if (window->queue->dead) return;
    window->queue->sent.push_back(message);
  }
  window->queue->Wake();
}

// Adds up the offsets from the window to its top-level ancestor: (5,5) inside (10,20) inside
// (100,50) gives (115,75). A parent in another process adds its screen position and ends the walk.
POINT ClientOriginOnScreen(uint32_t handle) {
  POINT origin{0, 0};
  uint32_t current = handle;
  for (int depth = 0; current && depth < 64; ++depth) {
    uint32_t parent = 0;
    {
      std::lock_guard lock(TableMutex());
      auto found = Windows().find(current);
      if (found == Windows().end()) break;
      origin.x += found->second->rect.left;
      origin.y += found->second->rect.top;
      if (!(found->second->style & WS_CHILD)) break;
      parent = found->second->parent;
    }
    if (parent && !FindLocalWindow(ToHwnd(parent))) {
      RemoteWindowInfo info;
      if (RemoteInfo(parent, &info)) {
        origin.x += info.screenRect.left;
        origin.y += info.screenRect.top;
      }
      break;
    }
    current = parent;
  }
  return origin;
}

}  // namespace vexwin32
