/*
 * Push buttons, options and check boxes, each built on the one before. DoEvent turns mouse and key
 * events into bits of state_ and, for a completed click, into a call of the virtual Activate,
 * which sends the notifications; the painting methods read the same bits to choose picture, ground
 * and text colour. Options add selected_, and those sharing a group name find each other through
 * the paint manager, which keeps the list of each group. An option without pictures draws a mark
 * of its own, whose kind OwnMark decides for both the mark and the text beside it.
 */
#include "vexor/directui/button.h"

#include <algorithm>
#include <cwctype>

#include "attributes.h"
#include "state_marks.h"
#include "vexor/directui/paint_manager.h"

namespace DirectUICore {

using namespace detail;

CButtonUI::CButtonUI() {
  textStyle_ = 0x1 /*DT_CENTER*/ | 0x4 /*DT_VCENTER*/ | 0x20 /*DT_SINGLELINE*/;
  cursor_ = UICursor::Hand;
}

LPCWSTR CButtonUI::GetClass() const { return L"ButtonUI"; }

// Each class answers to its own name and passes others to its base, so a check box is also found
// as "Option" and "Button". The result is a void pointer and must be cast to the class that was
// asked for.
void* CButtonUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Button") ? this : CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const { return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | UIFLAG_SETCURSOR; }

bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  SendNotify(L"click");
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Forgets hover and press, so a press begun before the button was disabled does not become a
  // click when the mouse is released.
  if (!enabled) state_ = 0;
}

void CButtonUI::SetNormalImage(const UIString& image) {
  normalImage_ = image;
  Invalidate();
}
void CButtonUI::SetHotImage(const UIString& image) {
  hotImage_ = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(const UIString& image) {
  pushedImage_ = image;
  Invalidate();
}
void CButtonUI::SetFocusedImage(const UIString& image) {
  focusedImage_ = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(const UIString& image) {
  disabledImage_ = image;
  Invalidate();
}

void CButtonUI::DoEvent(TEventUI& event) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  // A disabled button swallows mouse events before the base class sees them.
  if (mouseEvent && !IsEnabled()) return;
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
    // Windows sends a double click in place of the second press, so it has to count as a press or
    // the second of two quick clicks would be lost.
    case UIEVENT_DBLCLICK:
      if (Contains(rcItem_, event.mouse)) {
        state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // While the press lasts, UISTATE_CAPTURED stays set and UISTATE_PUSHED follows the pointer:
      // dragging off the button shows it released, coming back shows it pushed again.
      if (state_ & UISTATE_CAPTURED) {
        const bool inside = Contains(rcItem_, event.mouse);
        const UINT before = state_;
        state_ = inside ? (state_ | UISTATE_PUSHED) : (state_ & ~UISTATE_PUSHED);
        if (before != state_) Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (state_ & UISTATE_CAPTURED) {
        // Both bits go before Activate, so the button is already released when "click" is sent. A
        // release outside the rectangle ends the press without a click.
        state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (Contains(rcItem_, event.mouse)) Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      state_ |= UISTATE_HOT;
      Invalidate();
      break;
    case UIEVENT_MOUSELEAVE:
      state_ &= ~UISTATE_HOT;
      Invalidate();
      break;
    case UIEVENT_KEYDOWN:
      // Return activates in either case; notOnSpace_ takes away the space bar alone.
      if (IsEnabled() && (event.key == VK_RETURN || (event.key == VK_SPACE && !notOnSpace_))) {
        Activate();
        return;
      }
      break;
    case UIEVENT_CHAR:
      // Upper case on both sides makes the shortcut work with and without Shift. A shortcut of 0
      // means none.
      if (IsEnabled() && shortcut_ && std::towupper(event.key) == std::towupper(shortcut_)) {
        Activate();
        return;
      }
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"normalimage") {
    SetNormalImage(value);
  } else if (n == L"hotimage") {
    SetHotImage(value);
  } else if (n == L"pushedimage") {
    SetPushedImage(value);
  } else if (n == L"focusedimage") {
    SetFocusedImage(value);
  } else if (n == L"disabledimage") {
    SetDisabledImage(value);
  } else if (n == L"hottextcolor") {
    SetHotTextColor(ParseColor(value));
  } else if (n == L"pushedtextcolor") {
    SetPushedTextColor(ParseColor(value));
  } else if (n == L"hotbkcolor") {
    SetHotBkColor(ParseColor(value));
  } else if (n == L"shortcut") {
    // The first character counts; an empty value removes the shortcut.
    SetShortcut(value && *value ? value[0] : 0);
  } else if (n == L"notonspace") {
    SetNotOnSpace(ParseBool(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::PaintBkColor(vexgfx::DrawContext& dc) {
  if ((state_ & UISTATE_HOT) && hotBkColor_ && IsEnabled()) {
    dc.FillRect(ToGfx(rcItem_), hotBkColor_);
    return;
  }
  CLabelUI::PaintBkColor(dc);
}

// Disabled buttons without a picture of their own show the normal one at
// this opacity; hot and pushed ones without pictures get a backdrop.
constexpr uint8_t kButtonDisabledFade = 110;
constexpr DWORD kButtonHotBackdrop = 0x33FF860D;
constexpr DWORD kButtonPushedBackdrop = 0x66FF860D;

// Tries the pictures in order of importance, pushed, hot, focused, normal, and goes on to the next
// when one was not drawn. A button both hot and pushed thus shows the pushed picture, or the hot
// one if that is all it has. The backdrop is painted before the normal picture so that it lies
// beneath it.
void CButtonUI::PaintStatusImage(vexgfx::DrawContext& dc) {
  if (!IsEnabled()) {
    if (DrawStatePicture(dc, rcItem_, disabledImage_)) return;
    DrawStatePicture(dc, rcItem_, normalImage_, kButtonDisabledFade);
    return;
  }
  if ((state_ & UISTATE_PUSHED) && DrawStatePicture(dc, rcItem_, pushedImage_)) return;
  if ((state_ & UISTATE_HOT) && DrawStatePicture(dc, rcItem_, hotImage_)) return;
  if (IsFocused() && DrawStatePicture(dc, rcItem_, focusedImage_)) return;
  PaintStateBackdrop(dc);
  DrawStatePicture(dc, rcItem_, normalImage_);
}

// Gives feedback to a button that has a normal picture but none for its present state. A hot
// ground colour of its own already shows the hover, so no backdrop is added to it.
void CButtonUI::PaintStateBackdrop(vexgfx::DrawContext& dc) {
  if (normalImage_.empty() || hotBkColor_) return;
  const bool pushed = (state_ & UISTATE_PUSHED) && pushedImage_.empty();
  const bool hot = (state_ & UISTATE_HOT) && hotImage_.empty();
  if (!pushed && !hot) return;
  dc.Save();
  dc.SetAntialias(true);
  dc.SetPen(vexgfx::Pen::None());
  dc.SetBrush(vexgfx::Brush::Solid(pushed ? kButtonPushedBackdrop : kButtonHotBackdrop));
  dc.RoundRect(ToGfx(rcItem_), 6, 6);
  dc.Restore();
}

void CButtonUI::PaintText(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  // Later lines win: pushed over hot over normal, and disabled over them all. A colour of 0 counts
  // as not set.
  if ((state_ & UISTATE_HOT) && hotTextColor_) color = hotTextColor_;
  if ((state_ & UISTATE_PUSHED) && pushedTextColor_) color = pushedTextColor_;
  if (!IsEnabled()) color = disabledTextColor_ ? disabledTextColor_ : manager_->GetDefaultDisabledColor();
  DrawLabelText(dc, text_, color);
}

COptionUI::~COptionUI() {
  // The group list holds plain pointers, so an option has to leave it before it is gone.
  if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
}

LPCWSTR COptionUI::GetClass() const { return L"OptionUI"; }

void* COptionUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Option") ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Has to run before the base class replaces manager_, or the old manager would keep the option
  // in its group.
  if (manager_ && manager_ != manager && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
  CButtonUI::SetManager(manager, parent, init);
  if (!init || !manager_ || group_.empty()) return;
  manager_->AddOptionGroup(group_, this);
  // A layout that selects several options of a group keeps the last one.
  if (selected_) {
    // Selected returns at once when nothing changes, so the flag is cleared first to make the call
    // run and deselect the others in the group.
    selected_ = false;
    Selected(true, false);
  }
}

void COptionUI::SetGroup(const UIString& group) {
  if (group == group_) return;
  // Leaves the old group while group_ still holds its name.
  if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
  group_ = group;
  if (manager_ && !group_.empty()) {
    manager_->AddOptionGroup(group_, this);
    if (selected_) {
      selected_ = false;
      Selected(true, false);
    }
  }
}

// Selecting a grouped option deselects the rest of its group without notifying, so one change
// sends at most one "selectchanged", with 1 for selected and 0 for not. The calls on the others do
// not spread further, as the group is walked when selecting and not when deselecting.
void COptionUI::Selected(bool selected, bool sendNotify) {
  if (selected == selected_) return;
  selected_ = selected;
  if (selected_) {
    state_ |= UISTATE_SELECTED;
  } else {
    state_ &= ~UISTATE_SELECTED;
  }
  if (selected_ && manager_ && !group_.empty()) {
    if (const auto* others = manager_->GetOptionGroup(group_)) {
      // The loop runs over a copy, so a change to the group's list meanwhile cannot upset it.
      const std::vector<COptionUI*> copy = *others;
      for (COptionUI* other : copy) {
        if (other != this) other->Selected(false, false);
      }
    }
  }
  Invalidate();
  if (sendNotify) SendNotify(L"selectchanged", selected_ ? 1 : 0);
}

// Calls the control's Activate and not the button's, which would send "click" before the selection
// changed. An option without a group toggles. A grouped one can only be switched on by a click:
// clicking it again sends "click" but no "selectchanged".
bool COptionUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (group_.empty()) {
    Selected(!selected_);
  } else {
    Selected(true);
  }
  SendNotify(L"click");
  return true;
}

void COptionUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"group") {
    SetGroup(value);
  } else if (n == L"selected") {
    // A selection set by the layout sends no notification.
    Selected(ParseBool(value), false);
  } else if (n == L"selectedimage") {
    SetSelectedImage(value);
  } else if (n == L"selectedhotimage") {
    SetSelectedHotImage(value);
  } else if (n == L"selectedtextcolor") {
    SetSelectedTextColor(ParseColor(value));
  } else if (n == L"selectedbkcolor") {
    SetSelectedBkColor(ParseColor(value));
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::PaintBkColor(vexgfx::DrawContext& dc) {
  // The selected ground goes before the hot one, so hovering does not change a selected option
  // that has a colour.
  if (selected_ && selectedBkColor_) {
    dc.FillRect(ToGfx(rcItem_), selectedBkColor_);
    return;
  }
  CButtonUI::PaintBkColor(dc);
}

// An option with only a selected picture shows it this faint while it is
// not selected.
constexpr uint8_t kOptionUnselectedFade = 70;
// The toolkit's own mark: its side, and the room it keeps before the text.
constexpr int kOptionMarkSize = 14;
constexpr int kOptionMarkGap = 6;

// Any picture rules out a mark of the toolkit's own. Otherwise a check box, or an option whose
// left padding leaves at least 14 pixels, gets a box, or a ring when it is in a group. A grouped
// option without selected colours gets a ring as well, and what remains, such as a coloured tab,
// is Underline.
COptionUI::MarkKind COptionUI::OwnMark() const {
  if (!normalImage_.empty() || !selectedImage_.empty() || !hotImage_.empty() || !pushedImage_.empty() ||
      !bkImage_.empty())
    return MarkKind::None;
  const bool checkBox = EqualsNoCase(GetClass(), L"CheckBoxUI");
  const bool keepsRoom = textPadding_.left >= kOptionMarkSize;
  const bool coloured = selectedTextColor_ || selectedBkColor_;
  if (checkBox || keepsRoom) return group_.empty() ? MarkKind::Box : MarkKind::Radio;
  if (!group_.empty() && !coloured) return MarkKind::Radio;
  return MarkKind::Underline;
}

// Centres the mark in height and in the room left of the text. With a height of 30 and a left
// padding of 20 the side is 14, the top offset 8 and the left offset (20 - 14 - 3) / 2 = 1. A row
// 10 high shrinks the mark to 8; without text it is centred in the whole width.
RECT COptionUI::OwnMarkRect() const {
  const int size = std::max(0, std::min(kOptionMarkSize, GetHeight() - 2));
  const int top = rcItem_.top + (GetHeight() - size) / 2;
  int left = rcItem_.left + std::max(0, (textPadding_.left - size - kOptionMarkGap / 2) / 2);
  if (text_.empty()) left = rcItem_.left + (GetWidth() - size) / 2;
  return RECT{left, top, left + size, top + size};
}

void COptionUI::PaintStatusImage(vexgfx::DrawContext& dc) {
  const MarkState mark{selected_, (state_ & UISTATE_HOT) != 0, IsEnabled()};
  if (selected_) {
    if (mark.hot && DrawStatePicture(dc, rcItem_, selectedHotImage_)) return;
    if (DrawStatePicture(dc, rcItem_, selectedImage_)) return;
  }
  if (DrawStateCell(dc, rcItem_, normalImage_, mark)) return;
  // Reached with a selected picture when the option is off, or when it is on and that picture was
  // not drawn.
  if (normalImage_.empty() && !selectedImage_.empty()) {
    DrawStatePicture(dc, rcItem_, selectedImage_, kOptionUnselectedFade);
    return;
  }
  switch (OwnMark()) {
    case MarkKind::Box:
      DrawCheckMark(dc, OwnMarkRect(), mark);
      return;
    case MarkKind::Radio:
      DrawRadioMark(dc, OwnMarkRect(), mark);
      return;
    case MarkKind::Underline:
      // An option with a selected text or ground colour already shows its state by that, so it
      // gets no line.
      if (selected_ && !selectedTextColor_ && !selectedBkColor_) {
        dc.FillRect(ToGfx(RECT{rcItem_.left, rcItem_.bottom - 2, rcItem_.right, rcItem_.bottom}),
                    IsEnabled() ? kMarkAccent : kMarkDisabled);
      }
      return;
    case MarkKind::None:
      CButtonUI::PaintStatusImage(dc);
      return;
  }
}

void COptionUI::PaintText(vexgfx::DrawContext& dc) {
  // The toolkit's own box or ring sits before the text: the text follows
  // it, left aligned, clear of it.
  const RECT padding = textPadding_;
  const UINT style = textStyle_;
  const MarkKind mark = OwnMark();
  if ((mark == MarkKind::Box || mark == MarkKind::Radio) && !text_.empty()) {
    // Text starts at least 14 + 6 = 20 pixels in; a larger padding from the layout is kept.
    textPadding_.left = std::max<LONG>(textPadding_.left, kOptionMarkSize + kOptionMarkGap);
    textStyle_ &= ~(0x1u /*DT_CENTER*/ | 0x2u /*DT_RIGHT*/);
  }
  // A disabled option goes to the button's painting even when selected, to get the disabled
  // colour.
  if (selected_ && selectedTextColor_ && manager_ && IsEnabled()) {
    DrawLabelText(dc, text_, selectedTextColor_);
  } else {
    CButtonUI::PaintText(dc);
  }
  // The changes were meant for this drawing alone. Left in place, they would lose the layout's
  // alignment for good, and OwnMark, which reads the left padding, would judge by the altered
  // value.
  textPadding_ = padding;
  textStyle_ = style;
}

// OwnMark compares this name to recognise a check box. A derived class that returns another name
// would lose the box unless its padding keeps room for one.
LPCWSTR CCheckBoxUI::GetClass() const { return L"CheckBoxUI"; }

void* CCheckBoxUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"CheckBox") ? this : COptionUI::GetInterface(name);
}

}  // namespace DirectUICore
