#pragma once
// The ring of the seven cashier-exception types on the cash-protect page
// ("CashpRingMap" in layouts): each type's share as an arc with a one-degree
// gap, the hovered type wider with its count and name in the centre, and
// "CashpRingSelect" (wParam = type) on a press over an arc. Hover is found
// by the colour under the cursor. It keeps its own copy of the statistics.
#include <apigate/cash_records.h>
#include <vexor/directui/container.h>
#include <vexor/gfx/surface.h>

#include <memory>
#include <optional>
#include <string>

class CCashpRingMapUI : public DirectUICore::CContainerUI {
 public:
  static constexpr int kTypeCount = 7;

  LPCWSTR GetClass() const override { return L"CashpRingMapUI"; }
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  void DoEvent(DirectUICore::TEventUI& event) override;

  // Null clears the chart.
  void SetData(const SdkCashOverviewInfo* record);
  int HoveredType() const { return hovered_; }

  // The type whose colour this is (alpha ignored), 0 for none.
  static int TypeOfColour(vexgfx::Argb colour);
  static vexgfx::Argb ColourOfType(int type);
  // A share text such as "12.5" in whole degrees.
  static int SweepOfShare(const char* share, size_t size);

 private:
  // The ring drawn into the layer when it has none; false without data or
  // room.
  bool DrawLayer();
  void PaintRing(vexgfx::DrawContext& dc);
  void PaintCentre(vexgfx::DrawContext& dc);
  int TypeAt(POINT p);

  std::optional<SdkCashOverviewInfo> record_;
  int hovered_ = 0;
  std::unique_ptr<vexgfx::Surface> layer_;
};

// The first `limit` characters of a UTF-8 text.
std::string CutUtf8Chars(const std::string& text, size_t limit);
