#include "vexor/directui/edit.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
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
    case VK_END:
      if (Wraps()) {
        // The caret's line as drawn: its start, or its end before the blank it wraps at.
        const std::vector<Row> rows = Rows();
        const size_t row = RowOf(rows, model.Caret());
        size_t end = rows[row].end;
        if (row + 1 < rows.size() && end > rows[row].start && std::iswspace(static_cast<wint_t>(text_[end - 1]))) --end;
        model.MoveTo(key == VK_HOME ? rows[row].start : end, extend);
      } else if (key == VK_HOME) {
        model.MoveHome(extend);
      } else {
        model.MoveEnd(extend);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      // Only a wrapping edit has lines to go up and down.
      if (!Wraps()) return false;
      const std::vector<Row> rows = Rows();
      const size_t row = RowOf(rows, model.Caret());
      const int x = rows[row].left + WidthBetween(rows[row].start, model.Caret());
      if (key == VK_UP) {
        model.MoveTo(row == 0 ? 0 : PositionInRow(rows[row - 1], x), extend);
      } else {
        model.MoveTo(row + 1 == rows.size() ? text_.size() : PositionInRow(rows[row + 1], x), extend);
      }
      break;
    }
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
      Model().MoveTo(PositionAt(event.mouse), (event.keyState & MK_SHIFT) != 0);
      dragging_ = true;
      KeepCaretInSight();
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (!dragging_) break;
      Model().MoveTo(PositionAt(event.mouse), true);
      KeepCaretInSight();
      Invalidate();
      return;
    case UIEVENT_BUTTONUP:
      dragging_ = false;
      return;
    case UIEVENT_DBLCLICK:
      Model().SelectWordAt(PositionAt(event.mouse));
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

int CEditUI::WidthBetween(size_t from, size_t to) const {
  if (!manager_ || to <= from) return 0;
  const vexgfx::Rect extent =
      vexgfx::MeasureText(ToUtf8(Shown().substr(from, to - from)), vexgfx::Rect{0, 0, 100000, 1000},
                          kLineStyle | vexgfx::DT_CALCRECT, manager_->GetFont(font_));
  return extent.right - extent.left;
}

int CEditUI::LineHeight() const {
  if (!manager_) return 1;
  const vexgfx::Rect probe = vexgfx::MeasureText("Ag", vexgfx::Rect{0, 0, 100000, 1000},
                                                 kLineStyle | vexgfx::DT_CALCRECT, manager_->GetFont(font_));
  return std::max<int>(1, probe.bottom - probe.top);
}

bool CEditUI::Wraps() const { return (textStyle_ & vexgfx::DT_WORDBREAK) != 0; }

std::vector<std::pair<size_t, size_t>> CEditUI::WrappedLines() const {
  const RECT box = TextRect();
  const int room = box.right - box.left;
  std::vector<std::pair<size_t, size_t>> lines;
  size_t start = 0;
  size_t afterBlank = 0;  // where a line may break: after the last blank seen
  for (size_t i = 0; i < text_.size(); ++i) {
    if (i > start && WidthBetween(start, i + 1) > room) {
      const size_t cut = afterBlank > start ? afterBlank : i;
      lines.emplace_back(start, cut);
      start = cut;
    }
    if (std::iswspace(static_cast<wint_t>(text_[i]))) afterBlank = i + 1;
  }
  lines.emplace_back(start, text_.size());
  return lines;
}

int CEditUI::TextLeft() const {
  const RECT box = TextRect();
  const int room = box.right - box.left;
  const int width = WidthBetween(0, text_.size());
  if (width >= room) return box.left - scroll_;
  if (textStyle_ & vexgfx::DT_CENTER) return box.left + (room - width) / 2;
  if (textStyle_ & vexgfx::DT_RIGHT) return box.right - width;
  return box.left;
}

std::vector<CEditUI::Row> CEditUI::Rows() const {
  const RECT box = TextRect();
  const int height = LineHeight();
  const auto placed = [&](int block) {
    const int room = box.bottom - box.top;
    if (block > room) return static_cast<int>(box.top);
    if (textStyle_ & vexgfx::DT_VCENTER) return static_cast<int>(box.top + (room - block) / 2);
    if (textStyle_ & vexgfx::DT_BOTTOM) return static_cast<int>(box.bottom - block);
    return static_cast<int>(box.top);
  };
  if (!Wraps()) return {Row{0, text_.size(), TextLeft(), placed(height)}};
  const std::vector<std::pair<size_t, size_t>> lines = WrappedLines();
  const int top = placed(height * static_cast<int>(lines.size())) - scroll_;
  std::vector<Row> rows;
  for (size_t i = 0; i < lines.size(); ++i) {
    rows.push_back(Row{lines[i].first, lines[i].second, static_cast<int>(box.left), top + height * static_cast<int>(i)});
  }
  return rows;
}

size_t CEditUI::RowOf(const std::vector<Row>& rows, size_t position) {
  size_t row = 0;
  while (row + 1 < rows.size() && rows[row + 1].start <= position) ++row;
  return row;
}

size_t CEditUI::PositionInRow(const Row& row, int x) const {
  size_t best = row.start;
  int bestDistance = std::abs(x - row.left);
  for (size_t i = row.start + 1; i <= row.end; ++i) {
    const int distance = std::abs(x - (row.left + WidthBetween(row.start, i)));
    if (distance > bestDistance) break;  // widths only grow
    best = i;
    bestDistance = distance;
  }
  return best;
}

size_t CEditUI::PositionAt(POINT point) const {
  const std::vector<Row> rows = Rows();
  const int height = LineHeight();
  size_t row = 0;
  while (row + 1 < rows.size() && point.y >= rows[row + 1].top) ++row;
  if (point.y >= rows[row].top + height && row + 1 == rows.size()) return text_.size();
  return PositionInRow(rows[row], point.x);
}

void CEditUI::KeepCaretInSight() {
  const RECT box = TextRect();
  if (Wraps()) {
    const int height = LineHeight();
    const std::vector<std::pair<size_t, size_t>> lines = WrappedLines();
    const int block = height * static_cast<int>(lines.size());
    const int room = box.bottom - box.top;
    size_t line = 0;
    while (line + 1 < lines.size() && lines[line + 1].first <= model_.Caret()) ++line;
    const int caretTop = height * static_cast<int>(line);
    if (caretTop + height - scroll_ > room) scroll_ = caretTop + height - room;
    if (caretTop < scroll_) scroll_ = caretTop;
    scroll_ = block > room ? std::clamp(scroll_, 0, block - room) : 0;
    return;
  }
  // The caret's own pixel stays inside the box.
  const int room = box.right - box.left - 1;
  const int width = WidthBetween(0, text_.size());
  if (room <= 0 || width <= room) {
    scroll_ = 0;
    return;
  }
  const int caret = WidthBetween(0, model_.Caret());
  if (caret - scroll_ > room) scroll_ = caret - room;
  if (caret < scroll_) scroll_ = caret;
  scroll_ = std::clamp(scroll_, 0, width - room);
}

void CEditUI::PaintCaret(vexgfx::DrawContext& dc) {
  if (manager_ && IsFocused()) PaintCaretOn(dc, Rows());
}

void CEditUI::PaintCaretOn(vexgfx::DrawContext& dc, const std::vector<Row>& rows) {
  const Row& row = rows[RowOf(rows, model_.Caret())];
  const int x = row.left + WidthBetween(row.start, model_.Caret());
  const DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  dc.FillRect(vexgfx::Rect{x, row.top, x + kCaretWidth, row.top + LineHeight()}, color);
  dc.Restore();
}

void CEditUI::PaintEditing(vexgfx::DrawContext& dc, DWORD color) {
  const vexgfx::Rect box = ToGfx(TextRect());
  const int height = LineHeight();
  const UIString shown = Shown();
  // The rows are laid out once for the text and the caret: each measures
  // the text character by character.
  const std::vector<Row> rows = Rows();
  dc.Save();
  dc.IntersectClip(box);
  for (const Row& row : rows) {
    const size_t from = std::max(row.start, model_.SelectionStart());
    const size_t to = std::min(row.end, model_.SelectionEnd());
    if (from < to) {
      dc.FillRect(vexgfx::Rect{row.left + WidthBetween(row.start, from), row.top, row.left + WidthBetween(row.start, to),
                               row.top + height},
                  kSelectionColor);
    }
    vexgfx::Rect line{row.left, row.top, std::max<int>(box.right, row.left + WidthBetween(row.start, row.end) + 1),
                      row.top + height};
    dc.DrawText(ToUtf8(shown.substr(row.start, row.end - row.start)), line, kLineStyle, manager_->GetFont(font_),
                color);
  }
  dc.Restore();
  PaintCaretOn(dc, rows);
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
