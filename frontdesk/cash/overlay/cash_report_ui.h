#pragma once
// The hourly bar chart of the cash-overlay page ("CashReport" in layouts):
// one value per hour of the day, hour labels at 0, 6, 12, 18 and 23, a
// legend and each bar's value. It keeps its own copy of the values, so the
// page may replace its statistics record at any time.
#include <vexor/directui/container.h>

#include <cstdint>
#include <vector>

class CCashReportUI : public DirectUICore::CContainerUI {
 public:
  LPCWSTR GetClass() const override { return L"CashReportUI"; }
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  // Hour 0 first; values past the 24th only widen the scale.
  void SetHourValues(const std::vector<int32_t>& values);
  const std::vector<int32_t>& HourValues() const { return values_; }

 private:
  std::vector<int32_t> values_;
};
