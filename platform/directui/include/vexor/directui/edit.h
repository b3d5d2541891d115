#pragma once
// A one-line edit box drawn by the toolkit. The focused edit shows a caret
// where typing goes: a click places it, a drag or Shift with the arrows,
// Home and End selects, a double click selects a word, Ctrl+A everything;
// typing or pasting replaces the selection, Backspace and Delete take it
// or the character beside the caret, Ctrl+C, Ctrl+X and Ctrl+V go through
// the desktop's clipboard (a password box never gives its text out). A
// text wider than the box scrolls to keep the caret in sight. Return sends
// "return"; each change made by the user sends "textchanged" (a text set
// by code does not, and puts the caret at its end). Limits: a maximum
// number of characters, digits only or an allowed character set, a
// maximum numeric value; read-only (the caret moves and selects, nothing
// changes) and password forms. "emptytext" is shown greyed while the box
// is empty and has no focus (a language key follows the language);
// "pathellipsis" shows a long path without its middle, the whole path in
// the tooltip.
#include <utility>
#include <vector>

#include "vexor/directui/label.h"
#include "vexor/directui/text_edit_model.h"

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
  // One line of the text as drawn: its characters [start, end), where its
  // first one starts and the line's top.
  struct Row {
    size_t start = 0;
    size_t end = 0;
    int left = 0;
    int top = 0;
  };

  // The caret on rows laid out already, of a focused edit with its manager.
  void PaintCaretOn(vexgfx::DrawContext& dc, const std::vector<Row>& rows);
  // The model, with the box's rules and text as they are now.
  TextEditModel& Model();
  void TypeCharacter(wchar_t ch);
  bool MoveByKey(UINT key);
  void Copy();
  void Paste();
  // The text as drawn: the password's marks in its place.
  UIString Shown() const;
  // Width of the characters [from, to) as drawn.
  int WidthBetween(size_t from, size_t to) const;
  int LineHeight() const;
  // A "multiline" edit wraps its text at blanks (or anywhere in a word
  // wider than the box) and scrolls it up and down; another scrolls it
  // sideways.
  bool Wraps() const;
  std::vector<std::pair<size_t, size_t>> WrappedLines() const;
  // Where the text's first character starts, scrolled or aligned (one line).
  int TextLeft() const;
  std::vector<Row> Rows() const;
  // The row showing the caret at `position` (a wrap shows it at the start
  // of the next line).
  static size_t RowOf(const std::vector<Row>& rows, size_t position);
  size_t PositionAt(POINT point) const;
  size_t PositionInRow(const Row& row, int x) const;
  void KeepCaretInSight();
  void PaintEditing(vexgfx::DrawContext& dc, DWORD color);

  TextEditModel model_;
  int scroll_ = 0;  // pixels of the text scrolled out at the left (one line) or top
  bool dragging_ = false;
};

}  // namespace DirectUICore
