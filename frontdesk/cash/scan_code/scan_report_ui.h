#pragma once
// The bar chart of the scan-code overlay page ("ScanReport" in layouts): the
// overlay counts per hour of one day, or per day, month or year of a longer
// period. Passive: the page gives it data (copied) and it repaints.
#include <apigate/scan_code_api.h>
#include <vexor/directui/container.h>

#include <string>
#include <vector>

struct ReportDayValue {
  int32_t day = 0;  // of the month, from 1
  int32_t count = 0;
};
struct ReportMonthSeries {
  int32_t month = 0;  // 1 to 12
  std::vector<ReportDayValue> days;
};
struct ReportYearSeries {
  int32_t year = 0;
  std::vector<ReportMonthSeries> months;
};

class CScanReportUI : public DirectUICore::CContainerUI {
 public:
  LPCWSTR GetClass() const override { return L"ScanReportUI"; }
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

  void SetHourData(const std::vector<SdkScanHourlyItem>& hours);
  void SetDayData(const std::vector<ReportYearSeries>& series);
  void Clear();
  // The statistics could not be had: the chart says so, with no data.
  void ShowFailure();
  bool HourlyView() const { return hourly_; }

  // The slots of the daily data: 31 days of one month, 12 months of one
  // year or one per year; 0 without data. `labelKey` is the language key
  // of the slots' labels ("%d" the slot's number from 1).
  static int DaySlotCount(const std::vector<ReportYearSeries>& series, const char** labelKey);

 private:
  void DrawHourLabels(vexgfx::DrawContext& dc, int gap);
  void DrawHourBars(vexgfx::DrawContext& dc, int gap);
  void DrawDayLabels(vexgfx::DrawContext& dc);
  void DrawDayBars(vexgfx::DrawContext& dc);
  vexgfx::Font ChartFont() const;

  bool hourly_ = true;
  bool failed_ = false;
  std::vector<SdkScanHourlyItem> hours_;
  std::vector<ReportYearSeries> days_;
};
