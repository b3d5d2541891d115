#pragma once
// What the two hourly/daily bar charts of the cash and scan-code pages
// share: the arrowed axis frame, the slot geometry along the time axis, the
// legend and the bars with their values, drawn into one off-screen layer.
#include <vexor/gfx/color.h>
#include <vexor/gfx/font.h>
#include <vexor/win32/windows.h>

#include <string>
#include <vector>

namespace vexgfx {
class DrawContext;
}

namespace cashchart {

inline constexpr int kBarWidth = 16;
inline constexpr vexgfx::Argb kBarColour = 0xFF2EC8CA;
inline constexpr vexgfx::Argb kAxisColour = 0xFFE4E4E4;
inline constexpr vexgfx::Argb kLabelColour = 0xFF525252;

// The gap between slots for `slots` slots across a chart `width` wide
// (negative when they do not fit); 0 for no slots.
int SlotGap(int width, int slots);
// Offset of slot i (from 0) from the chart's origin.
inline int SlotStart(int gap, int i) { return (i + 1) * gap + i * kBarWidth; }

// The chart's texts in the current language (UTF-8), the second with its
// one "%d" filled in.
std::string ChartText(const char* key);
std::string ChartText(const char* key, int value);
// A white chart with the vertical and horizontal axes and their arrows.
void DrawAxes(vexgfx::DrawContext& dc, const RECT& rc);
// The time-axis label of slot i.
void DrawSlotLabel(vexgfx::DrawContext& dc, const RECT& rc, int gap, int slot, const std::string& text,
                   const vexgfx::Font& font);
// One label a slot (texts[i] for slot i) while each clears the next
// slot's; labels too wide for their slots are thinned out instead of
// running together: every second, third ... slot from the first, the
// fewest that keep a space between two labels.
void DrawSlotLabels(vexgfx::DrawContext& dc, const RECT& rc, int gap, const std::vector<std::string>& texts,
                    const vexgfx::Font& font);
// The bar-colour box and "num" (English) or its Chinese caption.
void DrawLegend(vexgfx::DrawContext& dc, const RECT& rc, const vexgfx::Font& font);

struct ChartBar {
  int x = 0;  // from the layer's left
  int value = 0;
};
// `text` in the middle of the chart, where its bars would be.
void DrawChartNotice(vexgfx::DrawContext& dc, const RECT& rc, const std::string& text, const vexgfx::Font& font);
// Bars of value x plot / largest, each with its value centred above it in a
// box `textPad` wider on each side, into a layer copied to (left + 11,
// top + 19); "no data" in the middle of the chart for a largest value of 0,
// nothing for a layer without room.
void DrawBars(vexgfx::DrawContext& dc, const RECT& rc, const std::vector<ChartBar>& bars, int largest, int textPad,
              const vexgfx::Font& font);

}  // namespace cashchart
