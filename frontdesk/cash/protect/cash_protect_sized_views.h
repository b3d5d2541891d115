#pragma once
// The two views of the loss-prevention page that follow their own size:
// the exception tiles take as many columns as fit, and the cashier view
// closes its column chooser when it is laid out anew (the chooser is placed
// for the old size). The page hands them what to do; the toolkit only
// tells a control its new rectangle.
#include <vexor/directui/container.h>

#include <functional>

class CCashpTilesUI : public DirectUICore::CTileLayoutUI {
 public:
  static constexpr int kTileWidth = 310;
  static constexpr int kTileGap = 15;
  // The columns for an inner width: (width + 15) / 310, at least one.
  static int ColumnsFor(int width);
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetSizeFollowing(std::function<bool()> active) { active_ = std::move(active); }

 private:
  std::function<bool()> active_;
};

class CCashpHouseViewUI : public DirectUICore::CVerticalLayoutUI {
 public:
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetOnResize(std::function<void()> onResize) { onResize_ = std::move(onResize); }

 private:
  std::function<void()> onResize_;
  RECT last_{};
};
