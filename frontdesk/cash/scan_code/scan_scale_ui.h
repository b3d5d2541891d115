#pragma once
// The timeline under a scan-code playback cell ("ScanScale" in layouts): the
// playback timeline that also marks, over the recorded stretches, the 20
// seconds around each goods scan being presented. Marks are drawn only
// while the scale is bound to its cell's window.
#include <apigate/scan_code_api.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <vector>

#include "ui/controls/replay_scale_ui.h"

using ScanGoodsList = std::vector<ScanCodeRecord>;

class CScanScaleUI : public playback::CReplayScaleUI {
 public:
  LPCWSTR GetClass() const override { return L"ScanScaleUI"; }
  void* GetInterface(LPCWSTR name) override;
  bool HasRecords() const override;
  void DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                   vexgfx::DrawContext& dc) override;
  bool ReusesLayer() const override { return false; }

  void BindVideoWindow(HWND window) { boundWindow_ = window; }
  HWND BoundVideoWindow() const { return boundWindow_; }
  // Shared with the playback dialog, which may replace its list while the
  // scale still paints the old one.
  void SetGoodsList(std::shared_ptr<const ScanGoodsList> goods);
  // Sets the previous serial only.
  void SetPrevDeviceSn(const std::string& serial);

 private:
  HWND boundWindow_ = nullptr;
  std::shared_ptr<const ScanGoodsList> goods_;
};
