#pragma once
// The per-store exception bars of the cash-protect page ("CashpStoreReport"
// in layouts): one bar per store over its name on a value axis with
// gridlines, horizontal dragging through the store names when the stores do
// not fit, a tip panel with the store's counts by type while hovering a
// bar, and "CashpReportSelect" (wParam = store id) when a bar is clicked.
#include <apigate/cash_records.h>
#include <vexor/directui/container.h>

#include <string>
#include <vector>

class CCashpStoreReportUI : public DirectUICore::CContainerUI {
 public:
  LPCWSTR GetClass() const override { return L"CashpStoreReportUI"; }
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  void DoEvent(DirectUICore::TEventUI& event) override;

  // Copies the business layer's per-store records and keeps the tip panel.
  void Reload(DirectUICore::CControlUI* tipPanel);
  int Scroll() const { return scroll_; }
  int FittingBars() const { return fitting_; }
  const std::vector<SdkCashStoreAnalysisItem>& Records() const { return records_; }

  struct AxisScale {
    int top = 1;    // value at the top line
    int steps = 1;  // gridline steps
  };
  static AxisScale ScaleOf(int largest);
  // The value label of step j (0 at the top).
  static std::string AxisLabel(const AxisScale& scale, int j);

 private:
  void PaintAxis(vexgfx::DrawContext& dc, const AxisScale& scale, int width);
  void PaintBars(vexgfx::DrawContext& dc, const AxisScale& scale, int width);
  int BarAt(POINT p) const;
  void UpdateTip(POINT p);
  // Puts the tip panel at `place`, a rectangle of the window.
  void PlaceTip(RECT place);
  void OnPress(POINT p);
  void OnRelease(POINT p);
  void OnDrag(POINT p);
  std::string StoreName(int32_t storeId) const;

  std::vector<SdkCashStoreAnalysisItem> records_;
  int scroll_ = 0;
  int fitting_ = 0;
  std::vector<RECT> barRects_;  // relative to the control, visible order; empty for a bar of no height
  DirectUICore::CControlUI* tip_ = nullptr;
  bool dragging_ = false;
  POINT lastDrag_{};
};
