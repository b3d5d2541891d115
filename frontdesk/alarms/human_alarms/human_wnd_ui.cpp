/*
 * Checks the record lists arriving for the alarm's device and posts at most one play request, once
 * a list covers the alarm time. A list first updates the state on the linked scale, then the
 * scale's alarm time is looked up in the segments; without linkedScale a list is dropped and not
 * counted. awaited_ goes 2, 1, 0 with the answers and straight to 0 on a request. Separately,
 * mouse movement shows and hides the real-time button.
 */
#include "alarms/human_alarms/human_wnd_ui.h"

#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include "alarms/human_alarms/human_scale_ui.h"
#include "playback/scale_marks.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"

CHumanWndUI::CHumanWndUI() { SetSkinXml(L"Human_Alarm/VIDEO_WND_HUMAN.xml"); }

void CHumanWndUI::InitWindow() {
  CReplayWndImp::InitWindow();
  picWnd_ = FindWindowControl(L"picWnd");
  if (picWnd_) picWnd_->SetVisible(false);
}

std::string CHumanWndUI::GetScaleDeviceSn() const { return linkedScale ? linkedScale->GetDeviceSn() : std::string(); }

LRESULT CHumanWndUI::OnLButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT CHumanWndUI::OnLButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

bool CHumanWndUI::RealTimeButtonShown() const { return picWnd_ && picWnd_->IsVisible(); }

bool CHumanWndUI::AlarmInCloudRecord() const {
  RecordSegmentInfo info;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!linkedScale || !player || !player->GetRecordSegments(linkedScale->GetDeviceSn(), &info)) return false;
  // -1 stands in for the device state, so the scale's own device state plays no part in this
  // answer.
  return playback::RecordEndAt(info, playback::kRecordListsCloud, -1, linkedScale->GetCloudState(),
                               linkedScale->AlarmTime()) == 0;
}

void CHumanWndUI::RequestPlayback() {
  awaited_ = 0;
  AppContext* context = GetAppContext();
  // Posted, not sent, so the dialog reacts after the current list has been dealt with.
  if (context && context->hHumanAlarmDetailDlg) PostMessageW(context->hHumanAlarmDetailDlg, WM_UI_PLAY_REQUEST, 0, 0);
}

void CHumanWndUI::OnRecordList(WPARAM found, int kind) {
  if (!linkedScale) return;
  const int state = found ? 1 : -2;
  if (kind == 2) {
    // The state is set before the check because AlarmInCloudRecord reads it back from the scale.
    linkedScale->SetCloudState(state);
    if (awaited_ > 0 && !linkedScale->GetDeviceSn().empty() && linkedScale->GetCloudState() > 0 &&
        AlarmInCloudRecord())
      RequestPlayback();
  } else if (kind == 3) {
    linkedScale->SetDeviceState(state);
    if (awaited_ > 0 && linkedScale->FindRecordEnd(playback::kRecordListsDevice) == 0) RequestPlayback();
  }
  awaited_ = awaited_ > 1 ? 1 : 0;
  linkedScale->Invalidate();
}

LRESULT CHumanWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  switch (msg) {
    case WM_UI_CLOUD_RECORD_LIST: OnCloudRecordListMsg(msg, wParam, lParam, handled); break;
    case WM_UI_RECORD_LIST: OnRecordListMsg(msg, wParam, lParam, handled); break;
    case WM_MOUSEMOVE:
      tracking_ = true;
      if (PlayRecord().emState == em_Playback && picWnd_) picWnd_->SetVisible(true);
      break;
    case WM_MOUSELEAVE: {
      POINT cursor{};
      GetCursorPos(&cursor);
      RECT rc{};
      GetWindowRect(GetHWND(), &rc);
      // A leave message also comes when the pointer moves onto a child window, so the button is
      // hidden only if the cursor is really outside the window's rectangle.
      const bool inside = cursor.x >= rc.left && cursor.x < rc.right && cursor.y >= rc.top && cursor.y < rc.bottom;
      if (!inside && picWnd_) picWnd_->SetVisible(false);
      tracking_ = false;
      break;
    }
    default: break;
  }
  if (handled) return 0;
  return CReplayWndImp::HandleMessage(msg, wParam, lParam);
}

bool CHumanWndUI::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"click" && msg.sender && msg.sender->GetName() == L"btnRtVideo") {
    if (GetManager()) GetManager()->SendNotify(this, L"rtVideo");
    return true;
  }
  return CReplayWndImp::Notify(msg);
}
