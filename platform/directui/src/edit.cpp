/*
 * An edit box built on the label. text_ is the text the control stores, while editor_ works on its
 * own copy with the caret and selection. Editor() brings rules, text and frame up to date before
 * typing, pointer input or painting uses them. A change made by the user comes back through
 * Handled to UserChanged, which copies the text into text_ and sends "textchanged"; SetText itself
 * sends no such notice.
 */
#include "vexor/directui/edit.h"

#include <cwchar>
#include <string>

#include <vexor/gfx/draw_context.h>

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
  // The limit applies to the translated text: with maxChar_ 3, "abcd" is stored as "abc". A limit
  // of 0 or less means none.
  UIString shown = TranslateKey(text, textKey_);
  if (maxChar_ > 0 && static_cast<int>(shown.size()) > maxChar_) shown.resize(maxChar_);
  // The same text again returns early and so leaves the editor's state untouched.
  if (shown == text_) return;
  text_ = shown;
  editor_.SetText(text_);
  FollowPathTip();
  Invalidate();
}

void CEditUI::SetPathEllipsis(bool on) {
  pathEllipsis_ = on;
  FollowPathTip();
  Invalidate();
}

void CEditUI::FollowPathTip() {
  // Painting may shorten the path, so the tip carries it in full.
  if (pathEllipsis_) SetToolTip(text_);
}

void CEditUI::SetEmptyText(const UIString& text) {
  emptyText_ = TranslateKey(text, emptyTextKey_);
  Invalidate();
}

void CEditUI::ApplyLanguage() {
  CLabelUI::ApplyLanguage();
  if (!emptyTextKey_.empty()) {
    // A copy, since SetEmptyText hands emptyTextKey_ itself to TranslateKey while still reading
    // its argument.
    const UIString key = emptyTextKey_;
    SetEmptyText(key);
  }
}

TextEditor& CEditUI::Editor() {
  // Rules are copied in on each call, so the setters need not know about the editor.
  TextEditRules& rules = editor_.Model().Rules();
  rules.maxChars = maxChar_;
  rules.digitsOnly = numberOnly_;
  rules.allowed = allowedChars_;
  rules.refused = refusedChars_;
  rules.maxValue = maxValue_;
  rules.readOnly = readOnly_;
  // A text put straight into the label's text by a class of its own.
  if (editor_.Model().Text() != text_) editor_.SetText(text_);
  TextEditFrame frame{TextRect(), manager_ ? manager_->GetFont(font_) : vexgfx::Font{}, textStyle_,
                      password_ ? passwordChar_ : L'\0'};
  editor_.SetFrame(frame);
  return editor_;
}

UIString CEditUI::TextAfterTyping(wchar_t ch) { return Editor().Model().TextWith(UIString(1, ch)); }

void CEditUI::UserChanged() {
  text_ = editor_.Model().Text();
  // What the user typed no longer stands for a translation key.
  textKey_.clear();
  FollowPathTip();
  Invalidate();
  // Sent last, so a listener already reads the new text.
  SendNotify(L"textchanged");
}

void CEditUI::Handled(TextEditor::Effect effect) {
  if (effect == TextEditor::Effect::kChanged) {
    UserChanged();
  } else if (effect == TextEditor::Effect::kMoved) {
    Invalidate();
  }
}

void CEditUI::DoEvent(TEventUI& event) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  // Pointer events on a disabled box end here and do not reach the label either.
  if (mouseEvent && !IsEnabled()) return;
  switch (event.type) {
    case UIEVENT_CHAR:
      if (IsEnabled()) Handled(Editor().Type(event.key));
      return;
    case UIEVENT_KEYDOWN: {
      if (event.key == VK_RETURN) {
        SendNotify(L"return");
        return;
      }
      if (event.key == VK_BACK) return;  // handled by the character
      if (!IsEnabled()) break;
      const TextEditor::Effect effect = Editor().Key(event.key, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
      // A key the editor has no use for goes on to the label's handling.
      if (effect == TextEditor::Effect::kNone) break;
      Handled(effect);
      return;
    }
    case UIEVENT_BUTTONDOWN:
      Editor().Press(event.mouse, (event.keyState & MK_SHIFT) != 0);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      // False when the move drags no selection; the label then gets the event.
      if (!Editor().DragTo(event.mouse)) break;
      Invalidate();
      return;
    case UIEVENT_BUTTONUP:
      editor_.Release();
      return;
    case UIEVENT_DBLCLICK:
      Editor().SelectWordAt(event.mouse);
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      // Losing the focus ends a drag of the selection, and the label still sees the event.
      editor_.Release();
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

// The mask has one character per character of the text, so "abcd" shows as four mask characters.
UIString CEditUI::Shown() const { return password_ ? UIString(text_.size(), passwordChar_) : text_; }

void CEditUI::PaintCaret(vexgfx::DrawContext& dc) {
  if (!manager_ || !IsFocused()) return;
  // An empty text: nothing but the caret.
  const DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  Editor().Paint(dc, color, rcItem_, true);
}

void CEditUI::PaintText(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  if (text_.empty()) {
    // The prompt shows only while the box is empty and without focus; with focus the caret stands
    // alone.
    if (!IsFocused() && !emptyText_.empty()) DrawLabelText(dc, emptyText_, emptyTextColor_);
    PaintCaret(dc);
    return;
  }
  DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  if (!IsEnabled()) color = disabledTextColor_ ? disabledTextColor_ : manager_->GetDefaultDisabledColor();
  if (IsFocused()) {
    TextEditor& editor = Editor();
    // Has to come before Paint, which draws the text at the position this settles.
    editor.KeepCaretInSight();
    editor.Paint(dc, color, rcItem_, true);
    return;
  }
  // DrawLabelText reads textStyle_, so the ellipsis flags are put in for this one draw and taken
  // out again; otherwise the editor's frame would pick them up. A masked text is no path and gets
  // none.
  const UINT style = textStyle_;
  if (pathEllipsis_ && !password_) textStyle_ |= vexgfx::DT_PATH_ELLIPSIS | vexgfx::DT_SINGLELINE;
  DrawLabelText(dc, Shown(), color);
  textStyle_ = style;
}

}  // namespace DirectUICore
