/*
 * Gives the car detail dialog a timeline that can tell whether its centre time is recorded, and a
 * video cell that reports record searches to that timeline. The cell reaches it through
 * linkedScale, a plain pointer it does not own; while that is null, answers are dropped.
 */
#include "recognition/plates/car_detail_ui.h"

#include <cwchar>

#include "playback/scale_marks.h"
#include "base/wm_ui_ids.h"

void* CCarScaleUI::GetInterface(LPCWSTR name) {
  if (name && (std::wcscmp(name, L"CarScale") == 0 || std::wcscmp(name, L"ReplayScale") == 0)) return this;
  return CReplayScaleUI::GetInterface(name);
}

int32_t CCarScaleUI::CheckRecordAt() const {
  RecordSegmentInfo info;
  if (!LoadSegments(&info)) return -1;
  return playback::RecordEndAt(info, 1, GetDeviceState(), GetCloudState(), GetCentreTime());
}

CCarWndUI::CCarWndUI() { SetSkinXml(L"Interview_Alarm/VIDEO_ALARM_ITEM.xml"); }

std::string CCarWndUI::GetScaleDeviceSn() const { return linkedScale ? linkedScale->GetDeviceSn() : std::string(); }

void CCarWndUI::OnRecordList(WPARAM found, int kind) {
  if (!linkedScale) return;
  const int state = found ? 1 : -2;
  // Kind 2 is the cloud search and kind 3 the device search; another kind changes neither state.
  if (kind == 2) linkedScale->SetCloudState(state);
  else if (kind == 3) linkedScale->SetDeviceState(state);
  pending_ = pending_ > 1 ? 1 : 0;
  linkedScale->Invalidate();
}

LRESULT CCarWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  if (msg == WM_UI_CLOUD_RECORD_LIST) OnCloudRecordListMsg(msg, wParam, lParam, handled);
  else if (msg == WM_UI_RECORD_LIST) OnRecordListMsg(msg, wParam, lParam, handled);
  // The base class sees a record-list message only if the handler left it unclaimed.
  if (handled) return 0;
  return CReplayWndImp::HandleMessage(msg, wParam, lParam);
}
