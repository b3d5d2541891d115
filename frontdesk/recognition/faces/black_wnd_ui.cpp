/*
 * Turns record-list answers into states of the timeline behind linkedScale, which may be null.
 * Record-list messages marked handled stop here; the rest go on to CReplayWndImp.
 */
#include "recognition/faces/black_wnd_ui.h"

#include "recognition/faces/black_scale_ui.h"
#include "base/wm_ui_ids.h"

CBlackWndUI::CBlackWndUI() { SetSkinXml(L"Interview_Alarm/VIDEO_ALARM_ITEM.xml"); }

std::string CBlackWndUI::GetScaleDeviceSn() const { return linkedScale ? linkedScale->GetDeviceSn() : std::string(); }

void CBlackWndUI::OnRecordList(WPARAM found, int kind) {
  if (!linkedScale) return;
  const int state = found ? 1 : -2;
  // Kind 2 is the cloud's list and kind 3 the device's; another kind changes neither state.
  if (kind == 2) linkedScale->SetCloudState(state);
  else if (kind == 3) linkedScale->SetDeviceState(state);
  linkedScale->Invalidate();
}

LRESULT CBlackWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  if (msg == WM_UI_CLOUD_RECORD_LIST) OnCloudRecordListMsg(msg, wParam, lParam, handled);
  else if (msg == WM_UI_RECORD_LIST) OnRecordListMsg(msg, wParam, lParam, handled);
  if (handled) return 0;
  return CReplayWndImp::HandleMessage(msg, wParam, lParam);
}
