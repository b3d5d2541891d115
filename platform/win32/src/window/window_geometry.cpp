// Position, size, visibility, enabled state and text of windows. Changes
// made from any thread take effect at once; the owner thread hears of them
// through WM_MOVE, WM_SIZE and WM_SHOWWINDOW without the caller waiting.
#include <algorithm>
#include <cstring>

#include "display.h"
#include "monitors.h"
#include "messages/remote.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

namespace vexwin32 {
namespace {

WindowPtr LocalOrFail(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// Collects what an operation altered while TableMutex is held, so that Announce can send the
// messages once it is released.
struct Change {
  bool moved = false;
  bool sized = false;
  int visibility = 0;  // +1 shown, -1 hidden
  WPARAM sizeKind = SIZE_RESTORED;
  // Set when the window is reshaped or minimised. Showing or hiding alone leaves it zero, and
  // Announce then sends no message that uses it.
  RECT rect{};
};

// Must be called without TableMutex, since delivery to a window of the calling thread runs its
// procedure at once and locks that mutex on the way. A window is told it is shown before it hears
// of its new place and size, and told it is hidden last.
void Announce(const WindowPtr& window, const Change& change) {
  const int w = change.rect.right - change.rect.left, h = change.rect.bottom - change.rect.top;
  if (change.visibility > 0) DeliverNotification(window, WM_SHOWWINDOW, TRUE, 0);
  if (change.moved) DeliverNotification(window, WM_MOVE, 0, MAKELPARAM(change.rect.left, change.rect.top));
  if (change.sized) DeliverNotification(window, WM_SIZE, change.sizeKind, MAKELPARAM(w, h));
  if (change.visibility < 0) DeliverNotification(window, WM_SHOWWINDOW, FALSE, 0);
  if (change.moved || change.sized || change.visibility) NotifyDisplayChanged(window->handle);
  // A window that appears or changes size is drawn again in full.
  if (change.visibility > 0 || change.sized) InvalidateRect(ToHwnd(window->handle), nullptr, TRUE);
}

void SetVisible(Window& window, bool visible, Change* change) {
  const bool was = (window.style & WS_VISIBLE) != 0;
  // No transition is recorded when the state is already right, so showing a visible window sends
  // no second WM_SHOWWINDOW.
  if (was == visible) return;
  window.style = visible ? (window.style | WS_VISIBLE) : (window.style & ~WS_VISIBLE);
  change->visibility = visible ? 1 : -1;
}

// The caller holds TableMutex. Going from {10,10,110,60} to {20,10,120,60} counts as moved but not
// sized, as the width stays 100 and the height 50. The whole rectangle is recorded either way,
// because Announce takes both position and size from it.
void Reshape(Window& window, const RECT& rect, Change* change) {
  const RECT old = window.rect;
  window.rect = rect;
  change->moved = old.left != rect.left || old.top != rect.top;
  change->sized = (old.right - old.left) != (rect.right - rect.left) || (old.bottom - old.top) != (rect.bottom - rect.top);
  change->rect = rect;
}

RECT WorkAreaFor(const Window& window) {
  MonitorDesc monitor;
  // With no monitor to go by, the window's own rectangle is returned, so maximising then leaves
  // its bounds unchanged.
  if (!MonitorNearestRect(window.rect, &monitor)) return window.rect;
  return monitor.work;
}

}  // namespace
}  // namespace vexwin32

using namespace vexwin32;

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (Value(hwnd) == Value(GetDesktopWindow())) {
    MonitorDesc primary;
    PrimaryMonitor(&primary);
    *rect = primary.area;
    return TRUE;
  }
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    RemoteWindowInfo info;
    if (IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) {
      *rect = info.screenRect;
      return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // This locks TableMutex itself, so it has to run before the lock below. The stored rectangle of
  // a child is relative to its parent: {5,5,25,15} inside a top-level window at (100,50) becomes
  // {105,55,125,65}.
  const POINT origin = ClientOriginOnScreen(window->handle);
  std::lock_guard lock(TableMutex());
  *rect = {origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
           origin.y + window->rect.bottom - window->rect.top};
  return TRUE;
}

// The client area is the full window rectangle moved to the origin, with nothing taken off for a
// frame: {100,50,300,150} gives {0,0,200,100}.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  RECT screen;
  if (!rect || !GetWindowRect(hwnd, &screen)) return FALSE;
  *rect = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    if (IsForeignHandle(Value(hwnd))) return RemoteSetWindowPos(Value(hwnd), Value(insertAfter), x, y, cx, cy, flags);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Change change;
  {
    std::lock_guard lock(TableMutex());
    RECT rect = window->rect;
    if (!(flags & SWP_NOMOVE)) {
      // Moving keeps the old size, and sizing then starts from the new corner. From
      // {10,10,110,60}, x=30, y=40, cx=-5, cy=20 gives first {30,40,130,90} and then
      // {30,40,30,60}, the negative width counting as zero.
      const int w = rect.right - rect.left, h = rect.bottom - rect.top;
      rect = {x, y, x + w, y + h};
    }
    if (!(flags & SWP_NOSIZE)) {
      rect.right = rect.left + std::max(cx, 0);
      rect.bottom = rect.top + std::max(cy, 0);
    }
    Reshape(*window, rect, &change);
    // restoreRect holds the normal bounds. A minimised or maximised window keeps the saved ones,
    // so that restoring still leads back to them.
    if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) window->restoreRect = rect;
    if (!(flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) window->exStyle &= ~WS_EX_TOPMOST;
    }
    if (flags & SWP_SHOWWINDOW) SetVisible(*window, true, &change);
    if (flags & SWP_HIDEWINDOW) SetVisible(*window, false, &change);
  }
  Announce(window, change);
  // A pure change of z-order sets nothing in the Change, so Announce would not tell the display
  // about it.
  if (!(flags & SWP_NOZORDER)) NotifyDisplayChanged(window->handle);
  return TRUE;
}

namespace {

// A top-level window shown normally or maximised is shown for the user to
// work in and takes the keyboard (a dialog, a pop-up to type into); one
// shown without activation, or re-shown as it slides in, does not.
bool ShownForTyping(int command) { return command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED; }

}  // namespace

BOOL ShowWindow(HWND hwnd, int command) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    bool was = false;
    if (IsForeignHandle(Value(hwnd)) && RemoteShowWindow(Value(hwnd), command, &was)) return was;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Change change;
  bool wasVisible;
  bool takesKeyboard;
  {
    std::lock_guard lock(TableMutex());
    wasVisible = (window->style & WS_VISIBLE) != 0;
    const bool minimized = window->style & WS_MINIMIZE, maximized = window->style & WS_MAXIMIZE;
    switch (command) {
      case SW_HIDE: SetVisible(*window, false, &change); break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
        SetVisible(*window, true, &change);
        // Minimising leaves window->rect alone and only reports a size of 0 by 0. Dropping
        // WS_MAXIMIZE means that a later restore goes to the normal bounds, not back to the
        // maximised ones.
        if (!minimized) {
          window->style = (window->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
          change.sized = true;
          change.sizeKind = SIZE_MINIMIZED;
          change.rect = {window->rect.left, window->rect.top, window->rect.left, window->rect.top};
        }
        break;
      case SW_SHOWMAXIMIZED:
        SetVisible(*window, true, &change);
        if (!maximized) {
          // A minimised window may still carry its maximised rectangle. Saving that here would
          // overwrite the normal bounds.
          if (!minimized) window->restoreRect = window->rect;
          window->style = (window->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
          Reshape(*window, WorkAreaFor(*window), &change);
          // Set regardless of Reshape's result, so WM_SIZE reports the maximised state even when
          // the window already filled the work area.
          change.sized = true;
          change.sizeKind = SIZE_MAXIMIZED;
        }
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
      case SW_SHOWDEFAULT:
        SetVisible(*window, true, &change);
        if (minimized || maximized) {
          window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
          Reshape(*window, window->restoreRect, &change);
          // The rectangle does not change while minimised, so Reshape may find no difference. The
          // window was last told 0 by 0, however, and has to hear its real size again.
          change.sized = true;
        }
        break;
      // Other commands only make the window visible; one that is minimised or maximised stays so.
      default: SetVisible(*window, true, &change); break;
    }
    takesKeyboard = ShownForTyping(command) && !(window->style & WS_CHILD);
  }
  Announce(window, change);
  if (takesKeyboard) Display().WindowFocused(hwnd);
  return wasVisible;
}

// A child counts as visible only if it and each ancestor up to the first non-child window have
// WS_VISIBLE. The mutex is taken anew for each step because FindLocalWindow, called in between,
// locks it too. A parent outside this process is answered for by the recursive call.
BOOL IsWindowVisible(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    RemoteWindowInfo info;
    return IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info) && info.visible;
  }
  uint32_t current = window->handle;
  // The limit of 64 levels ends the walk even if the parent links form a loop.
  for (int depth = 0; current && depth < 64; ++depth) {
    uint32_t parent;
    {
      std::lock_guard lock(TableMutex());
      auto found = Windows().find(current);
      if (found == Windows().end()) return FALSE;
      if (!(found->second->style & WS_VISIBLE)) return FALSE;
      if (!(found->second->style & WS_CHILD)) return TRUE;
      parent = found->second->parent;
    }
    if (parent && !FindLocalWindow(ToHwnd(parent))) return IsWindowVisible(ToHwnd(parent));
    current = parent;
  }
  return TRUE;
}

BOOL IsIconic(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZE) != 0; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto window = LocalOrFail(hwnd);
  if (!window) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard lock(TableMutex());
    wasDisabled = (window->style & WS_DISABLED) != 0;
    window->style = enable ? (window->style & ~WS_DISABLED) : (window->style | WS_DISABLED);
  }
  // Equal means nothing changed: a window that was not disabled and is enabled again compares
  // false with false, and no WM_ENABLE is sent. The result is the earlier disabled state, not
  // success or failure.
  if (wasDisabled == !enable) return wasDisabled;
  DeliverNotification(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  // A failed style query gives 0, which would otherwise read as enabled.
  if (!IsWindow(hwnd)) return FALSE;
  return (GetWindowLongW(hwnd, GWL_STYLE) & WS_DISABLED) == 0;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text goes through the window's procedure, which can act on it or refuse it. Null is sent
  // as an empty string.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  auto window = FindLocalWindow(hwnd);
  // On the owner's thread the procedure answers, so it can supply its own text. From another
  // thread the stored text is copied instead, so the caller does not wait for the owner.
  if (window && window->threadId == CurrentThreadId()) {
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
  }
  std::wstring text;
  if (window) {
    std::lock_guard lock(TableMutex());
    text = window->text;
  } else if (RemoteWindowInfo info; IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) {
    text = info.text;
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    buffer[0] = 0;
    return 0;
  }
  // One place is kept for the terminator: ten characters with a capacity of 5 give four characters
  // and a return value of 4.
  const size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
  wmemcpy(buffer, text.data(), count);
  buffer[count] = 0;
  return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  // Follows the same split as GetWindowTextW, so that length and text come from the same source.
  if (window && window->threadId == CurrentThreadId()) return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  if (window) {
    std::lock_guard lock(TableMutex());
    return static_cast<int>(window->text.size());
  }
  RemoteWindowInfo info;
  if (IsForeignHandle(Value(hwnd)) && RemoteInfo(Value(hwnd), &info)) return static_cast<int>(info.text.size());
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  RECT rect;
  if (!point || !GetWindowRect(hwnd, &rect)) return FALSE;
  // The client origin is the window's top-left corner, so (3,4) in a window at (100,50) becomes
  // (103,54). ScreenToClient subtracts the same corner.
  point->x += rect.left;
  point->y += rect.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  RECT rect;
  if (!point || !GetWindowRect(hwnd, &rect)) return FALSE;
  point->x -= rect.left;
  point->y -= rect.top;
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  std::vector<uint32_t> candidates;
  {
    // Only handles are gathered under the lock, since the calls in the loop below take it
    // themselves.
    std::lock_guard lock(TableMutex());
    for (auto& [handle, window] : Windows()) {
      if (!window->messageOnly && !window->destroying) candidates.push_back(handle);
    }
  }
  // The top-level window on top at the point is the one made last (an
  // owned window, made after its owner, lies above it); the answer is the
  // deepest of its own windows there, never a child of a window below it.
  HWND best = nullptr;
  HWND bestTop = nullptr;
  int bestDepth = -1;
  for (uint32_t handle : candidates) {
    RECT rect;
    const HWND hwnd = ToHwnd(handle);
    if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &rect) || !PtInRect(&rect, point)) continue;
    int depth = 0;
    HWND top = hwnd;
    // Climbs to the top-level window, counting the levels on the way; a top-level window has depth
    // 0.
    for (; (GetWindowLongW(top, GWL_STYLE) & WS_CHILD) && depth < 64; top = GetParent(top)) ++depth;
    // A larger handle stands for a later window. If top-level 4 has child 6 and top-level 5 also
    // covers the point, 5 wins over 4, and 6 is then passed over because its top is 4.
    const bool higherTop = !bestTop || Value(top) > Value(bestTop);
    // At equal depth the later candidate replaces the earlier one, so of two overlapping siblings
    // the one with the larger handle is chosen.
    if (higherTop || (top == bestTop && depth >= bestDepth)) {
      best = hwnd;
      bestTop = top;
      bestDepth = depth;
    }
  }
  return best;
}
