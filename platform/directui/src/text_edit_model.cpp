#include "vexor/directui/text_edit_model.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace DirectUICore {

namespace {

// A digits-only text longer than this is beyond any 64-bit value.
constexpr size_t kLongestValue = 19;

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
  if (HasSelection() && !extend) return MoveTo(SelectionStart(), false);
  MoveTo(caret_ > 0 ? caret_ - 1 : 0, extend);
}

void TextEditModel::MoveRight(bool extend) {
  if (HasSelection() && !extend) return MoveTo(SelectionEnd(), false);
  MoveTo(caret_ + 1, extend);
}

void TextEditModel::MoveHome(bool extend) { MoveTo(LineStart(caret_), extend); }

void TextEditModel::MoveEnd(bool extend) { MoveTo(LineEnd(caret_), extend); }

void TextEditModel::MoveUp(bool extend) {
  const size_t start = LineStart(caret_);
  if (start == 0) return MoveTo(0, extend);
  const size_t above = LineStart(start - 1);
  MoveTo(std::min(above + (caret_ - start), start - 1), extend);
}

void TextEditModel::MoveDown(bool extend) {
  const size_t end = LineEnd(caret_);
  if (end == text_.size()) return MoveTo(end, extend);
  const size_t below = end + 1;
  MoveTo(std::min(below + (caret_ - LineStart(caret_)), LineEnd(below)), extend);
}

void TextEditModel::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

void TextEditModel::SelectWordAt(size_t position) {
  if (text_.empty()) return MoveTo(0, false);
  // The character the position stands before, or the last at the end.
  size_t at = std::min(position, text_.size() - 1);
  if (!rules_.multiLine || text_[at] != L'\n') {
    const int kind = KindOf(text_[at]);
    size_t start = at, end = at + 1;
    while (start > 0 && text_[start - 1] != L'\n' && KindOf(text_[start - 1]) == kind) --start;
    while (end < text_.size() && text_[end] != L'\n' && KindOf(text_[end]) == kind) ++end;
    anchor_ = start;
    caret_ = end;
    return;
  }
  MoveTo(at, false);
}

UIString TextEditModel::TextWith(const UIString& typed) const {
  UIString next = text_;
  next.replace(SelectionStart(), SelectionEnd() - SelectionStart(), typed);
  return next;
}

bool TextEditModel::Accepts(wchar_t ch) const {
  if (ch == L'\n') return rules_.multiLine;
  if (ch < 0x20 || ch == 0x7F) return false;
  if (rules_.digitsOnly && (ch < L'0' || ch > L'9')) return false;
  if (!rules_.allowed.empty() && rules_.allowed.find(ch) == UIString::npos) return false;
  return rules_.refused.find(ch) == UIString::npos;
}

UIString TextEditModel::Accepted(const UIString& typed) const {
  UIString out;
  for (size_t i = 0; i < typed.size(); ++i) {
    wchar_t ch = typed[i];
    if (ch == L'\r' || ch == L'\n') {
      if (!rules_.multiLine) break;
      if (ch == L'\r' && i + 1 < typed.size() && typed[i + 1] == L'\n') ++i;
      ch = L'\n';
    }
    if (Accepts(ch)) out += ch;
  }
  return out;
}

bool TextEditModel::Insert(const UIString& typed) {
  if (rules_.readOnly) return false;
  UIString accepted = Accepted(typed);
  if (rules_.maxChars > 0) {
    const size_t kept = text_.size() - (SelectionEnd() - SelectionStart());
    const size_t room = kept < static_cast<size_t>(rules_.maxChars) ? rules_.maxChars - kept : 0;
    if (accepted.size() > room) accepted.resize(room);
  }
  if (accepted.empty()) return false;
  if (rules_.digitsOnly && rules_.maxValue > 0) {
    const UIString next = TextWith(accepted);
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

size_t TextEditModel::LineStart(size_t position) const {
  if (!rules_.multiLine) return 0;
  const size_t at = position == 0 ? UIString::npos : text_.rfind(L'\n', position - 1);
  return at == UIString::npos ? 0 : at + 1;
}

size_t TextEditModel::LineEnd(size_t position) const {
  if (!rules_.multiLine) return text_.size();
  const size_t at = text_.find(L'\n', position);
  return at == UIString::npos ? text_.size() : at;
}

void TextEditModel::Replace(size_t start, size_t end, const UIString& with) {
  text_.replace(start, end - start, with);
  caret_ = anchor_ = start + with.size();
}

}  // namespace DirectUICore
