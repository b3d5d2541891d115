#pragma once
// The marks the toolkit draws itself to show a control's state where a
// layout names no picture for it: the check box's box and tick, the radio
// button's ring and dot, and the cell of a state strip.
#include "vexor/directui/ui_defs.h"
#include "vexor/gfx/draw_context.h"

namespace DirectUICore::detail {

// The toolkit's accent (the client's orange) and its pale and grey tones.
constexpr DWORD kMarkAccent = 0xFFFF860D;
constexpr DWORD kMarkEdge = 0xFF919191;
constexpr DWORD kMarkPale = 0xFFE6EAF0;
constexpr DWORD kMarkDisabled = 0xFFB8C4D6;

struct MarkState {
  bool on = false;
  bool hot = false;
  bool enabled = true;
};

// A date field's calendar mark: a small sheet with an accent top and two
// rows of dots, `kCalendarMarkSize` square, `kCalendarFieldPadding` from
// the field's right edge.
constexpr int kCalendarMarkSize = 14;
constexpr int kCalendarFieldPadding = 6;
void DrawCalendarMark(vexgfx::DrawContext& dc, const RECT& box, bool enabled);
// The mark's place in a field.
RECT CalendarMarkPlace(const RECT& field);

void DrawCheckMark(vexgfx::DrawContext& dc, const RECT& box, const MarkState& state);
void DrawRadioMark(vexgfx::DrawContext& dc, const RECT& box, const MarkState& state);

// The cell of a state strip: a picture named without a source whose width
// is a whole number (2 or more) of its height holds square cells, in the
// order off, on, hot off, hot on, disabled off, disabled on; a strip of
// fewer cells has only the first ones (two: off, on). Draws the state's
// cell where the descriptor puts the picture; false (nothing drawn) when
// the descriptor is not such a strip.
bool DrawStateCell(vexgfx::DrawContext& dc, const RECT& control, const UIString& descriptor,
                   const MarkState& state);

// Draws a button's state picture at the given opacity (0..255). An icon
// named without a dest keeps its proportions, scaled to fit the control
// and centred, where a stretch would distort it: a square picture, or a
// part cut from a sheet by a source. Other pictures fill the control as
// backgrounds do.
bool DrawStatePicture(vexgfx::DrawContext& dc, const RECT& control, const UIString& descriptor, uint8_t fade = 255);

}  // namespace DirectUICore::detail
