#pragma once
// The process's windows and window classes. Window fields are guarded by the
// table mutex; procedures are never called while it is held.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "messages/thread_queue.h"
#include "vexor/win32/win_constants.h"
#include "vexor/win32/win_types.h"

namespace vexwin32 {

struct WindowClass {
  std::wstring name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ATOM atom = 0;
};

struct Window {
  uint32_t handle = 0;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HINSTANCE instance = nullptr;
  uint32_t parent = 0;  // may name a window of another process
  uint32_t owner = 0;
  bool messageOnly = false;
  RECT rect{};          // relative to the parent's client area, or the screen
  RECT restoreRect{};   // before minimise or maximise
  std::wstring text;
  std::vector<uint8_t> extra;
  std::shared_ptr<ThreadQueue> queue;
  DWORD threadId = 0;
  bool destroying = false;
  bool hasUpdate = false;
  RECT update{};
  // SetLayeredWindowAttributes
  COLORREF layerKey = 0;
  BYTE layerAlpha = 255;
  DWORD layerFlags = 0;
  // The window's changes for the display back end, counted under
  // TableMutex, and the latest one the back end was told of (under the
  // window's pixel lock): threads that change a window at the same time
  // reach the back end in either order, and a state read before one that
  // was already told is no longer the window's.
  uint64_t displayChanges = 0;
  uint64_t displayedChange = 0;
};

using WindowPtr = std::shared_ptr<Window>;

std::mutex& TableMutex();
// Windows of this process by handle (creation order); use under TableMutex.
std::map<uint32_t, WindowPtr>& Windows();
// The handles of windows that may wait for a WM_PAINT (given an update
// region, or shown with one), so that looking for a window to paint does
// not walk every window at each message; an entry whose window has no
// update left, is hidden or is gone is dropped by whoever finds it. Under
// TableMutex.
std::set<uint32_t>& WindowsWithUpdates();

WindowPtr FindLocalWindow(HWND hwnd);
inline uint32_t Value(HWND hwnd) { return VexHandleValue(hwnd); }
inline HWND ToHwnd(uint32_t value) { return VexHandleFromValue(value); }

// Window class lookup (ASCII case-insensitive; an atom value also matches).
std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom);

// Runs the window's current procedure on the calling thread; 0 when the
// window is gone.
LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Forgets every window of a thread that has ended (no messages are sent).
void DropWindowsOfThread(DWORD threadId);

// Delivers a message caused by a state change: a direct call on the owner
// thread, otherwise queued to the owner without waiting.
void DeliverNotification(const WindowPtr& window, UINT msg, WPARAM wParam, LPARAM lParam);

// Screen position of the window's client origin (local chain; a foreign
// parent is asked for its own rectangle).
POINT ClientOriginOnScreen(uint32_t handle);

bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
std::wstring TextOf(LPCWSTR text);

}  // namespace vexwin32
