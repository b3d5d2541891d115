#pragma once
// The editing of a text box, for every box that takes typed text (the edit
// control, the editable combo, the multi-line box in a window of its own):
// the model (text, caret, selection, the box's rules), what keys and the
// mouse do to it, and the drawing of the text with its selection and caret
// in the box its host gives. The host hands its events on and tells its own
// listeners of the changes.
//
// The focused box shows a caret where typing goes: a click places it, a
// drag or Shift with the arrows, Home and End selects, a double click
// selects a word, Ctrl+A everything; typing or pasting replaces the
// selection, Backspace and Delete take it or the character beside the
// caret, Ctrl+C, Ctrl+X and Ctrl+V go through the desktop's clipboard (a
// masked text, a password, never goes out). A one-line text wider than the
// box scrolls sideways to keep the caret in sight; a wrapping box (and a
// multi-line text, whose Return starts a new line) lays its text out in
// lines, Up and Down go from line to line, Home and End keep to the
// caret's line, and it scrolls up and down.
//
// The text is laid out once for each text, box and font: each line of it
// is measured once, for where every caret stop on it lies.
#include <functional>
#include <vector>

#include <vexor/gfx/font.h>

#include "vexor/directui/text_edit_model.h"

namespace vexgfx {
class DrawContext;
}

namespace DirectUICore {

// Where and how the host shows its text.
struct TextEditFrame {
  RECT box{};  // the text's room
  vexgfx::Font font;
  // DT_ flags: DT_CENTER or DT_RIGHT (one line), DT_VCENTER or DT_BOTTOM,
  // DT_WORDBREAK for a box that wraps its text.
  UINT style = 0;
  wchar_t mask = 0;  // drawn in place of every character (a password); 0: the text
};

class DUI_API TextEditor {
 public:
  // Where a caret stands before each character of a one-line text and
  // after its last, from the line's start, in pixels.
  using Measurer = std::function<std::vector<int>(const UIString& line, const vexgfx::Font& font)>;
  enum class Effect { kNone, kMoved, kChanged };

  TextEditor();
  // In place of the drawing layer's measuring.
  void SetMeasurer(Measurer measurer);

  TextEditModel& Model() { return model_; }
  const TextEditModel& Model() const { return model_; }
  // A text set by code: the caret at its end, the box scrolled back.
  void SetText(const UIString& text);
  void SetFrame(const TextEditFrame& frame) { frame_ = frame; }

  // A typed character: text, Backspace, Ctrl+A, C, X and V, and Return in
  // a multi-line text.
  Effect Type(wchar_t ch);
  // Left, Right, Home, End, Up and Down (Shift to select) and Delete;
  // kNone for any other key.
  Effect Key(UINT key, bool shift);
  // The mouse: pressed (Shift: the selection grows), moved while pressed,
  // released, double-clicked.
  void Press(POINT at, bool shift);
  bool DragTo(POINT at);
  void Release() { dragging_ = false; }
  bool Dragging() const { return dragging_; }
  void SelectWordAt(POINT at);

  // The text, the selection's ground and, with `caret`, the caret; drawn
  // inside `clip` (the box's own rectangle).
  void Paint(vexgfx::DrawContext& dc, DWORD color, const RECT& clip, bool caret);
  void KeepCaretInSight();

 private:
  // One line of the text as drawn: its characters [start, end), whether it
  // ends where a longer line wraps, and its top from the text's.
  struct Row {
    size_t start = 0;
    size_t end = 0;
    bool wrapped = false;
    int top = 0;
  };
  // The text laid out for a box width: its rows, and for every position
  // of the text where the caret stands on its line, from the line's start.
  struct Layout {
    UIString shown;
    vexgfx::Font font;
    int room = -1;
    bool wraps = false;
    std::vector<Row> rows;
    std::vector<int> stops;
    int lineHeight = 1;
  };

  bool Wraps() const;
  UIString Shown() const;
  // The layout of the text as it is now (laid out again only when the
  // text, the box's width or the font changed); the helpers below read
  // the one an operation took.
  const Layout& Laid();
  void LayOut(Layout& layout) const;
  void WrapLine(Layout& layout, size_t start, size_t end) const;
  // The row showing the caret at `position` (a wrap shows it at the start
  // of the next row).
  static size_t RowOf(const std::vector<Row>& rows, size_t position);
  // Where the rows' first one and a row's first character start, scrolled and aligned.
  int TextTop();
  int RowLeft(const Row& row);
  int X(const Row& row, size_t position);
  size_t PositionInRow(const Row& row, int x);
  size_t PositionAt(POINT at);
  Effect MoveByKey(UINT key, bool extend);
  void Copy() const;
  bool Paste();

  TextEditModel model_;
  TextEditFrame frame_;
  Measurer measure_;
  Layout layout_;
  int scroll_ = 0;  // pixels scrolled out at the left (one line) or the top
  bool dragging_ = false;
};

}  // namespace DirectUICore
