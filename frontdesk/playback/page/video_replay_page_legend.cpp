// The legend of the timeline colours, shown by BtnRescaleTip in the bottom
// right corner of the timeline column and hidden when the button loses the
// focus.
#include <vexor/directui/container.h>
#include <vexor/directui/dpi_manager.h>

#include "playback/page/video_replay_page.h"

namespace {

constexpr int kLegendWidth = 99;
constexpr int kLegendHeight = 74;
constexpr int kLegendMargin = 5;

}  // namespace

void CVideoReplayPage::OnRescaleTip(DirectUICore::TNotifyUI&) {
  if (!pScaleTip || !pScaleBody) return;
  PlaceLegend();
  pScaleTip->SetVisible(true);
}

// A floating control is placed relative to its parent's top-left corner.
void CVideoReplayPage::PlaceLegend() {
  const DirectUICore::DpiManager* dpi = DirectUICore::DpiManager::GetInstance();
  const int width = dpi->ScaleInt(kLegendWidth);
  const int height = dpi->ScaleInt(kLegendHeight);
  const RECT body = pScaleBody->GetPos();
  const RECT parent = pScaleTip->GetParent() ? pScaleTip->GetParent()->GetPos() : RECT{};
  const int right = body.right - kLegendMargin - parent.left;
  const int bottom = body.bottom - kLegendMargin - parent.top;
  DirectUICore::CControlUI* legend = pScaleTip;
  legend->SetFloatPos(RECT{right - width, bottom - height, right, bottom});
}
