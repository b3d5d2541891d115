/*
 * Draws the scan counts as bars from data the page hands over. SetHourData and SetDayData each
 * store a copy, choose the hourly or daily view and ask for a repaint; DoPaint then draws the axes
 * and either the failure notice or the labels and bars of the chosen view. In the daily view
 * DaySlotCount decides whether slots are days, months or years, and both the label and the bar
 * drawing ask it. DrawDayBars repeats its case split, so the two must be changed together.
 */
#include "cash/scan_code/scan_report_ui.h"

#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "cash/overlay/report_chart_frame.h"

namespace {

constexpr int kScanHourSlots = 24;
constexpr int kScanHourTextPad = 5;
constexpr int kScanDayTextPad = 8;

int ScanMonthSum(const ReportMonthSeries& month) {
  int sum = 0;
  for (const ReportDayValue& day : month.days) sum += day.count;
  return sum;
}

int ScanYearSum(const ReportYearSeries& year) {
  int sum = 0;
  for (const ReportMonthSeries& month : year.months) sum += ScanMonthSum(month);
  return sum;
}

}  // namespace

void* CScanReportUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"ScanReport") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// Invalidate runs while rcItem_ still holds the old rectangle, so the area the chart leaves is
// repainted too.
void CScanReportUI::SetPos(RECT rc, bool needInvalidate) {
  Invalidate();
  CContainerUI::SetPos(rc, needInvalidate);
}

// Old daily data may stay in days_; hourly_ keeps it from being drawn. Clearing failed_ matters
// because DoPaint tests it first.
void CScanReportUI::SetHourData(const std::vector<SdkScanHourlyItem>& hours) {
  hours_ = hours;
  hourly_ = true;
  failed_ = false;
  Invalidate();
}

void CScanReportUI::SetDayData(const std::vector<ReportYearSeries>& series) {
  days_ = series;
  hourly_ = false;
  failed_ = false;
  Invalidate();
}

// Leaves the hourly view without data, so the chart paints its 24 hour labels and no bars.
void CScanReportUI::Clear() {
  hourly_ = true;
  failed_ = false;
  hours_.clear();
  days_.clear();
  Invalidate();
}

// Clear has to come first, since it resets failed_.
void CScanReportUI::ShowFailure() {
  Clear();
  failed_ = true;
}

vexgfx::Font CScanReportUI::ChartFont() const { return manager_ ? manager_->GetFont(2) : vexgfx::Font{}; }

// More than one year gives a slot per year, even if each holds a single month; one year with one
// month gives 31, one year with several months gives 12. Without data `labelKey` is left
// untouched, so callers give it a value beforehand.
int CScanReportUI::DaySlotCount(const std::vector<ReportYearSeries>& series, const char** labelKey) {
  if (series.empty()) return 0;
  if (series.size() > 1) {
    *labelKey = "STRING_CHART_YEAR_N";
    return static_cast<int>(series.size());
  }
  if (series.front().months.size() == 1) {
    *labelKey = "STRING_CHART_DAY_N";
    return 31;
  }
  *labelKey = "STRING_CHART_MONTH_N";
  return 12;
}

void CScanReportUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  RECT meet{};
  // Nothing is painted when the dirty area misses the chart; otherwise `meet` becomes the clip.
  if (!IntersectRect(&meet, &paint, &rcItem_)) return;
  CContainerUI::DoPaint(dc, paint);
  // Save and Restore enclose the clip so that it does not carry over to what is painted next with
  // this context.
  dc.Save();
  dc.IntersectClip(vexgfx::Rect{meet.left, meet.top, meet.right, meet.bottom});
  cashchart::DrawAxes(dc, rcItem_);
  if (failed_) {
    // "No data" would tell the user the stores had no scans.
    cashchart::DrawChartNotice(dc, rcItem_, cashchart::ChartText("STRING_ERR_RSP"), ChartFont());
  } else if (hourly_) {
    const int gap = cashchart::SlotGap(rcItem_.right - rcItem_.left, kScanHourSlots);
    DrawHourLabels(dc, gap);
    DrawHourBars(dc, gap);
  } else {
    DrawDayLabels(dc);
    DrawDayBars(dc);
  }
  dc.Restore();
}

void CScanReportUI::DrawHourLabels(vexgfx::DrawContext& dc, int gap) {
  std::vector<std::string> labels;
  // Hours are numbered from 0 to 23, while the labels of the daily view start at 1.
  for (int i = 0; i < kScanHourSlots; ++i) labels.push_back(cashchart::ChartText("STRING_CHART_HOUR_N", i));
  cashchart::DrawSlotLabels(dc, rcItem_, gap, labels, ChartFont());
}

void CScanReportUI::DrawHourBars(vexgfx::DrawContext& dc, int gap) {
  cashchart::DrawLegend(dc, rcItem_, ChartFont());
  int largest = 0;
  for (const SdkScanHourlyItem& item : hours_) largest = std::max(largest, item.count);
  std::vector<cashchart::ChartBar> bars;
  // The item's position chooses the slot, not its hour; past the 24th
  // nothing is drawn.
  const int shown = std::min<int>(static_cast<int>(hours_.size()), kScanHourSlots);
  for (int i = 0; i < shown; ++i) bars.push_back({cashchart::SlotStart(gap, i), hours_[size_t(i)].count});
  cashchart::DrawBars(dc, rcItem_, bars, largest, kScanHourTextPad, ChartFont());
}

void CScanReportUI::DrawDayLabels(vexgfx::DrawContext& dc) {
  const char* labelKey = "";
  const int slots = DaySlotCount(days_, &labelKey);
  const int gap = cashchart::SlotGap(rcItem_.right - rcItem_.left, slots);
  std::vector<std::string> labels;
  for (int i = 1; i <= slots; ++i) labels.push_back(cashchart::ChartText(labelKey, i));
  cashchart::DrawSlotLabels(dc, rcItem_, gap, labels, ChartFont());
}

void CScanReportUI::DrawDayBars(vexgfx::DrawContext& dc) {
  cashchart::DrawLegend(dc, rcItem_, ChartFont());
  const char* labelKey = "";
  const int slots = DaySlotCount(days_, &labelKey);
  // Without data this must return here: the branches below read days_.front(), which needs at
  // least one year.
  if (slots == 0) {
    cashchart::DrawBars(dc, rcItem_, {}, 0, kScanDayTextPad, ChartFont());
    return;
  }
  // The lambda puts n gaps and n - 1 bars before slot n: with a gap of 10, day 3 starts at 30 plus
  // two bar widths.
  const int gap = cashchart::SlotGap(rcItem_.right - rcItem_.left, slots);
  // A slot follows the day or month number (from 1); numbers outside the
  // calendar are not drawn.
  auto numbered = [gap](int number) { return number * gap + cashchart::kBarWidth * (number - 1); };
  std::vector<cashchart::ChartBar> bars;
  int largest = 0;
  if (days_.size() > 1) {
    // Years take their slots by position in the list, since a year number cannot serve as a slot
    // number. At most 31 are drawn.
    for (size_t i = 0; i < days_.size() && i <= 30; ++i) {
      const int sum = ScanYearSum(days_[i]);
      largest = std::max(largest, sum);
      bars.push_back({cashchart::SlotStart(gap, static_cast<int>(i)), sum});
    }
  } else if (days_.front().months.size() == 1) {
    // One month only: each point is a bar with its own count, and no summing is needed.
    const std::vector<ReportDayValue>& points = days_.front().months.front().days;
    for (size_t i = 0; i < points.size(); ++i) {
      largest = std::max(largest, points[i].count);
      if (i <= 30 && points[i].day >= 1 && points[i].day <= 31) bars.push_back({numbered(points[i].day), points[i].count});
    }
  } else {
    // One year with several months: a bar is the sum of its month's days, so days of 4 and 6 scans
    // give 10. A month with no data leaves its slot empty.
    const std::vector<ReportMonthSeries>& months = days_.front().months;
    for (size_t i = 0; i < months.size(); ++i) {
      const int sum = ScanMonthSum(months[i]);
      largest = std::max(largest, sum);
      if (i <= 11 && months[i].month >= 1 && months[i].month <= 12) bars.push_back({numbered(months[i].month), sum});
    }
  }
  cashchart::DrawBars(dc, rcItem_, bars, largest, kScanDayTextPad, ChartFont());
}
