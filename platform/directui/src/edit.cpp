#include "vexor/directui/edit.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>

#include <vexor/gfx/draw_context.h>
#include <vexor/shell/shell.h>

#include "attributes.h"
#include "vexor/directui/paint_manager.h"

namespace DirectUICore {

using namespace detail;

namespace {

// The characters Ctrl with A, C, V and X types.
constexpr wchar_t kCtrlA = 0x01;
constexpr wchar_t kCtrlC = 0x03;
constexpr wchar_t kCtrlV = 0x16;
constexpr wchar_t kCtrlX = 0x18;
constexpr int kCaretWidth = 1;
constexpr DWORD kSelectionColor = 0xFFB4D5FE;
constexpr UINT kLineStyle = vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX | vexgfx::DT_LEFT;

}  // namespace

CEditUI::CEditUI() {
  cursor_ = UICursor::IBeam;
  textPadding_ = RECT{4, 0, 4, 0};
  bkColor_ = 0xFFFFFFFF;
}

LPCWSTR CEditUI::GetClass() const { return L"EditUI"; }

void* CEditUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Edit") ? this : CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0; }

void CEditUI::SetText(const UIString& text) {
  UIString shown = TranslateKey(text, textKey_);
  if (maxChar_ > 0 && static_cast<int>(shown.size()) > maxChar_) shown.resize(maxChar_);
  if (shown == text_) return;
  text_ = shown;
  model_.SetText(text_);
  scroll_ = 0;
  KeepCaretInSight();
  FollowPathTip();
  Invalidate();
}

void CEditUI::SetPathEllipsis(bool on) {
  pathEllipsis_ = on;
  FollowPathTip();
  Invalidate();
}

void CEditUI::FollowPathTip() {
  if (pathEllipsis_) SetToolTip(text_);
}

void CEditUI::SetEmptyText(const UIString& text) {
  emptyText_ = TranslateKey(text, emptyTextKey_);
  Invalidate();
}

void CEditUI::ApplyLanguage() {
  CLabelUI::ApplyLanguage();
  if (!emptyTextKey_.empty()) {
    const UIString key = emptyTextKey_;
    SetEmptyText(key);
  }
}

TextEditModel& CEditUI::Model() {
  TextEditRules& rules = model_.Rules();
  rules.maxChars = maxChar_;
  rules.digitsOnly = numberOnly_;
  rules.allowed = allowedChars_;
  rules.refused = refusedChars_;
  rules.maxValue = maxValue_;
  rules.readOnly = readOnly_;
  // A text put straight into the label's text by a class of its own.
  if (model_.Text() != text_) model_.SetText(text_);
  return model_;
}

UIString CEditUI::TextAfterTyping(wchar_t ch) { return Model().TextWith(UIString(1, ch)); }

void CEditUI::UserChanged() {
  text_ = model_.Text();
  textKey_.clear();
  FollowPathTip();
  KeepCaretInSight();
  Invalidate();
  SendNotify(L"textchanged");
}

void CEditUI::TypeCharacter(wchar_t ch) {
  TextEditModel& model = Model();
  bool changed = false;
  switch (ch) {
    case L'\b':
      changed = model.Backspace();
      break;
    case kCtrlA:
      model.SelectAll();
      break;
    case kCtrlC:
      Copy();
      break;
    case kCtrlX:
      if (password_ || readOnly_) return;
      Copy();
      changed = model.DeleteSelection();
      break;
    case kCtrlV:
      Paste();
      return;
    default:
      changed = model.Insert(UIString(1, ch));
      break;
  }
  if (changed) {
    UserChanged();
  } else {
    KeepCaretInSight();
    Invalidate();
  }
}

bool CEditUI::MoveByKey(UINT key) {
  const bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  TextEditModel& model = Model();
  switch (key) {
    case VK_LEFT:
      model.MoveLeft(extend);
      break;
    case VK_RIGHT:
      model.MoveRight(extend);
      break;
    case VK_HOME:
      model.MoveHome(extend);
      break;
    case VK_END:
      model.MoveEnd(extend);
      break;
    default:
      return false;
  }
  KeepCaretInSight();
  Invalidate();
  return true;
}

void CEditUI::Copy() {
  if (password_ || !model_.HasSelection()) return;
  vexshell::SetClipboardText(ToUtf8(model_.SelectedText()));
}

void CEditUI::Paste() {
  const std::optional<std::string> pasted = vexshell::GetClipboardText();
  if (pasted && Model().Insert(FromUtf8(*pasted))) UserChanged();
}

void CEditUI::DoEvent(TEventUI& event) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  if (mouseEvent && !IsEnabled()) return;
  switch (event.type) {
    case UIEVENT_CHAR:
      if (IsEnabled()) TypeCharacter(event.key);
      return;
    case UIEVENT_KEYDOWN:
      if (event.key == VK_RETURN) {
        SendNotify(L"return");
        return;
      }
      if (event.key == VK_DELETE) {
        if (IsEnabled() && Model().Delete()) UserChanged();
        return;
      }
      if (event.key == VK_BACK) return;  // handled by the character
      if (IsEnabled() && MoveByKey(event.key)) return;
      break;
    case UIEVENT_BUTTONDOWN:
      Model().MoveTo(PositionAt(event.mouse.x), (event.keyState & MK_SHIFT) != 0);
      dragging_ = true;
      KeepCaretInSight();
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (!dragging_) break;
      Model().MoveTo(PositionAt(event.mouse.x), true);
      KeepCaretInSight();
      Invalidate();
      return;
    case UIEVENT_BUTTONUP:
      dragging_ = false;
      return;
    case UIEVENT_DBLCLICK:
      Model().SelectWordAt(PositionAt(event.mouse.x));
      dragging_ = false;
      KeepCaretInSight();
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      dragging_ = false;
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"maxchar") {
    SetMaxChar(ParseInt(value));
  } else if (n == L"numberonly") {
    SetNumberOnly(ParseBool(value));
  } else if (n == L"allowchars" || n == L"limitchar") {
    SetAllowedChars(value);
  } else if (n == L"refusechars") {
    SetRefusedChars(value);
  } else if (n == L"maxvalue") {
    SetMaxValue(std::wcstoull(value, nullptr, 10));
  } else if (n == L"readonly") {
    SetReadOnly(ParseBool(value));
  } else if (n == L"password") {
    SetPasswordMode(ParseBool(value));
  } else if (n == L"passwordchar") {
    if (value && *value) SetPasswordChar(value[0]);
  } else if (n == L"pathellipsis") {
    SetPathEllipsis(ParseBool(value));
  } else if (n == L"emptytext" || n == L"prompttext") {
    SetEmptyText(value);
  } else if (n == L"emptytextcolor" || n == L"prompttextcolor") {
    SetEmptyTextColor(ParseColor(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

UIString CEditUI::Shown() const { return password_ ? UIString(text_.size(), passwordChar_) : text_; }

int CEditUI::WidthTo(size_t count) const {
  if (!manager_ || count == 0) return 0;
  const vexgfx::Rect extent = vexgfx::MeasureText(ToUtf8(Shown().substr(0, count)), vexgfx::Rect{0, 0, 100000, 1000},
                                                  kLineStyle | vexgfx::DT_CALCRECT, manager_->GetFont(font_));
  return extent.right - extent.left;
}

int CEditUI::TextLeft() const {
  const RECT box = TextRect();
  const int room = box.right - box.left;
  const int width = WidthTo(text_.size());
  if (width >= room) return box.left - scroll_;
  if (textStyle_ & vexgfx::DT_CENTER) return box.left + (room - width) / 2;
  if (textStyle_ & vexgfx::DT_RIGHT) return box.right - width;
  return box.left;
}

size_t CEditUI::PositionAt(int x) const {
  const int left = TextLeft();
  size_t best = 0;
  int bestDistance = std::abs(x - left);
  for (size_t i = 1; i <= text_.size(); ++i) {
    const int distance = std::abs(x - (left + WidthTo(i)));
    if (distance > bestDistance) break;  // widths only grow
    best = i;
    bestDistance = distance;
  }
  return best;
}

void CEditUI::KeepCaretInSight() {
  const RECT box = TextRect();
  // The caret's own pixel stays inside the box.
  const int room = box.right - box.left - 1;
  const int width = WidthTo(text_.size());
  if (room <= 0 || width <= room) {
    scroll_ = 0;
    return;
  }
  const int caret = WidthTo(model_.Caret());
  if (caret - scroll_ > room) scroll_ = caret - room;
  if (caret < scroll_) scroll_ = caret;
  scroll_ = std::clamp(scroll_, 0, width - room);
}

vexgfx::Rect CEditUI::LineRect() const {
  const vexgfx::Rect box = ToGfx(TextRect());
  const vexgfx::Rect probe = vexgfx::MeasureText("Ag", vexgfx::Rect{0, 0, 100000, 1000},
                                                 kLineStyle | vexgfx::DT_CALCRECT, manager_->GetFont(font_));
  const int height = std::min<int>(probe.bottom - probe.top, box.bottom - box.top);
  int top = box.top;
  if (textStyle_ & vexgfx::DT_VCENTER) top = box.top + (box.bottom - box.top - height) / 2;
  if (textStyle_ & vexgfx::DT_BOTTOM) top = box.bottom - height;
  return vexgfx::Rect{box.left, top, box.right, top + height};
}

void CEditUI::PaintCaret(vexgfx::DrawContext& dc) {
  if (!manager_ || !IsFocused()) return;
  const vexgfx::Rect line = LineRect();
  const int x = TextLeft() + WidthTo(model_.Caret());
  const DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  dc.FillRect(vexgfx::Rect{x, line.top, x + kCaretWidth, line.bottom}, color);
  dc.Restore();
}

void CEditUI::PaintEditing(vexgfx::DrawContext& dc, DWORD color) {
  const vexgfx::Rect box = ToGfx(TextRect());
  const vexgfx::Rect line = LineRect();
  const int left = TextLeft();
  dc.Save();
  dc.IntersectClip(box);
  if (model_.HasSelection()) {
    dc.FillRect(vexgfx::Rect{left + WidthTo(model_.SelectionStart()), line.top, left + WidthTo(model_.SelectionEnd()),
                             line.bottom},
                kSelectionColor);
  }
  vexgfx::Rect row{left, box.top, std::max<int>(box.right, left + WidthTo(text_.size()) + 1), box.bottom};
  const UINT vertical = textStyle_ & (vexgfx::DT_VCENTER | vexgfx::DT_BOTTOM);
  dc.DrawText(ToUtf8(Shown()), row, kLineStyle | vertical, manager_->GetFont(font_), color);
  dc.Restore();
  PaintCaret(dc);
}

void CEditUI::PaintText(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  if (text_.empty()) {
    if (!IsFocused() && !emptyText_.empty()) DrawLabelText(dc, emptyText_, emptyTextColor_);
    PaintCaret(dc);
    return;
  }
  DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  if (!IsEnabled()) color = disabledTextColor_ ? disabledTextColor_ : manager_->GetDefaultDisabledColor();
  if (IsFocused()) {
    Model();
    KeepCaretInSight();
    PaintEditing(dc, color);
    return;
  }
  const UINT style = textStyle_;
  if (pathEllipsis_ && !password_) textStyle_ |= vexgfx::DT_PATH_ELLIPSIS | vexgfx::DT_SINGLELINE;
  DrawLabelText(dc, Shown(), color);
  textStyle_ = style;
}

}  // namespace DirectUICore
