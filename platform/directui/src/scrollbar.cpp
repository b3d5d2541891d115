/*
 * Shows a scroll position as a thumb on a bar and turns presses, drags and wheel turns into new
 * positions. Input goes through MoveOwnerTo, which hands the position to the owner if there is one
 * and otherwise stores it in the bar. The range is the distance that can be scrolled, not the
 * content's full length, and the position is kept between 0 and that range.
 */
#include "vexor/directui/scrollbar.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/container.h"
#include "vexor/directui/paint_manager.h"

namespace DirectUICore {

using namespace detail;

namespace {
constexpr int kBarThickness = 12;
constexpr int kMinThumb = 16;
}  // namespace

CScrollBarUI::CScrollBarUI() {
  fixed_.cx = kBarThickness;
  fixed_.cy = 0;
  bkColor_ = 0xFFF0F0F0;
}

LPCWSTR CScrollBarUI::GetClass() const { return L"ScrollBarUI"; }

void* CScrollBarUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"ScrollBar") ? this : CControlUI::GetInterface(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  // Only the thickness is fixed; the zero leaves the length open. This replaces a size set
  // earlier.
  fixed_ = horizontal ? SIZE{0, kBarThickness} : SIZE{kBarThickness, 0};
}

void CScrollBarUI::SetScrollRange(int range) {
  range_ = std::max(0, range);
  // A shrinking range pulls the position back with it, so GetThumbRect never places the thumb past
  // the end.
  pos_ = std::min(pos_, range_);
  Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos) {
  pos_ = std::max(0, std::min(pos, range_));
  Invalidate();
}

RECT CScrollBarUI::GetThumbRect() const {
  const int length = horizontal_ ? GetWidth() : GetHeight();
  if (length <= 0) return RECT{};
  const int content = length + range_;
  // The thumb takes the visible share of the content, at least kMinThumb but never more than the
  // bar. Length 100 and range 300 give 100 * 100 / 400 = 25; position 150 then puts it at 75 * 150
  // / 300 = 37.
  const int thumb = std::min(length, std::max(kMinThumb, length * length / std::max(1, content)));
  const int offset = range_ > 0 ? (length - thumb) * pos_ / range_ : 0;
  if (horizontal_) return RECT{rcItem_.left + offset, rcItem_.top, rcItem_.left + offset + thumb, rcItem_.bottom};
  return RECT{rcItem_.left, rcItem_.top + offset, rcItem_.right, rcItem_.top + offset + thumb};
}

void CScrollBarUI::MoveOwnerTo(int pos) {
  pos = std::max(0, std::min(pos, range_));
  if (!owner_) {
    SetScrollPos(pos);
    return;
  }
  // The owner's offset on the other axis is read and passed back unchanged.
  SIZE sp = owner_->GetScrollPos();
  (horizontal_ ? sp.cx : sp.cy) = pos;
  owner_->SetScrollPos(sp);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  switch (event.type) {
    case UIEVENT_BUTTONDOWN: {
      const RECT thumb = GetThumbRect();
      if (Contains(thumb, event.mouse)) {
        dragging_ = true;
        dragStart_ = event.mouse;
        dragStartPos_ = pos_;
        return;
      }
      const int page = horizontal_ ? GetWidth() : GetHeight();
      const bool before = horizontal_ ? event.mouse.x < thumb.left : event.mouse.y < thumb.top;
      // A press beside the thumb moves by one bar length towards the pointer.
      MoveOwnerTo(pos_ + (before ? -page : page));
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if (dragging_) {
        const RECT thumb = GetThumbRect();
        const int length = horizontal_ ? GetWidth() : GetHeight();
        const int travel = length - (horizontal_ ? thumb.right - thumb.left : thumb.bottom - thumb.top);
        const int moved = horizontal_ ? event.mouse.x - dragStart_.x : event.mouse.y - dragStart_.y;
        // Measured from where the drag began, so rounding does not add up. With 75 pixels of
        // travel and range 300, moving 10 pixels adds 40. No travel means the thumb fills the bar.
        if (travel > 0) MoveOwnerTo(dragStartPos_ + moved * range_ / travel);
      }
      return;
    case UIEVENT_BUTTONUP:
      dragging_ = false;
      return;
    case UIEVENT_SCROLLWHEEL:
      // The signed high word is the wheel's turn; a positive one scrolls back towards 0.
      MoveOwnerTo(pos_ + (static_cast<short>(HIWORD(event.wParam)) > 0 ? -lineSize_ : lineSize_));
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

void CScrollBarUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  if (!Intersects(paint, rcItem_)) return;
  PaintBkColor(dc);
  dc.FillRect(ToGfx(GetThumbRect()), thumbColor_);
}

void CScrollBarUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"linesize") {
    SetLineSize(Scale(ParseInt(value)));
  } else if (n == L"thumbcolor") {
    thumbColor_ = ParseColor(value);
  } else if (n == L"hor") {
    SetHorizontal(ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

}  // namespace DirectUICore
