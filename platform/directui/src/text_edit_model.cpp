/*
 * Keeps an edit box's text with its caret and anchor, the selection being what lies between the
 * two. Moves go through MoveTo, which keeps the caret within the text, and edits go through
 * Replace, which leaves the caret behind the new text with nothing selected. Insert filters and
 * limits typed text by rules_ before it changes anything, while SetText takes its text as given.
 * The editing methods return whether they made an edit.
 */
#include "vexor/directui/text_edit_model.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace DirectUICore {

namespace {

// A digits-only text longer than this is beyond any 64-bit value.
constexpr size_t kLongestValue = 19;

// Sorts characters into blanks (0), ASCII punctuation (1) and the rest (2). An underscore is
// punctuation, so "foo_bar" is three runs.
int KindOf(wchar_t ch) {
  if (std::iswspace(static_cast<wint_t>(ch))) return 0;
  if (ch < 0x80 && std::iswpunct(static_cast<wint_t>(ch))) return 1;
  return 2;
}

}  // namespace

UIString TextEditModel::SelectedText() const {
  return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

void TextEditModel::SetText(const UIString& text) {
  text_ = text;
  caret_ = anchor_ = text_.size();
}

void TextEditModel::MoveTo(size_t position, bool extend) {
  caret_ = std::min(position, text_.size());
  if (!extend) anchor_ = caret_;
}

void TextEditModel::MoveLeft(bool extend) {
  // Without extend, a selection collapses to its near edge: with 2 to 5 selected the caret goes to
  // 2.
  if (HasSelection() && !extend) return MoveTo(SelectionStart(), false);
  // The position is unsigned, so 0 - 1 would wrap round and MoveTo would clamp it to the end of
  // the text.
  MoveTo(caret_ > 0 ? caret_ - 1 : 0, extend);
}

void TextEditModel::MoveRight(bool extend) {
  if (HasSelection() && !extend) return MoveTo(SelectionEnd(), false);
  MoveTo(caret_ + 1, extend);
}

void TextEditModel::MoveHome(bool extend) { MoveTo(0, extend); }

void TextEditModel::MoveEnd(bool extend) { MoveTo(text_.size(), extend); }

void TextEditModel::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

void TextEditModel::SelectWordAt(size_t position) {
  // Also keeps size() - 1 below from wrapping round.
  if (text_.empty()) return MoveTo(0, false);
  // The character the position stands before, or the last at the end.
  const size_t at = std::min(position, text_.size() - 1);
  const int kind = KindOf(text_[at]);
  size_t start = at, end = at + 1;
  while (start > 0 && KindOf(text_[start - 1]) == kind) --start;
  while (end < text_.size() && KindOf(text_[end]) == kind) ++end;
  anchor_ = start;
  caret_ = end;
}

UIString TextEditModel::TextWith(const UIString& typed) const {
  UIString next = text_;
  next.replace(SelectionStart(), SelectionEnd() - SelectionStart(), typed);
  return next;
}

bool TextEditModel::Accepts(wchar_t ch) const {
  if (ch < 0x20 || ch == 0x7F) return false;
  if (rules_.digitsOnly && (ch < L'0' || ch > L'9')) return false;
  // An empty `allowed` permits every character; `refused` is tested last and wins over it.
  if (!rules_.allowed.empty() && rules_.allowed.find(ch) == UIString::npos) return false;
  return rules_.refused.find(ch) == UIString::npos;
}

UIString TextEditModel::Accepted(const UIString& typed) const {
  UIString out;
  // A single-line box takes a paste only up to its first line break: "ab\ncd" gives "ab".
  const UIString lines = rules_.multiLine ? typed : typed.substr(0, typed.find_first_of(L"\r\n"));
  for (size_t i = 0; i < lines.size(); ++i) {
    const wchar_t ch = lines[i];
    if (ch == L'\r' || ch == L'\n') {
      // "\r\n" is one line break.
      if (ch == L'\n' || i + 1 == lines.size() || lines[i + 1] != L'\n') out += L'\n';
    } else if (Accepts(ch)) {
      out += ch;
    }
  }
  return out;
}

bool TextEditModel::Insert(const UIString& typed) {
  if (rules_.readOnly) return false;
  UIString accepted = Accepted(typed);
  if (rules_.maxChars > 0) {
    const size_t kept = text_.size() - (SelectionEnd() - SelectionStart());
    // Selected characters are about to go, so they free room: 8 characters with 3 selected and a
    // limit of 10 leave room for 5. The comparison keeps the unsigned subtraction from wrapping
    // round.
    const size_t room = kept < static_cast<size_t>(rules_.maxChars) ? rules_.maxChars - kept : 0;
    if (accepted.size() > room) accepted.resize(room);
  }
  // Leaves before Replace, so a refused character does not delete the selection.
  if (accepted.empty()) return false;
  if (rules_.digitsOnly && rules_.maxValue > 0) {
    const UIString next = TextWith(accepted);
    // Too large a value refuses the whole input instead of trimming it: with a maximum of 255,
    // typing 6 after "25" changes nothing.
    if (next.size() > kLongestValue || std::wcstoull(next.c_str(), nullptr, 10) > rules_.maxValue) return false;
  }
  Replace(SelectionStart(), SelectionEnd(), accepted);
  return true;
}

bool TextEditModel::Backspace() {
  if (rules_.readOnly) return false;
  if (HasSelection()) return DeleteSelection();
  if (caret_ == 0) return false;
  Replace(caret_ - 1, caret_, UIString());
  return true;
}

bool TextEditModel::Delete() {
  if (rules_.readOnly) return false;
  if (HasSelection()) return DeleteSelection();
  if (caret_ >= text_.size()) return false;
  Replace(caret_, caret_ + 1, UIString());
  return true;
}

bool TextEditModel::DeleteSelection() {
  if (rules_.readOnly || !HasSelection()) return false;
  Replace(SelectionStart(), SelectionEnd(), UIString());
  return true;
}

// Needs start <= end <= size(), as the length is an unsigned difference.
void TextEditModel::Replace(size_t start, size_t end, const UIString& with) {
  text_.replace(start, end - start, with);
  caret_ = anchor_ = start + with.size();
}

}  // namespace DirectUICore
