/*
 * Draws the small marks that show a control's state, either from shapes in code or from a picture
 * the layout names. The shape functions pick their colours from MarkState and draw straight into
 * the given box. The two picture functions parse a descriptor, adjust its source or fade, and hand
 * it to DrawStateParsed, which settles the proportions and draws. They return false before any
 * drawing when the descriptor is empty or cannot be used.
 */
#include "state_marks.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/image_descriptor.h"
#include "vexor/gfx/image_draw.h"

namespace DirectUICore::detail {

namespace {

// Disabled wins over on and hot, so a disabled mark keeps its grey edge under the pointer.
DWORD MarkEdgeColour(const MarkState& state) {
  if (!state.enabled) return kMarkDisabled;
  return state.on || state.hot ? kMarkAccent : kMarkEdge;
}

// Takes `by` off each side, so the size shrinks by twice that: a 14 pixel box inset by 1.5 is 11
// wide.
vexgfx::RectF MarkInset(const RECT& box, double by) {
  return vexgfx::RectF{box.left + by, box.top + by, box.right - box.left - 2 * by, box.bottom - box.top - 2 * by};
}

// With six cells, disabled and on gives 1 + 4 = 5; with four, hot and on gives 1 + 2 = 3. A strip
// too short for a state falls back to the plain off or on cell.
int StripCell(const MarkState& state, int cells) {
  int cell = state.on ? 1 : 0;
  if (!state.enabled && cells >= 6) {
    cell += 4;
  } else if (state.hot && cells >= 4) {
    cell += 2;
  }
  return std::min(cell, cells - 1);
}

// See DrawStatePicture.
void KeepIconShape(vexgfx::ImageDescriptor& d, const RECT& control) {
  // A dest or corner set in the descriptor is the layout's own choice of placement and is left
  // alone.
  if (d.dest || d.corner != vexgfx::Rect{}) return;
  int32_t width = 0, height = 0;
  if (d.source) {
    width = d.source->Width();
    height = d.source->Height();
  } else if (!CPaintManagerUI::Images().ImageSize(d.file, &width, &height)) {
    return;
  }
  // A whole picture that is not square counts as a background and keeps filling the control. The
  // size test also guards the divisions below.
  if (width <= 0 || height <= 0 || (!d.source && width != height)) return;
  const int cw = control.right - control.left, ch = control.bottom - control.top;
  // Scaled to fit, proportions kept (in 64-bit: layout sizes are large).
  int w = cw, h = static_cast<int>(static_cast<int64_t>(cw) * height / width);
  if (h > ch) {
    h = ch;
    w = static_cast<int>(static_cast<int64_t>(ch) * width / height);
  }
  if (w == cw && h == ch) return;
  // The dest is relative to the control's corner, not the window. A 16x16 icon in a 100x30 control
  // first gets h = 100, is cut back to 30x30, and lands at (35, 0).
  d.dest = vexgfx::Rect::FromSize((cw - w) / 2, (ch - h) / 2, w, h);
}

bool DrawStateParsed(vexgfx::DrawContext& dc, const RECT& control, vexgfx::ImageDescriptor& d) {
  KeepIconShape(d, control);
  return vexgfx::DrawImage(dc, CPaintManagerUI::Images(), ToGfx(control), d);
}

}  // namespace

void DrawCalendarMark(vexgfx::DrawContext& dc, const RECT& box, bool enabled) {
  const DWORD accent = enabled ? kMarkAccent : kMarkDisabled;
  dc.FillRect(ToGfx(RECT{box.left, box.top + 1, box.right, box.top + 5}), accent);
  dc.SetPen(vexgfx::Pen::Solid(accent, 1));
  dc.SetBrush(vexgfx::Brush::Hollow());
  dc.Rectangle(ToGfx(RECT{box.left, box.top + 1, box.right, box.bottom}));
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The offsets are fixed for a 14 pixel box: dots start at 3, 6 and 9 and are 2 wide, which
      // leaves 3 pixels free on both sides.
      const int x = box.left + 3 + col * 3, y = box.top + 7 + row * 3;
      dc.FillRect(ToGfx(RECT{x, y, x + 2, y + 2}), accent);
    }
  }
}

RECT CalendarMarkPlace(const RECT& field) {
  // For a field from 10 to 40 the top is (50 - 14) / 2 = 18, so the mark spans 18 to 32.
  const int top = (field.top + field.bottom - kCalendarMarkSize) / 2;
  return RECT{field.right - kCalendarFieldPadding - kCalendarMarkSize, top, field.right - kCalendarFieldPadding,
              top + kCalendarMarkSize};
}

void DrawCheckMark(vexgfx::DrawContext& dc, const RECT& box, const MarkState& state) {
  dc.Save();
  dc.SetAntialias(true);
  const double w = box.right - box.left;
  if (state.on) {
    dc.SetPen(vexgfx::Pen::None());
    dc.SetBrush(vexgfx::Brush::Solid(state.enabled ? kMarkAccent : kMarkDisabled));
    dc.RoundRect(ToGfx(box), 4, 4);
    // The tick thickens with the box, 2 pixels at a width of 14, and does not go below 1.5. Its
    // points are all scaled by the width, so the box should be square.
    dc.SetPen(vexgfx::Pen::Solid(0xFFFFFFFF, std::max(1.5, w / 7)));
    dc.DrawLines({{box.left + w * 0.22, box.top + w * 0.52},
                  {box.left + w * 0.42, box.top + w * 0.72},
                  {box.left + w * 0.78, box.top + w * 0.30}});
  } else {
    dc.SetPen(vexgfx::Pen::Solid(MarkEdgeColour(state), 1));
    dc.SetBrush(vexgfx::Brush::Solid(state.enabled ? 0xFFFFFFFF : kMarkPale));
    dc.RoundRect(vexgfx::Rect{box.left, box.top, box.right - 1, box.bottom - 1}, 4, 4);
  }
  dc.Restore();
}

void DrawRadioMark(vexgfx::DrawContext& dc, const RECT& box, const MarkState& state) {
  dc.Save();
  dc.SetAntialias(true);
  dc.FillEllipse(MarkInset(box, 0.5), MarkEdgeColour(state));
  // Covers all but the outer pixel of the ellipse below it, which leaves a ring one pixel wide.
  // The order of the fills matters.
  dc.FillEllipse(MarkInset(box, 1.5), state.enabled ? 0xFFFFFFFF : kMarkPale);
  if (state.on) {
    const double w = box.right - box.left;
    dc.FillEllipse(MarkInset(box, w * 0.28), state.enabled ? kMarkAccent : kMarkDisabled);
  }
  dc.Restore();
}

bool DrawStateCell(vexgfx::DrawContext& dc, const RECT& control, const UIString& descriptor, const MarkState& state) {
  if (descriptor.empty()) return false;
  auto parsed = vexgfx::ParseImageDescriptor(ToUtf8(descriptor));
  // A descriptor that has a source already names its part, so it is not a strip.
  if (!parsed || parsed->source || parsed->file.empty()) return false;
  int32_t width = 0, height = 0;
  if (!CPaintManagerUI::Images().ImageSize(parsed->file, &width, &height) || height <= 0) return false;
  // An 84x14 picture passes with 84 / 14 = 6 cells. The height was tested above, before it divides
  // here.
  if (width % height != 0 || width / height < 2) return false;
  const int cell = StripCell(state, width / height);
  // Cell 5 of that strip covers x from 70 to 84. As the source is now set, KeepIconShape takes the
  // cell's square shape, not the strip's.
  parsed->source = vexgfx::Rect{cell * height, 0, (cell + 1) * height, height};
  return DrawStateParsed(dc, control, *parsed);
}

bool DrawStatePicture(vexgfx::DrawContext& dc, const RECT& control, const UIString& descriptor, uint8_t fade) {
  if (descriptor.empty()) return false;
  auto parsed = vexgfx::ParseImageDescriptor(ToUtf8(descriptor));
  if (!parsed) return false;
  // The two opacities multiply: 128 in the descriptor with a fade of 128 gives 64, and a fade of
  // 255 leaves the descriptor's value as it is.
  parsed->fade = static_cast<uint8_t>(parsed->fade * fade / 255);
  return DrawStateParsed(dc, control, *parsed);
}

}  // namespace DirectUICore::detail
