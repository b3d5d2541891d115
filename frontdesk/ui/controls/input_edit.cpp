/*
 * Lets the user drag an edit child window and lets its text enlarge it, within a rectangle of its
 * parent. A button press records how far the pointer is from each edge of the box, and each move
 * rebuilds the box from those distances; a text change runs FitText instead. All geometry is in
 * the parent's client coordinates. Mouse messages still go on to the base class afterwards, while
 * the reflected notices and colour requests end here.
 */
#include "ui/controls/input_edit.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/win32/windows.h>

#include <algorithm>

namespace {

// Limits the text that is measured, not the text the edit holds.
constexpr size_t kInputLineMax = 1023;

SIZE InputTextExtent(const std::wstring& text, const vexgfx::Font& font) {
  const vexgfx::Rect extent = vexgfx::MeasureTextLine(vexbase::WideToUtf8(text), font);
  return SIZE{extent.Width(), extent.Height()};
}

// A span that leaves its bounds is placed 1 pixel inside the edge it
// crossed, keeping its length (the low edge is tested first).
void KeepSpanInside(LONG* low, LONG* high, LONG boundLow, LONG boundHigh) {
  // With bounds 0 to 100, a span 90 to 120 becomes 69 to 99, and one from -5 to 25 becomes 1 to
  // 31.
  const LONG length = *high - *low;
  if (*low < boundLow) {
    *low = boundLow + 1;
    *high = *low + length;
  } else if (*high > boundHigh) {
    *high = boundHigh - 1;
    *low = *high - length;
  }
}

}  // namespace

RECT CInputEdit::BoxRect() const {
  RECT box{};
  GetWindowRect(hwnd_, &box);
  POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
  if (HWND parent = GetParent(hwnd_)) {
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
  }
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Message positions are relative to the box, which itself moves during a drag, so they go through
// screen coordinates to a frame that stays still. The signed macros matter because a captured
// pointer left of or above the box gives negative values.
POINT CInputEdit::InParent(LPARAM lParam) const {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hwnd_, &point);
  if (HWND parent = GetParent(hwnd_)) ScreenToClient(parent, &point);
  return point;
}

void CInputEdit::StartDrag(LPARAM lParam) {
  dragging_ = 1;
  const POINT point = InParent(lParam);
  const RECT box = BoxRect();
  // A box from 100 to 180 pressed at 120 keeps 20 to the left and 60 to the right; with the
  // pointer at 150 it then spans 130 to 210.
  grabLeft_ = point.x - box.left;
  grabTop_ = point.y - box.top;
  grabRight_ = box.right - point.x;
  grabBottom_ = box.bottom - point.y;
  // Capture keeps the moves and the release coming when the pointer leaves the box.
  SetCapture(hwnd_);
}

void CInputEdit::DragTo(LPARAM lParam) {
  POINT point = InParent(lParam);
  point.x = std::clamp<LONG>(point.x, bounds_.left, bounds_.right);
  point.y = std::clamp<LONG>(point.y, bounds_.top, bounds_.bottom);
  RECT box{point.x - grabLeft_, point.y - grabTop_, point.x + grabRight_, point.y + grabBottom_};
  KeepSpanInside(&box.left, &box.right, bounds_.left, bounds_.right);
  KeepSpanInside(&box.top, &box.bottom, bounds_.top, bounds_.bottom);
  MoveWindow(hwnd_, box.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
  RedrawFrame();
}

// The dialog draws the box's frame around where the box is now.
void CInputEdit::RedrawFrame() {
  // The box's former place is not remembered, so the whole bounds are repainted instead of the
  // frame alone.
  if (HWND parent = GetParent(hwnd_)) InvalidateRect(parent, &bounds_, TRUE);
}

// The box grows by two sample characters when the last line comes near its
// right edge, and a line down while there is room below.
void CInputEdit::FitText() {
  if (!manager_) return;
  const vexgfx::Font font = manager_->GetDefaultFont();
  // back() relies on Lines() holding at least one line, also for an empty edit.
  std::wstring last = Lines().back();
  if (last.size() > kInputLineMax) last.resize(kInputLineMax);
  const SIZE line = InputTextExtent(last, font);
  const SIZE sample = InputTextExtent(std::wstring(1, wchar_t(0x554A)), font);
  const LONG lines = static_cast<LONG>(Lines().size());
  RECT box = BoxRect();
  // The height is computed afresh with one spare line: 3 lines of 16 pixels and a top of 100 give
  // a bottom of 164. Without room for a further line the height stays as it is.
  if (sample.cy + box.bottom < bounds_.bottom) box.bottom = sample.cy * (lines + 1) + box.top;
  // With a sample 16 wide, a box 100 wide and a line of 70, 70 + 32 exceeds 100 and the box
  // becomes 132 wide.
  if (box.right - box.left < line.cx + 2 * sample.cx) box.right += 2 * sample.cx;
  box.right = std::min<LONG>(box.right, bounds_.right - 3);
  box.bottom = std::min<LONG>(box.bottom, bounds_.bottom);
  MoveWindow(hwnd_, box.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
  RedrawFrame();
}

LRESULT CInputEdit::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      StartDrag(lParam);
      break;
    case WM_MOUSEMOVE:
      if (dragging_) DragTo(lParam);
      break;
    case WM_LBUTTONUP:
      dragging_ = 0;
      ReleaseCapture();
      break;
    case OCM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) FitText();
      if (HIWORD(wParam) == EN_UPDATE) InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case OCM_CTLCOLOREDIT:
    case OCM_CTLCOLORSTATIC: {
      // The message carries a pointer to a colour record, which is filled in place.
      if (auto* colors = reinterpret_cast<DirectUICore::EditColors*>(lParam)) {
        colors->text = 0xFFFF0000;
        colors->background = 0xFFFFFFFF;
      }
      return 0;
    }
    default:
      break;
  }
  return CMultiLineEditWnd::HandleMessage(msg, wParam, lParam);
}
