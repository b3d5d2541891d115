// What a window does with a message its procedure passes on.
#include <algorithm>
#include <cstring>

#include "display.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

using namespace vexwin32;

namespace {

// `capacity` counts the terminator: with 4, "Hello" is copied as "Hel" and 3 is returned. Zero
// must be turned away first, as `capacity - 1` would wrap round.
LRESULT CopyText(const WindowPtr& window, WPARAM capacity, LPARAM buffer) {
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  if (!out || capacity == 0) return 0;
  std::lock_guard lock(TableMutex());
  const size_t count = std::min(window->text.size(), static_cast<size_t>(capacity - 1));
  wmemcpy(out, window->text.data(), count);
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

LRESULT SystemCommand(HWND hwnd, WPARAM command) {
  // Win32 uses the low four bits of the command itself, so they are masked off: 0xF062 becomes
  // 0xF060, SC_CLOSE.
  switch (command & 0xFFF0) {
    case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto window = FindLocalWindow(hwnd);
  if (!window) return 0;
  switch (msg) {
    // Zero here would make window creation fail.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETTEXT: {
      {
        std::lock_guard lock(TableMutex());
        window->text = TextOf(reinterpret_cast<LPCWSTR>(lParam));
      }
      // Called after the lock is released, because it takes TableMutex() itself.
      NotifyDisplayChanged(window->handle);
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(window, wParam, lParam);
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(TableMutex());
      return static_cast<LRESULT>(window->text.size());
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Draws nothing, but in Win32 this pair validates the update area; otherwise WM_PAINT would
      // keep coming.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Nonzero says the background needs no more erasing.
    case WM_ERASEBKGND: return 1;
    case WM_SYSCOMMAND: return SystemCommand(hwnd, wParam);
    case WM_NCHITTEST: return HTCLIENT;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_NCACTIVATE: return TRUE;
    default: return 0;
  }
}
