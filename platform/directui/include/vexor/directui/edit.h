#pragma once
// An edit box drawn by the toolkit, one line or ("multiline") wrapping its
// text. The focused edit is edited at its caret as every text box is (see
// TextEditor: click, drag, Shift with the arrows, Home and End, Ctrl+A,
// the clipboard, never out of a password box; the text scrolled to keep
// the caret in sight). Return sends
// "return"; each change made by the user sends "textchanged" (a text set
// by code does not, and puts the caret at its end). Limits: a maximum
// number of characters, digits only or an allowed character set, a
// maximum numeric value; read-only (the caret moves and selects, nothing
// changes) and password forms. "emptytext" is shown greyed while the box
// is empty and has no focus (a language key follows the language);
// "pathellipsis" shows a long path without its middle, the whole path in
// the tooltip.
#include "vexor/directui/label.h"
#include "vexor/directui/text_editor.h"

namespace DirectUICore {

class DUI_API CEditUI : public CLabelUI {
 public:
  CEditUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  void SetText(const UIString& text) override;
  int GetMaxChar() const { return maxChar_; }
  void SetMaxChar(int count) { maxChar_ = count > 0 ? count : 0; }
  bool IsNumberOnly() const { return numberOnly_; }
  void SetNumberOnly(bool on) { numberOnly_ = on; }
  // Characters accepted (empty: any).
  void SetAllowedChars(const UIString& chars) { allowedChars_ = chars; }
  UIString GetAllowedChars() const { return allowedChars_; }
  // Characters never accepted, whatever else is allowed.
  void SetRefusedChars(const UIString& chars) { refusedChars_ = chars; }
  // Largest value a digits-only text may reach (0: no limit).
  void SetMaxValue(uint64_t value) { maxValue_ = value; }
  uint64_t GetMaxValue() const { return maxValue_; }
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  bool IsPasswordMode() const { return password_; }
  void SetPasswordMode(bool on) { password_ = on; Invalidate(); }
  wchar_t GetPasswordChar() const { return passwordChar_; }
  void SetPasswordChar(wchar_t ch) { passwordChar_ = ch; }
  UIString GetEmptyText() const { return emptyText_; }
  void SetEmptyText(const UIString& text);
  void SetEmptyTextColor(DWORD color) { emptyTextColor_ = color; }
  // A path: a text too long for the box loses its middle (its start and
  // the end being typed stay in sight), and the tooltip shows it whole.
  bool IsPathEllipsis() const { return pathEllipsis_; }
  void SetPathEllipsis(bool on);
  void ApplyLanguage() override;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintText(vexgfx::DrawContext& dc) override;

 protected:
  // The text as typing `ch` would make it (in place of the selection).
  UIString TextAfterTyping(wchar_t ch);
  // The caret, when the edit has the focus (after the text is drawn).
  void PaintCaret(vexgfx::DrawContext& dc);
  void UserChanged();
  void FollowPathTip();

  int maxChar_ = 255;
  bool numberOnly_ = false;
  UIString allowedChars_;
  UIString refusedChars_;
  uint64_t maxValue_ = 0;
  bool readOnly_ = false;
  bool password_ = false;
  wchar_t passwordChar_ = L'*';
  UIString emptyText_;
  UIString emptyTextKey_;
  DWORD emptyTextColor_ = 0xFFA7A6AA;
  bool pathEllipsis_ = false;

 private:
  // The editor, with the box's rules, text and place as they are now.
  TextEditor& Editor();
  void Handled(TextEditor::Effect effect);
  // The text as drawn: the password's marks in its place.
  UIString Shown() const;

  TextEditor editor_;
};

}  // namespace DirectUICore
