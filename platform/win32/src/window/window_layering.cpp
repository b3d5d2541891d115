// Layered windows: the colour key (and the kept alpha) of a window with
// WS_EX_LAYERED. The display back end leaves the key's pixels out of what
// the screen shows.
#include "display.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

using namespace vexwin32;

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(TableMutex());
    if ((window->exStyle & WS_EX_LAYERED) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    window->layerKey = key & 0x00FFFFFF;
    window->layerAlpha = alpha;
    window->layerFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
  }
  NotifyDisplayChanged(window->handle);
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(TableMutex());
  if ((window->exStyle & WS_EX_LAYERED) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (key) *key = window->layerKey;
  if (alpha) *alpha = window->layerAlpha;
  if (flags) *flags = window->layerFlags;
  return TRUE;
}
