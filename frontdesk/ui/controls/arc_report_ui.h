#pragma once
// A share drawn as a ring ("ArcReport" in layouts): blue over the share
// counter-clockwise from the right, grey over the rest, the percentage above
// the centre and a fixed caption below it.
#include <vexor/directui/container.h>

#include <string>

class CArcReportUI : public DirectUICore::CContainerUI {
 public:
  LPCWSTR GetClass() const override { return L"ArcReportUI"; }
  void* GetInterface(LPCWSTR name) override;
  // 0 to 1.
  void SetValue(float value);
  float value() const { return value_; }
  // The percentage shown for a share: its hundredfold cut to an integer.
  static std::string PercentText(float value);
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

 private:
  void PaintRing(vexgfx::DrawContext& dc);
  void PaintCaptions(vexgfx::DrawContext& dc, int32_t centreX, int32_t centreY);

  float value_ = 0;
};
