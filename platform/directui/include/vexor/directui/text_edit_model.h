#pragma once
// The text of an edit box as the user edits it: the characters, the caret
// (an index between two characters, 0 .. length) and the selection (the
// characters between the anchor and the caret). Moves take `extend` for
// Shift held: the anchor stays and the selection grows or shrinks; without
// it the selection goes. Edits made by the user follow the rules (length,
// digits only, allowed and refused characters, largest value, read-only)
// and say whether the text changed; a text set by code only moves the caret
// to its end. Positions count characters (code points), so the caret never
// stands inside a character's encoding, whatever the script.
#include <cstddef>
#include <cstdint>

#include "vexor/directui/ui_defs.h"

namespace DirectUICore {

struct TextEditRules {
  int maxChars = 0;  // 0: no limit
  bool digitsOnly = false;
  UIString allowed;  // characters accepted (empty: any)
  UIString refused;  // never accepted, whatever else is allowed
  // Largest value of a digits-only text (0: no limit).
  uint64_t maxValue = 0;
  bool readOnly = false;
  // The text may hold line breaks ('\n'): a pasted text keeps its lines.
  bool multiLine = false;
};

class DUI_API TextEditModel {
 public:
  const UIString& Text() const { return text_; }
  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  UIString SelectedText() const;

  const TextEditRules& Rules() const { return rules_; }
  TextEditRules& Rules() { return rules_; }

  // A text set by code: the caret at its end, nothing selected.
  void SetText(const UIString& text);

  // Moves to `position` (clamped to the text).
  void MoveTo(size_t position, bool extend);
  // One character; without `extend` a selection collapses to its own
  // start (left) or end (right) instead.
  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  // The text's start and end.
  void MoveHome(bool extend);
  void MoveEnd(bool extend);
  void SelectAll();
  // The word at `position`: the run of characters of its kind (blanks,
  // punctuation marks, or the rest: letters, digits, ideographs).
  void SelectWordAt(size_t position);

  // The text as it would be with `typed` put in place of the selection,
  // the rules aside.
  UIString TextWith(const UIString& typed) const;
  // Typing or pasting: the characters the rules accept replace the
  // selection, as many as the length leaves room for (a pasted text only
  // up to its first line break where the text is one line); nothing changes
  // when none is accepted or the value would go beyond the largest.
  bool Insert(const UIString& typed);
  // The selection, else the character before (Backspace) or after
  // (Delete) the caret, goes.
  bool Backspace();
  bool Delete();
  // The selection goes (Cut).
  bool DeleteSelection();

 private:
  bool Accepts(wchar_t ch) const;
  // `typed` without the characters the rules refuse: up to its first line
  // break in a one-line text, its line breaks as '\n' in a multi-line one.
  UIString Accepted(const UIString& typed) const;
  void Replace(size_t start, size_t end, const UIString& with);

  UIString text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  TextEditRules rules_;
};

}  // namespace DirectUICore
