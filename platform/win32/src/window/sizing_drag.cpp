/*
 * Turns a thread's mouse messages into window resizes by way of one thread-local drag record.
 * TakeSizingInput routes them: without a drag, a left press goes to StartsDrag, which fills the
 * record; during one, moves and the release go to FollowPointer, and EndDrag clears the record.
 * The size is worked out from the rectangle and pointer position saved at the start, so errors do
 * not add up from move to move.
 */
#include "sizing_drag.h"

#include <algorithm>

#include "vexor/win32/hit_test.h"
#include "vexor/win32/win_constants.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

namespace vexwin32 {
namespace {

struct SizingDrag {
  // Null while no drag is under way; the other fields count just when this is set.
  HWND window = nullptr;
  LRESULT border = HTNOWHERE;
  POINT start{};
  RECT startRect{};
};

thread_local SizingDrag t_drag;

// Relies on the border and corner codes being consecutive, from HTLEFT (10) to HTBOTTOMRIGHT (17).
bool IsSizingBorder(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }
bool MovesLeft(LRESULT b) { return b == HTLEFT || b == HTTOPLEFT || b == HTBOTTOMLEFT; }
bool MovesRight(LRESULT b) { return b == HTRIGHT || b == HTTOPRIGHT || b == HTBOTTOMRIGHT; }
bool MovesTop(LRESULT b) { return b == HTTOP || b == HTTOPLEFT || b == HTTOPRIGHT; }
bool MovesBottom(LRESULT b) { return b == HTBOTTOM || b == HTBOTTOMLEFT || b == HTBOTTOMRIGHT; }

bool StartsDrag(const MSG& msg) {
  const LONG style = GetWindowLongW(msg.hwnd, GWL_STYLE);
  if ((style & WS_CHILD) != 0 || IsZoomed(msg.hwnd) || IsIconic(msg.hwnd)) return false;
  POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  // The press carries client coordinates, but WM_NCHITTEST expects screen coordinates, and
  // FollowPointer compares this point with the screen cursor.
  ClientToScreen(msg.hwnd, &screen);
  const LRESULT hit = CallWindowProcedure(msg.hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (!IsSizingBorder(hit)) return false;
  t_drag = SizingDrag{msg.hwnd, hit, screen, {}};
  GetWindowRect(msg.hwnd, &t_drag.startRect);
  CallWindowProcedure(msg.hwnd, WM_ENTERSIZEMOVE, 0, 0);
  return true;
}

// The window follows the pointer with the dragged border; the opposite
// border stays where it was, also when the window keeps a minimum size.
void FollowPointer() {
  POINT cursor{};
  GetCursorPos(&cursor);
  const LONG dx = cursor.x - t_drag.start.x, dy = cursor.y - t_drag.start.y;
  RECT wanted = t_drag.startRect;
  // Keeps at least one pixel between the borders: with left 100, right 500 and dx = 450, left
  // stops at 499 instead of 550.
  if (MovesLeft(t_drag.border)) wanted.left = std::min(wanted.left + dx, wanted.right - 1);
  if (MovesRight(t_drag.border)) wanted.right = std::max(wanted.right + dx, wanted.left + 1);
  if (MovesTop(t_drag.border)) wanted.top = std::min(wanted.top + dy, wanted.bottom - 1);
  if (MovesBottom(t_drag.border)) wanted.bottom = std::max(wanted.bottom + dy, wanted.top + 1);
  RECT now{};
  GetWindowRect(t_drag.window, &now);
  if (EqualRect(&now, &wanted)) return;
  SetWindowPos(t_drag.window, nullptr, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(t_drag.window, &now);
  // The window may have taken another size than asked. If 400 to 500 was wanted and it kept 200
  // pixels, it now spans 400 to 600; left becomes 500 - 200 = 300, which puts the right border
  // back at 500.
  const LONG left = MovesLeft(t_drag.border) ? wanted.right - (now.right - now.left) : now.left;
  const LONG top = MovesTop(t_drag.border) ? wanted.bottom - (now.bottom - now.top) : now.top;
  if (left != now.left || top != now.top) {
    SetWindowPos(t_drag.window, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
}

void EndDrag() {
  const HWND window = t_drag.window;
  // Cleared before the message, so a handler of WM_EXITSIZEMOVE runs with no drag in progress.
  t_drag = SizingDrag{};
  CallWindowProcedure(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

bool TakeSizingInput(const MSG& msg) {
  // The window may have been destroyed in mid-drag; without this reset its record would block new
  // drags on this thread.
  if (t_drag.window && !IsWindow(t_drag.window)) t_drag = SizingDrag{};
  if (!t_drag.window) return msg.message == WM_LBUTTONDOWN && StartsDrag(msg);
  if (msg.hwnd != t_drag.window) return false;
  switch (msg.message) {
    case WM_MOUSEMOVE:
      FollowPointer();
      // A move without the left button means the release went unseen, so the drag ends here.
      if ((msg.wParam & MK_LBUTTON) == 0) EndDrag();
      return true;
    case WM_LBUTTONUP:
      FollowPointer();
      EndDrag();
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

}  // namespace vexwin32
