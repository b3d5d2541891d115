/*
 * Paints the chart afresh from the stored values and the control's rectangle, with no layout kept
 * between paints. Setting values or moving the control only asks for a repaint. Labels and bars
 * take their places from the same slot gap, which keeps them aligned.
 */
#include "cash/overlay/cash_report_ui.h"

#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "cash/overlay/report_chart_frame.h"

namespace {

constexpr int kCashHourSlots = 24;
constexpr int kCashLabelledHours[] = {0, 6, 12, 18, 23};
constexpr int kCashTextPad = 3;

}  // namespace

void* CCashReportUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"CashReport") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CCashReportUI::SetPos(RECT rc, bool needInvalidate) {
  // Called before the base class moves the control, so the area it leaves is repainted too.
  Invalidate();
  CContainerUI::SetPos(rc, needInvalidate);
}

void CCashReportUI::SetHourValues(const std::vector<int32_t>& values) {
  values_ = values;
  Invalidate();
}

void CCashReportUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  CContainerUI::DoPaint(dc, paint);
  dc.Save();
  // Keeps the drawing inside the part to be repainted; Restore at the end lifts the clip.
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  const vexgfx::Font font = manager_ ? manager_->GetFont(2) : vexgfx::Font{};
  cashchart::DrawAxes(dc, rcItem_);
  const int gap = cashchart::SlotGap(rcItem_.right - rcItem_.left, kCashHourSlots);
  for (int hour : kCashLabelledHours)
    cashchart::DrawSlotLabel(dc, rcItem_, gap, hour, cashchart::ChartText("STRING_CHART_HOUR_N", hour), font);
  cashchart::DrawLegend(dc, rcItem_, font);
  // Starts at 0, so an empty or wholly negative list gives a largest value of 0.
  int largest = 0;
  for (int32_t value : values_) largest = std::max(largest, value);
  std::vector<cashchart::ChartBar> bars;
  // Bars stop after 24 slots although the maximum covers the whole list: a 25th value of 40 sets
  // the scale but gets no bar.
  for (size_t i = 0; i < values_.size() && i < size_t(kCashHourSlots); ++i)
    bars.push_back({cashchart::SlotStart(gap, static_cast<int>(i)), values_[i]});
  cashchart::DrawBars(dc, rcItem_, bars, largest, kCashTextPad, font);
  dc.Restore();
}
