/*
 * Paints a share as a two-coloured ring with two lines of text inside. SetValue stores the share
 * and asks for a repaint; DoPaint then lets the base class paint, clips to the control and draws
 * the ring, and the ring step ends with the captions. Both arcs and the percentage are worked out
 * from the one stored value at each paint, so they agree.
 */
#include "ui/controls/arc_report_ui.h"
#include "ui/lang_text.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr vexgfx::Argb kArcShareColor = 0xFF1890FF;  // RGB(24, 144, 255)
constexpr vexgfx::Argb kArcRestColor = 0xFFDDDDDD;   // RGB(221, 221, 221)
constexpr double kArcPenWidth = 10;
constexpr double kArcPi = 3.1415926;

void DrawArcPart(vexgfx::DrawContext& dc, vexgfx::Point centre, int32_t radius, double startDegrees,
                 double sweepDegrees, vexgfx::Argb color) {
  // Skips an empty arc: a share of 0 leaves only the grey circle, a share of 1 only the blue one.
  // Written as a negation, the test also turns away NaN.
  if (!(sweepDegrees > 0 && sweepDegrees <= 360)) return;
  const double start = startDegrees * kArcPi / 180.0;
  dc.SetPen(vexgfx::Pen::Solid(color, kArcPenWidth));
  // Starts the pen on the arc's first point, so a line joining the old position to the arc, as
  // GDI's AngleArc draws, has no length. The sine is subtracted because y grows downwards.
  dc.MoveTo(vexgfx::Point{centre.x + static_cast<int32_t>(std::lround(radius * std::cos(start))),
                          centre.y - static_cast<int32_t>(std::lround(radius * std::sin(start)))});
  dc.AngleArc(centre, radius, startDegrees, sweepDegrees);
}

}  // namespace

void* CArcReportUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"ArcReport") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// The cast drops the fraction instead of rounding: 0.625 gives "62%".
std::string CArcReportUI::PercentText(float value) { return std::to_string(static_cast<int>(value * 100)) + "%"; }

void CArcReportUI::SetValue(float value) {
  value_ = value;
  Invalidate();
}

void CArcReportUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  CContainerUI::DoPaint(dc, paint);
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  dc.SetRasterOp(vexgfx::RasterOp::Copy);
  PaintRing(dc);
  dc.Restore();
}

void CArcReportUI::PaintRing(vexgfx::DrawContext& dc) {
  const int32_t half = GetWidth() / 2;
  // Keeps the radius at 1 or more. The 5 taken off is half the pen width: a control 100 wide gets
  // radius 45, and the stroke reaches from 40 to 50.
  if (half < 6) return;
  const vexgfx::Point centre{(rcItem_.left + rcItem_.right) / 2, (rcItem_.top + rcItem_.bottom) / 2};
  const int32_t radius = half - 5;
  const double share = static_cast<double>(value_) * 360.0;
  DrawArcPart(dc, centre, radius, 0, share, kArcShareColor);
  DrawArcPart(dc, centre, radius, share, 360.0 - share, kArcRestColor);
  PaintCaptions(dc, centre.x, centre.y);
}

void CArcReportUI::PaintCaptions(vexgfx::DrawContext& dc, int32_t centreX, int32_t centreY) {
  // The fonts come from the manager; without one the ring is drawn but no text.
  if (!manager_) return;
  const std::string percent = PercentText(value_);
  const vexgfx::Font percentFont = manager_->GetFont(4);
  const vexgfx::Rect percentSize = vexgfx::MeasureTextLine(percent, percentFont);
  const int32_t percentWidth = percentSize.right - percentSize.left + 12;
  // The box ends at centreY + 2, where the caption's box begins, so the two lines meet without
  // overlapping. A text 30 wide gets a box of 42, from 21 left of the centre to 21 right.
  vexgfx::Rect percentBox{centreX - percentWidth / 2, centreY + 2 - (percentSize.bottom - percentSize.top),
                          centreX - percentWidth / 2 + percentWidth, centreY + 2};
  dc.DrawText(percent, percentBox, vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE, percentFont,
              0xFF333333);

  const std::string caption = vexbase::WideToUtf8(LangText("STRING_ARC_SPENDING_POWER"));
  const vexgfx::Font captionFont = manager_->GetFont(0);
  const vexgfx::Rect captionSize = vexgfx::MeasureTextLine(caption, captionFont);
  const int32_t captionWidth = captionSize.right - captionSize.left + 10;
  vexgfx::Rect captionBox{centreX - captionWidth / 2, centreY + 2, centreX - captionWidth / 2 + captionWidth,
                          centreY + 2 + captionSize.bottom - captionSize.top + 4};
  dc.DrawText(caption, captionBox, vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE, captionFont,
              0xFF999999);
}
