#include "vexor/directui/edit.h"

#include <cwchar>

#include "attributes.h"
#include "vexor/directui/paint_manager.h"

namespace DirectUICore {

using namespace detail;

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

bool CEditUI::Accepts(wchar_t ch) const {
  if (ch < 0x20) return false;
  if (maxChar_ > 0 && static_cast<int>(text_.size()) >= maxChar_) return false;
  if (numberOnly_ && (ch < L'0' || ch > L'9')) return false;
  if (!allowedChars_.empty() && allowedChars_.find(ch) == UIString::npos) return false;
  if (refusedChars_.find(ch) != UIString::npos) return false;
  if (numberOnly_ && maxValue_ > 0) {
    const UIString next = text_ + ch;
    if (next.size() > 19 || std::wcstoull(next.c_str(), nullptr, 10) > maxValue_) return false;
  }
  return true;
}

void CEditUI::UserChanged() {
  textKey_.clear();
  FollowPathTip();
  Invalidate();
  SendNotify(L"textchanged");
}

void CEditUI::DoEvent(TEventUI& event) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  if (mouseEvent && !IsEnabled()) return;
  switch (event.type) {
    case UIEVENT_CHAR:
      if (readOnly_ || !IsEnabled()) return;
      if (event.key == L'\b') {
        if (!text_.empty()) {
          text_.pop_back();
          UserChanged();
        }
      } else if (Accepts(event.key)) {
        text_ += event.key;
        UserChanged();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (event.key == VK_RETURN) {
        SendNotify(L"return");
        return;
      }
      if (event.key == VK_BACK || event.key == VK_DELETE) return;  // handled by the character
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_DBLCLICK:
      return;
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

void CEditUI::PaintText(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  if (text_.empty()) {
    if (!IsFocused() && !emptyText_.empty()) DrawLabelText(dc, emptyText_, emptyTextColor_);
    return;
  }
  const UIString shown = password_ ? UIString(text_.size(), passwordChar_) : text_;
  DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  if (!IsEnabled()) color = disabledTextColor_ ? disabledTextColor_ : manager_->GetDefaultDisabledColor();
  const UINT style = textStyle_;
  if (pathEllipsis_ && !password_) textStyle_ |= vexgfx::DT_PATH_ELLIPSIS | vexgfx::DT_SINGLELINE;
  DrawLabelText(dc, shown, color);
  textStyle_ = style;
}

}  // namespace DirectUICore
