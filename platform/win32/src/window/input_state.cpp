// Focus, capture, foreground, cursor and key states of the process. The
// headless driver feeds the cursor and keys; an on-screen back end does the
// same from its native events.
#include <atomic>
#include <mutex>

#include "input_state.h"
#include "messages/remote.h"
#include "vexor/win32/display_backend.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

namespace vexwin32 {
namespace {

// Focus is kept per thread: a SetFocus on one thread leaves GetFocus on another unchanged. Capture
// and foreground below are shared by the whole process.
thread_local uint32_t t_focus = 0;
std::atomic<uint32_t> g_capture{0};
std::atomic<uint32_t> g_foreground{0};
std::mutex g_inputMutex;
POINT g_cursor{0, 0};
bool g_keyDown[256] = {};
bool g_keyToggled[256] = {};

}  // namespace

void SetCursorPosition(POINT point) {
  std::lock_guard lock(g_inputMutex);
  g_cursor = point;
}

void SetKeyDown(UINT virtualKey, bool down) {
  if (virtualKey > 255) return;
  std::lock_guard lock(g_inputMutex);
  // The toggle flips on the change from up to down, so auto-repeat leaves it alone. From off, the
  // sequence down, down, up, down flips it twice and it ends off again.
  if (down && !g_keyDown[virtualKey]) g_keyToggled[virtualKey] = !g_keyToggled[virtualKey];
  g_keyDown[virtualKey] = down;
}

void FollowKeyMessage(const MSG& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) || msg.wParam > 255) return;
  std::lock_guard lock(g_inputMutex);
  // The toggle bit stays untouched here: a press counted both in SetKeyDown and here would flip it
  // twice.
  g_keyDown[msg.wParam] = msg.message == WM_KEYDOWN;
}

}  // namespace vexwin32

using namespace vexwin32;

HWND SetFocus(HWND hwnd) {
  const uint32_t previous = t_focus;
  if (hwnd && !FindLocalWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (previous == Value(hwnd)) {
    // The back end may have given the keyboard to another window since (a
    // click there): it comes back.
    if (hwnd) Display().WindowFocused(hwnd);
    return ToHwnd(previous);
  }
  // Stored before the messages go out, so a handler that calls GetFocus or SetFocus already sees
  // the new window.
  t_focus = Value(hwnd);
  if (previous) SendMessageW(ToHwnd(previous), WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
  // A handler of either message may have moved the focus on. The back end hears of this window
  // just when it still holds the focus, so an outdated request cannot override the nested one.
  if (hwnd && t_focus == Value(hwnd)) Display().WindowFocused(hwnd);
  return ToHwnd(previous);
}

HWND GetFocus(void) {
  // A focus window that has left the table reads as no focus, and its stale handle is dropped.
  if (t_focus && !FindLocalWindow(ToHwnd(t_focus))) t_focus = 0;
  return ToHwnd(t_focus);
}

HWND SetCapture(HWND hwnd) { return ToHwnd(g_capture.exchange(Value(hwnd))); }

BOOL ReleaseCapture(void) {
  // Cleared before the message is sent: a handler that calls ReleaseCapture again finds 0 and
  // sends nothing, so it cannot recurse.
  const uint32_t previous = g_capture.exchange(0);
  if (previous) SendMessageW(ToHwnd(previous), WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture(void) { return ToHwnd(g_capture.load()); }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!FindLocalWindow(hwnd)) {
    if (IsForeignHandle(Value(hwnd))) return RemoteSetForeground(Value(hwnd));
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A child handle is resolved to its top-level window, which is what GetForegroundWindow then
  // reports.
  g_foreground = Value(GetAncestor(hwnd, GA_ROOT));
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (!FindLocalWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Display().WindowRaised(GetAncestor(hwnd, GA_ROOT));
  return TRUE;
}

HWND GetForegroundWindow(void) {
  const uint32_t value = g_foreground;
  // The stored handle may outlive its window, so it is checked on each read.
  return value && IsWindow(ToHwnd(value)) ? ToHwnd(value) : nullptr;
}

HWND GetActiveWindow(void) {
  HWND foreground = GetForegroundWindow();
  auto window = FindLocalWindow(foreground);
  return window && window->threadId == CurrentThreadId() ? foreground : nullptr;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  std::lock_guard lock(g_inputMutex);
  *point = g_cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SetCursorPosition(POINT{x, y});
  return TRUE;
}

short GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  std::lock_guard lock(g_inputMutex);
  // The high bit makes the short negative while the key is down, and the low bit carries the
  // toggle: a held, toggled key reads 0x8001.
  short state = g_keyDown[virtualKey] ? static_cast<short>(0x8000) : 0;
  if (g_keyToggled[virtualKey]) state |= 1;
  return state;
}

short GetAsyncKeyState(int virtualKey) { return static_cast<short>(GetKeyState(virtualKey) & 0x8000); }
