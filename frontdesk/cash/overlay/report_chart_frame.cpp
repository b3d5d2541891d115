/*
 * Draws the parts of a bar chart into a context the caller supplies, placing them by fixed margins
 * from the chart's RECT. The axes cross 10 pixels from the left and 30 above the bottom, and the
 * slot labels go below that line at the offsets SlotStart gives. DrawAxes whitens the whole
 * rectangle, so it has to come before the other drawing calls. The bars are painted on a surface
 * of their own and copied over in one step; that copy covers only the area inside the axes.
 */
#include "cash/overlay/report_chart_frame.h"

#include <algorithm>

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>

#include "ui/lang_text.h"

namespace cashchart {
namespace {

constexpr uint32_t kChartLeftText = vexgfx::DT_LEFT | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE;
constexpr uint32_t kChartCentreText = vexgfx::DT_CENTER | vexgfx::DT_VCENTER | vexgfx::DT_SINGLELINE;
// The least room between two time-axis labels.
constexpr int kLabelSpace = 4;

void FillChartTriangle(vexgfx::DrawContext& dc, const std::vector<vexgfx::Point>& points) {
  dc.SetPen(vexgfx::Pen::Solid(kAxisColour));
  dc.SetBrush(vexgfx::Brush::Solid(kAxisColour));
  dc.Polygon(points);
}

// How many slots apart labels `widest` pixels wide are drawn.
int SlotLabelStep(int gap, int slots, int widest) {
  const int pitch = gap + kBarWidth;
  // With a gap of 10 the pitch is 26, and labels 60 wide need 64 pixels: 26 and 52 fall short, 78
  // fits, so the step is 3. The slot count bounds the search even for a negative pitch, leaving
  // just the first label. The result is at least 1, which keeps the caller's loop moving.
  int step = 1;
  while (step < slots && step * pitch < widest + kLabelSpace) ++step;
  return step;
}

}  // namespace

// For a width of 634 and 24 slots: (634 - 34 - 384) / 24 = 9. The division drops any remainder,
// and the test for no slots guards it.
int SlotGap(int width, int slots) { return slots > 0 ? (width - 34 - kBarWidth * slots) / slots : 0; }

std::string ChartText(const char* key) { return vexbase::WideToUtf8(LangText(key)); }

std::string ChartText(const char* key, int value) { return vexbase::WideToUtf8(LangFormat(key, value)); }

void DrawAxes(vexgfx::DrawContext& dc, const RECT& rc) {
  dc.FillRect(vexgfx::Rect{rc.left, rc.top, rc.right, rc.bottom}, 0xFFFFFFFF);
  const int x = rc.left + 10, axisY = rc.bottom - 30;
  dc.FillRect(vexgfx::Rect{x, rc.top + 10, x + 1, axisY + 1}, kAxisColour);
  FillChartTriangle(dc, {{x, rc.top + 10}, {x - 3, rc.top + 14}, {x + 3, rc.top + 14}});
  const int endX = rc.right - 10;
  dc.FillRect(vexgfx::Rect{x, axisY, endX + 1, axisY + 1}, kAxisColour);
  FillChartTriangle(dc, {{endX, axisY}, {endX - 4, axisY - 3}, {endX - 4, axisY + 3}});
}

void DrawSlotLabel(vexgfx::DrawContext& dc, const RECT& rc, int gap, int slot, const std::string& text,
                   const vexgfx::Font& font) {
  // The 10 is the vertical axis' distance from the chart's left edge, so slot offsets count from
  // the axis.
  const int left = rc.left + 10 + SlotStart(gap, slot);
  vexgfx::Rect box{left, rc.bottom - 24, left + 30, rc.bottom - 12};
  dc.DrawText(text, box, kChartLeftText, font, kLabelColour);
}

void DrawSlotLabels(vexgfx::DrawContext& dc, const RECT& rc, int gap, const std::vector<std::string>& texts,
                    const vexgfx::Font& font) {
  int widest = 0;
  for (const std::string& text : texts) {
    const vexgfx::Rect extent =
        vexgfx::MeasureText(text, vexgfx::Rect{0, 0, 1000, 100}, kChartLeftText | vexgfx::DT_CALCRECT, font);
    widest = std::max(widest, extent.right - extent.left);
  }
  const int slots = static_cast<int>(texts.size());
  const int step = SlotLabelStep(gap, slots, widest);
  for (int i = 0; i < slots; i += step) DrawSlotLabel(dc, rc, gap, i, texts[size_t(i)], font);
}

void DrawLegend(vexgfx::DrawContext& dc, const RECT& rc, const vexgfx::Font& font) {
  const int left = rc.right - 160;
  dc.FillRect(vexgfx::Rect{left, rc.top, left + 16, rc.top + 12}, kBarColour);
  vexgfx::Rect caption{left + 16 + 5, rc.top, left + 16 + 5 + 40, rc.top + 12};
  dc.DrawText(ChartText("STRING_CHART_OVERLAY_COUNT"), caption, kChartLeftText, font, kLabelColour);
}

void DrawChartNotice(vexgfx::DrawContext& dc, const RECT& rc, const std::string& text, const vexgfx::Font& font) {
  vexgfx::Rect middle{rc.left, rc.top, rc.right, rc.bottom - 20};
  dc.DrawText(text, middle, kChartCentreText, font, kLabelColour);
}

void DrawBars(vexgfx::DrawContext& dc, const RECT& rc, const std::vector<ChartBar>& bars, int largest, int textPad,
              const vexgfx::Font& font) {
  // Copied to (left + 11, top + 19), the layer starts right of the vertical axis and ends above
  // the horizontal one, so its white ground wipes out neither line.
  const int width = rc.right - rc.left - 30, height = rc.bottom - rc.top - 50;
  if (largest <= 0) {
    // An empty chart says so rather than look unloaded.
    DrawChartNotice(dc, rc, ChartText("STRING_CHART_NO_DATA"), font);
    return;
  }
  if (width <= 0 || height <= 0) return;
  vexgfx::Surface layer(width, height);
  if (!layer.IsValid()) return;
  vexgfx::DrawContext layerDc(layer);
  layerDc.FillRect(vexgfx::Rect{0, 0, width, height}, 0xFFFFFFFF);
  // The 20 pixels kept free hold the value over the tallest bar: its top is at 20, its text box
  // from 3 to 15.
  const int plot = height - 20;
  for (const ChartBar& bar : bars) {
    if (bar.value <= 0) continue;
    // The product is taken in 64 bits so that a large value cannot overflow. For a value of 30, a
    // largest of 40 and a layer 250 high: 30 x 230 / 40 = 172, so the top is at 78. `largest` must
    // be no less than any bar's value, or the bar rises past the plot.
    const int top = height - static_cast<int>(int64_t(bar.value) * plot / largest);
    layerDc.FillRect(vexgfx::Rect{bar.x, top, bar.x + kBarWidth, height}, kBarColour);
    vexgfx::Rect text{bar.x - textPad, top - 5 - 12, bar.x + kBarWidth + textPad, top - 5};
    layerDc.DrawText(std::to_string(bar.value), text, kChartCentreText, font, kLabelColour);
  }
  dc.BitBlt(vexgfx::Point{rc.left + 11, rc.top + 19}, width, height, layer, vexgfx::Point{0, 0},
            vexgfx::BlitOp::Copy);
}

}  // namespace cashchart
