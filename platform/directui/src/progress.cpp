#include "vexor/directui/progress.h"

#include <algorithm>

#include "attributes.h"
#include "state_marks.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/image_descriptor.h"
#include "vexor/gfx/image_draw.h"

namespace DirectUICore {

using namespace detail;

CProgressUI::CProgressUI() { textStyle_ = 0x1 | 0x4 | 0x20; }

LPCWSTR CProgressUI::GetClass() const { return L"ProgressUI"; }

void* CProgressUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Progress") ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value) {
  min_ = value;
  if (max_ < min_) max_ = min_;
  SetValue(value_);
}

void CProgressUI::SetMaxValue(int value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  SetValue(value_);
}

void CProgressUI::SetValue(int value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  Invalidate();
}

RECT CProgressUI::ForeRect() const {
  RECT rc = rcItem_;
  const int span = max_ - min_;
  if (span <= 0) return RECT{rc.left, rc.top, rc.left, rc.bottom};
  if (horizontal_) {
    rc.right = rc.left + static_cast<int>(static_cast<int64_t>(GetWidth()) * (value_ - min_) / span);
  } else {
    rc.top = rc.bottom - static_cast<int>(static_cast<int64_t>(GetHeight()) * (value_ - min_) / span);
  }
  return rc;
}

void CProgressUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"hor" || n == L"horizontal") {
    SetHorizontal(ParseBool(value));
  } else if (n == L"min") {
    SetMinValue(ParseInt(value));
  } else if (n == L"max") {
    SetMaxValue(ParseInt(value));
  } else if (n == L"value") {
    SetValue(ParseInt(value));
  } else if (n == L"foreimage") {
    SetForeImage(value);
  } else if (n == L"forecolor") {
    SetForeColor(ParseColor(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CProgressUI::PaintStatusImage(vexgfx::DrawContext& dc) {
  // A bar that names neither colour nor picture for its empty part still
  // shows how far it is.
  if (!bkColor_ && bkImage_.empty()) dc.FillRect(ToGfx(rcItem_), kMarkPale);
  const RECT fore = ForeRect();
  if (fore.right <= fore.left || fore.bottom <= fore.top) return;
  dc.Save();
  dc.IntersectClip(ToGfx(fore));
  if (foreImage_.empty() || !DrawImage(dc, foreImage_)) dc.FillRect(ToGfx(fore), foreColor_);
  dc.Restore();
}

namespace {

// The slider's own empty track, enabled and disabled.
constexpr DWORD kSliderTrack = 0xFFC8CED8;
constexpr DWORD kSliderTrackDisabled = 0xFFDCE0E8;
// The height of the slider's own groove.
constexpr int kSliderGroove = 4;

// Where a slider draws its value, in window pixels: a background picture
// placed in a band of the control is the track; without one the track is a
// thin groove across the middle. A band reaching past the control (one bar
// picture given to sliders of several widths) ends with the control, so the
// thumb stays on it and its whole range is under the pointer.
RECT SliderTrackRect(const RECT& item, const UIString& background, bool horizontal) {
  if (!background.empty()) {
    const auto descriptor = vexgfx::ParseImageDescriptor(ToUtf8(background));
    if (descriptor && descriptor->dest) {
      const vexgfx::Rect& band = *descriptor->dest;
      return RECT{item.left + band.left, item.top + band.top, std::min(item.left + band.right, item.right),
                  std::min(item.top + band.bottom, item.bottom)};
    }
  }
  RECT groove = item;
  if (horizontal) {
    groove.top = (item.top + item.bottom - kSliderGroove) / 2;
    groove.bottom = groove.top + kSliderGroove;
  } else {
    groove.left = (item.left + item.right - kSliderGroove) / 2;
    groove.right = groove.left + kSliderGroove;
  }
  return groove;
}

}  // namespace

CSliderUI::CSliderUI() = default;

LPCWSTR CSliderUI::GetClass() const { return L"SliderUI"; }

void* CSliderUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Slider") ? this : CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetControlFlags() const { return UIFLAG_SETCURSOR | UIFLAG_TABSTOP; }

// The thumb's middle runs from half a thumb inside the track's start to
// half a thumb inside its end, so the whole thumb stays on the track at
// every value, the minimum and the maximum included.
int CSliderUI::ThumbTravel() const {
  const RECT track = SliderTrackRect(rcItem_, bkImage_, horizontal_);
  const int length = horizontal_ ? track.right - track.left : track.bottom - track.top;
  const int thumb = horizontal_ ? thumbSize_.cx : thumbSize_.cy;
  return std::max(length - thumb, 0);
}

int CSliderUI::ThumbMiddle() const {
  const RECT track = SliderTrackRect(rcItem_, bkImage_, horizontal_);
  const int span = max_ - min_;
  const int moved =
      span <= 0 ? 0 : static_cast<int>(static_cast<int64_t>(ThumbTravel()) * (value_ - min_) / span);
  if (horizontal_) return track.left + thumbSize_.cx / 2 + moved;
  return track.bottom - (thumbSize_.cy - thumbSize_.cy / 2) - moved;
}

RECT CSliderUI::GetThumbRect() const {
  const RECT track = SliderTrackRect(rcItem_, bkImage_, horizontal_);
  const int middle = ThumbMiddle();
  if (horizontal_) {
    const int cy = (track.top + track.bottom) / 2;
    return RECT{middle - thumbSize_.cx / 2, cy - thumbSize_.cy / 2, middle + thumbSize_.cx - thumbSize_.cx / 2,
                cy + thumbSize_.cy - thumbSize_.cy / 2};
  }
  const int cx = (track.left + track.right) / 2;
  return RECT{cx - thumbSize_.cx / 2, middle - thumbSize_.cy / 2, cx + thumbSize_.cx - thumbSize_.cx / 2,
              middle + thumbSize_.cy - thumbSize_.cy / 2};
}

// The value whose thumb is centred nearest the point.
int CSliderUI::ValueAt(POINT pt) const {
  const int travel = ThumbTravel();
  if (travel <= 0) return value_;
  const RECT track = SliderTrackRect(rcItem_, bkImage_, horizontal_);
  const int along = horizontal_ ? pt.x - (track.left + thumbSize_.cx / 2)
                                : (track.bottom - (thumbSize_.cy - thumbSize_.cy / 2)) - pt.y;
  const int64_t span = max_ - min_;
  const int64_t offset = (static_cast<int64_t>(std::clamp(along, 0, travel)) * span * 2 + travel) / (2 * travel);
  return min_ + static_cast<int>(offset);
}

void CSliderUI::DoEvent(TEventUI& event) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  if (mouseEvent && !IsEnabled()) return;
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      dragging_ = true;
      SetValue(ValueAt(event.mouse));
      return;
    case UIEVENT_MOUSEMOVE:
      if (dragging_) {
        SetValue(ValueAt(event.mouse));
        SendNotify(L"movevaluechanged");
      }
      return;
    case UIEVENT_BUTTONUP:
      if (dragging_) {
        dragging_ = false;
        SetValue(ValueAt(event.mouse));
        SendNotify(L"valuechanged");
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      SetValue(value_ + (static_cast<short>(HIWORD(event.wParam)) > 0 ? step_ : -step_));
      SendNotify(L"valuechanged");
      return;
    default:
      CProgressUI::DoEvent(event);
  }
}

void CSliderUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"step") {
    SetChangeStep(ParseInt(value));
  } else if (n == L"thumbsize") {
    SetThumbSize(ParseSize(value));
  } else if (n == L"thumbimage") {
    thumbImage_ = value;
  } else if (n == L"thumbcolor") {
    thumbColor_ = ParseColor(value);
  } else {
    CProgressUI::SetAttribute(name, value);
  }
}

// The slider's own look where its layout names no fore picture: its track
// (the layout's background picture, or a pale rounded groove) filled up to
// the value, and a round thumb; greyed while disabled. A slider never fills
// the whole control as a bar does.
void CSliderUI::PaintGroove(vexgfx::DrawContext& dc) {
  const RECT track = SliderTrackRect(rcItem_, bkImage_, horizontal_);
  RECT filled = track;
  if (value_ <= min_) {
    filled.right = filled.left;
  } else if (horizontal_) {
    filled.right = ThumbMiddle();
  } else {
    filled.top = ThumbMiddle();
  }
  const int round = std::min(track.right - track.left, track.bottom - track.top);
  dc.Save();
  dc.SetAntialias(true);
  dc.SetPen(vexgfx::Pen::None());
  if (!bkColor_ && bkImage_.empty()) {
    // The empty track stays visible on the pale bars sliders sit in.
    dc.SetBrush(vexgfx::Brush::Solid(IsEnabled() ? kSliderTrack : kSliderTrackDisabled));
    dc.RoundRect(ToGfx(track), round, round);
  }
  if (filled.right > filled.left && filled.bottom > filled.top) {
    dc.SetBrush(vexgfx::Brush::Solid(IsEnabled() ? kMarkAccent : kMarkDisabled));
    dc.RoundRect(ToGfx(filled), round, round);
  }
  dc.Restore();
}

void CSliderUI::PaintThumb(vexgfx::DrawContext& dc, const RECT& thumb) {
  const int side = std::min(thumb.right - thumb.left, thumb.bottom - thumb.top);
  const int x = (thumb.left + thumb.right - side) / 2, y = (thumb.top + thumb.bottom - side) / 2;
  const DWORD ring = IsEnabled() ? kMarkAccent : kMarkDisabled;
  dc.Save();
  dc.SetAntialias(true);
  dc.FillEllipse(vexgfx::RectF{double(x), double(y), double(side), double(side)}, ring);
  dc.FillEllipse(vexgfx::RectF{x + 2.0, y + 2.0, side - 4.0, side - 4.0}, 0xFFFFFFFF);
  dc.Restore();
}

void CSliderUI::PaintStatusImage(vexgfx::DrawContext& dc) {
  if (foreImage_.empty()) {
    PaintGroove(dc);
  } else {
    CProgressUI::PaintStatusImage(dc);
  }
  const RECT thumb = GetThumbRect();
  if (!thumbImage_.empty()) {
    auto descriptor = vexgfx::ParseImageDescriptor(ToUtf8(thumbImage_));
    if (descriptor) {
      const vexgfx::Rect control = ToGfx(rcItem_);
      descriptor->dest = vexgfx::Rect{thumb.left - control.left, thumb.top - control.top, thumb.right - control.left,
                                      thumb.bottom - control.top};
      if (vexgfx::DrawImage(dc, CPaintManagerUI::Images(), control, *descriptor)) return;
    }
  }
  if (thumbColor_) {
    dc.FillRect(ToGfx(thumb), thumbColor_);
  } else {
    PaintThumb(dc, thumb);
  }
}

}  // namespace DirectUICore
