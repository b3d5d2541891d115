/*
 * Turns keys, mouse points and paint calls into moves and edits of model_, and lays its text out
 * in rows. Laid() keeps the layout in layout_ and rebuilds it when the shown text, font, width or
 * wrapping differs. TextTop, RowLeft, X and PositionAt read layout_ as it stands, so Laid() has to
 * run before them. Moves and edits end in KeepCaretInSight, which adjusts scroll_, a pixel offset
 * that runs down the rows of a wrapping text and across a text that does not wrap.
 */
#include "vexor/directui/text_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <optional>
#include <string>

#include <vexor/base/text.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/shell/shell.h>

namespace DirectUICore {

namespace {

// The characters Ctrl with A, C, V and X types.
constexpr wchar_t kCtrlA = 0x01;
constexpr wchar_t kCtrlC = 0x03;
constexpr wchar_t kCtrlV = 0x16;
constexpr wchar_t kCtrlX = 0x18;
// KeepCaretInSight reserves one pixel for the caret, so a wider caret needs a change there too.
constexpr int kCaretWidth = 1;
constexpr DWORD kSelectionColor = 0xFFB4D5FE;
// Rows are drawn from their left because RowLeft has already applied the frame's centre or right
// style.
constexpr UINT kLineStyle = vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX | vexgfx::DT_LEFT;

std::vector<int> DrawnStops(const UIString& line, const vexgfx::Font& font) {
  const std::vector<int32_t> stops = vexgfx::MeasureCaretStops(vexbase::WideToUtf8(line), font);
  return std::vector<int>(stops.begin(), stops.end());
}

// Measures a fixed sample, so empty rows are as high as the others. At least one pixel keeps the
// rows' tops apart.
int LineHeightOf(const vexgfx::Font& font) {
  return std::max<int>(1, vexgfx::MeasureTextLine("Ag", font).Height());
}

}  // namespace

TextEditor::TextEditor() : measure_(DrawnStops) {}

void TextEditor::SetMeasurer(Measurer measurer) {
  measure_ = measurer ? std::move(measurer) : Measurer(DrawnStops);
  // The measurer is not among the things Laid() compares, so the old stops have to be dropped
  // here.
  layout_ = Layout{};
}

void TextEditor::SetText(const UIString& text) {
  model_.SetText(text);
  scroll_ = 0;
}

// A multi-line text wraps even when the frame's style does not ask for it.
bool TextEditor::Wraps() const { return (frame_.style & vexgfx::DT_WORDBREAK) != 0 || model_.Rules().multiLine; }

// The result is as long as the model's text, masked or not, so a position means the same in the
// layout and in the model.
UIString TextEditor::Shown() const {
  if (!frame_.mask) return model_.Text();
  UIString shown(model_.Text().size(), frame_.mask);
  // A multi-line text keeps its lines.
  for (size_t i = 0; i < shown.size(); ++i) {
    if (model_.Text()[i] == L'\n') shown[i] = L'\n';
  }
  return shown;
}

const TextEditor::Layout& TextEditor::Laid() {
  const int room = frame_.box.right - frame_.box.left;
  const bool wraps = Wraps();
  UIString shown = Shown();
  // The box's place, height and alignment are not compared: they are applied when positions are
  // worked out, so a moved box keeps its layout.
  if (layout_.room == room && layout_.wraps == wraps && vexgfx::SameFont(layout_.font, frame_.font) && layout_.shown == shown) {
    return layout_;
  }
  layout_ = Layout{};
  layout_.shown = std::move(shown);
  layout_.font = frame_.font;
  layout_.room = room;
  layout_.wraps = wraps;
  LayOut(layout_);
  return layout_;
}

void TextEditor::LayOut(Layout& layout) const {
  layout.lineHeight = LineHeightOf(layout.font);
  // One stop more than there are characters, for the caret at the very end. Stops restart at 0 on
  // each line: with characters 7 wide, "ab\ncd" gives 0, 7, 14, 0, 7, 14. Only differences within
  // one line mean anything.
  layout.stops.assign(layout.shown.size() + 1, 0);
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(layout.shown.find(L'\n', start), layout.shown.size());
    const std::vector<int> stops = measure_(layout.shown.substr(start, end - start), layout.font);
    // Tolerates a measurer that returns too few stops (the rest stay 0) or too many.
    for (size_t i = 0; i <= end - start && i < stops.size(); ++i) layout.stops[start + i] = stops[i];
    WrapLine(layout, start, end);
    // A text ending in a line break goes round once more with an empty line, which gives the caret
    // a row to stand on.
    if (end == layout.shown.size()) break;
    start = end + 1;
  }
  for (size_t i = 0; i < layout.rows.size(); ++i) layout.rows[i].top = layout.lineHeight * static_cast<int>(i);
}

// A wrapping box breaks a line after the last blank that fits (or anywhere
// in a word wider than the box).
void TextEditor::WrapLine(Layout& layout, size_t start, size_t end) const {
  const std::vector<int>& x = layout.stops;
  size_t rowStart = start;
  size_t afterBlank = start;
  if (layout.wraps) {
    for (size_t i = start; i < end; ++i) {
      // The test on i gives each row at least one character, however narrow the box. With
      // characters 10 wide and a room of 50, "abc defg" overflows at the "e" (60) and is cut after
      // the blank, into 0 to 4 and 4 to 8.
      if (i > rowStart && x[i + 1] - x[rowStart] > layout.room) {
        const size_t cut = afterBlank > rowStart ? afterBlank : i;
        layout.rows.push_back(Row{rowStart, cut, true});
        rowStart = cut;
      }
      if (std::iswspace(static_cast<wint_t>(layout.shown[i]))) afterBlank = i + 1;
    }
  }
  // Pushed for an empty line too, so a layout has at least one row.
  layout.rows.push_back(Row{rowStart, end, false});
}

// A position where a wrapped row ends is also the next row's start and counts as the next row: in
// "abc defg" cut at 4, position 4 is in row 1.
size_t TextEditor::RowOf(const std::vector<Row>& rows, size_t position) {
  size_t row = 0;
  while (row + 1 < rows.size() && rows[row + 1].start <= position) ++row;
  return row;
}

int TextEditor::TextTop() {
  const Layout& layout = layout_;
  const int block = layout.lineHeight * static_cast<int>(layout.rows.size());
  const int room = frame_.box.bottom - frame_.box.top;
  if (block > room) return frame_.box.top - scroll_;
  if (frame_.style & vexgfx::DT_VCENTER) return frame_.box.top + (room - block) / 2;
  if (frame_.style & vexgfx::DT_BOTTOM) return frame_.box.bottom - block;
  return frame_.box.top;
}

int TextEditor::RowLeft(const Row& row) {
  const Layout& layout = layout_;
  if (layout.wraps) return frame_.box.left;
  const int width = layout.stops[row.end] - layout.stops[row.start];
  // Matches the limit in KeepCaretInSight, which starts to scroll once the text leaves no pixel
  // for the caret.
  if (width >= layout.room) return frame_.box.left - scroll_;
  if (frame_.style & vexgfx::DT_CENTER) return frame_.box.left + (layout.room - width) / 2;
  if (frame_.style & vexgfx::DT_RIGHT) return frame_.box.right - width;
  return frame_.box.left;
}

int TextEditor::X(const Row& row, size_t position) {
  const Layout& layout = layout_;
  return RowLeft(row) + layout.stops[position] - layout.stops[row.start];
}

// Finds the stop nearest to x. With stops at 0, 10 and 20, an x of 14 gives position 1; at 15 the
// tie goes to the later position, 2.
size_t TextEditor::PositionInRow(const Row& row, int x) {
  size_t best = row.start;
  int bestDistance = std::abs(x - X(row, row.start));
  for (size_t i = row.start + 1; i <= row.end; ++i) {
    const int distance = std::abs(x - X(row, i));
    if (distance > bestDistance) break;  // the stops only go right
    best = i;
    bestDistance = distance;
  }
  return best;
}

size_t TextEditor::PositionAt(POINT at) {
  const Layout& layout = layout_;
  const int top = TextTop();
  size_t row = 0;
  while (row + 1 < layout.rows.size() && at.y >= top + layout.rows[row + 1].top) ++row;
  // A point below the last row means the end of the text, whatever its x; one above the first row
  // is matched within that row.
  if (at.y >= top + layout.rows[row].top + layout.lineHeight && row + 1 == layout.rows.size()) {
    return model_.Text().size();
  }
  return PositionInRow(layout.rows[row], at.x);
}

void TextEditor::KeepCaretInSight() {
  const Layout& layout = Laid();
  const size_t caret = model_.Caret();
  if (layout.wraps) {
    const int height = layout.lineHeight;
    const int block = height * static_cast<int>(layout.rows.size());
    const int room = frame_.box.bottom - frame_.box.top;
    const int caretTop = layout.rows[RowOf(layout.rows, caret)].top;
    // With rows 16 high in a box of 40, a caret row at 48 gives 48 + 16 - 40 = 24. The top is
    // tested after the bottom, so it wins when the box is lower than a row.
    if (caretTop + height - scroll_ > room) scroll_ = caretTop + height - room;
    if (caretTop < scroll_) scroll_ = caretTop;
    // Pulls the view back when deleted rows leave it past the end.
    scroll_ = block > room ? std::clamp(scroll_, 0, block - room) : 0;
    return;
  }
  // The caret's own pixel stays inside the box.
  const int room = layout.room - 1;
  const int width = layout.stops.back();
  // Also ensures that the upper bound of the clamp below is not negative.
  if (room <= 0 || width <= room) {
    scroll_ = 0;
    return;
  }
  const int x = layout.stops[caret];
  // A text 250 wide in a box of 100 has a room of 99: with the caret at the end scroll_ becomes
  // 151, and the caret is drawn at 99, the box's last pixel.
  if (x - scroll_ > room) scroll_ = x - room;
  if (x < scroll_) scroll_ = x;
  scroll_ = std::clamp(scroll_, 0, width - room);
}

TextEditor::Effect TextEditor::Type(wchar_t ch) {
  bool changed = false;
  switch (ch) {
    case L'\b':
      changed = model_.Backspace();
      break;
    case kCtrlA:
      model_.SelectAll();
      break;
    case kCtrlC:
      Copy();
      break;
    case kCtrlX:
      // Copy does nothing for a masked text, so going on would delete the selection with no copy
      // on the clipboard.
      if (frame_.mask || model_.Rules().readOnly) return Effect::kNone;
      Copy();
      changed = model_.DeleteSelection();
      break;
    case kCtrlV:
      changed = Paste();
      break;
    case L'\r':
      // Enter arrives as "\r" but is stored as "\n", the break that LayOut splits at.
      changed = model_.Rules().multiLine && model_.Insert(UIString(1, L'\n'));
      break;
    default:
      changed = model_.Insert(UIString(1, ch));
      break;
  }
  KeepCaretInSight();
  return changed ? Effect::kChanged : Effect::kMoved;
}

TextEditor::Effect TextEditor::Key(UINT key, bool shift) {
  if (key != VK_DELETE) return MoveByKey(key, shift);
  const bool changed = model_.Delete();
  KeepCaretInSight();
  return changed ? Effect::kChanged : Effect::kMoved;
}

TextEditor::Effect TextEditor::MoveByKey(UINT key, bool extend) {
  const Layout& layout = Laid();
  const std::vector<Row>& rows = layout.rows;
  const Row& row = rows[RowOf(rows, model_.Caret())];
  const size_t index = RowOf(rows, model_.Caret());
  switch (key) {
    case VK_LEFT:
      model_.MoveLeft(extend);
      break;
    case VK_RIGHT:
      model_.MoveRight(extend);
      break;
    case VK_HOME:
      model_.MoveTo(row.start, extend);
      break;
    case VK_END: {
      // A wrapped row ends before the blank it wraps at.
      size_t end = row.end;
      // Without this step the caret would land on the next row, as RowOf counts row.end there: in
      // "abc defg" End goes to 3, not 4.
      if (row.wrapped && end > row.start && std::iswspace(static_cast<wint_t>(layout.shown[end - 1]))) --end;
      model_.MoveTo(end, extend);
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      // Only a text of several rows has rows to go up and down.
      if (!layout.wraps) return Effect::kNone;
      const int x = X(row, model_.Caret());
      if (key == VK_UP) {
        // Up from the first row goes to the start of the text, and Down from the last row to its
        // end.
        model_.MoveTo(index == 0 ? 0 : PositionInRow(rows[index - 1], x), extend);
      } else {
        model_.MoveTo(index + 1 == rows.size() ? model_.Text().size() : PositionInRow(rows[index + 1], x), extend);
      }
      break;
    }
    default:
      return Effect::kNone;
  }
  KeepCaretInSight();
  return Effect::kMoved;
}

void TextEditor::Press(POINT at, bool shift) {
  Laid();
  // The point is matched against the scroll the user sees, so the view may only move afterwards.
  model_.MoveTo(PositionAt(at), shift);
  dragging_ = true;
  KeepCaretInSight();
}

bool TextEditor::DragTo(POINT at) {
  if (!dragging_) return false;
  Laid();
  // Extends from the anchor that Press left. A point outside the box still finds a position, and
  // the view then scrolls to it.
  model_.MoveTo(PositionAt(at), true);
  KeepCaretInSight();
  return true;
}

void TextEditor::SelectWordAt(POINT at) {
  Laid();
  model_.SelectWordAt(PositionAt(at));
  // Ends the drag that the press began, so that a later mouse move does not change the selected
  // word.
  dragging_ = false;
  KeepCaretInSight();
}

void TextEditor::Copy() const {
  // The model holds the real characters behind the mask, so a masked text is kept off the
  // clipboard.
  if (frame_.mask || !model_.HasSelection()) return;
  vexshell::SetClipboardText(vexbase::WideToUtf8(model_.SelectedText()));
}

bool TextEditor::Paste() {
  const std::optional<std::string> pasted = vexshell::GetClipboardText();
  // Pasted text passes the same rules as typed text, and the result is false when none of it is
  // accepted.
  return pasted && model_.Insert(vexbase::Utf8ToWide(*pasted));
}

void TextEditor::Paint(vexgfx::DrawContext& dc, DWORD color, const RECT& clip, bool caret) {
  const Layout& layout = Laid();
  const int top = TextTop();
  const int height = layout.lineHeight;
  const vexgfx::Rect box{frame_.box.left, frame_.box.top, frame_.box.right, frame_.box.bottom};
  dc.Save();
  dc.IntersectClip(box);
  for (const Row& row : layout.rows) {
    const int rowTop = top + row.top;
    if (rowTop >= box.bottom || rowTop + height <= box.top) continue;
    const size_t from = std::max(row.start, model_.SelectionStart());
    const size_t to = std::min(row.end, model_.SelectionEnd());
    // Drawn before the row's text so that it lies behind it. A row outside the selection gets from
    // >= to and is skipped.
    if (from < to) dc.FillRect(vexgfx::Rect{X(row, from), rowTop, X(row, to), rowTop + height}, kSelectionColor);
    const int left = RowLeft(row);
    // The rectangle reaches past the box when the row does; the clip set above cuts the text at
    // the box.
    vexgfx::Rect line{left, rowTop, std::max<int>(box.right, X(row, row.end) + 1), rowTop + height};
    dc.DrawText(vexbase::WideToUtf8(layout.shown.substr(row.start, row.end - row.start)), line, kLineStyle,
                layout.font, color);
  }
  dc.Restore();
  // The caret is drawn after Restore has lifted the box's clip, as it is bounded by the caller's
  // `clip` instead.
  if (!caret) return;
  const Row& row = layout.rows[RowOf(layout.rows, model_.Caret())];
  const int x = X(row, model_.Caret());
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{clip.left, clip.top, clip.right, clip.bottom});
  dc.FillRect(vexgfx::Rect{x, top + row.top, x + kCaretWidth, top + row.top + height}, color);
  dc.Restore();
}

}  // namespace DirectUICore
