/*
 * Turns presses and double clicks on an alarm cell into named notifications sent through its paint
 * manager. The cell only reads `expanded` and changes neither flag itself; the receiver decides.
 */
#include "video/alarm_wnd_ui.h"

#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

CAlarmWndUI::CAlarmWndUI() { SetSkinXml(L"Interview_Alarm/VIDEO_ALARM_ITEM.xml"); }

LRESULT CAlarmWndUI::OnLButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (GetManager()) GetManager()->SendNotify(this, L"VideoSelect");
  return 0;
}

void CAlarmWndUI::ExitFullScreen() {
  if (IsDetached()) Reattach();
}

LRESULT CAlarmWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDBLCLK) {
    if (GetManager()) GetManager()->SendNotify(this, expanded ? L"CancelExpandScreen" : L"ExpandScreen");
    return 0;
  }
  return CVideoWndImp::HandleMessage(msg, wParam, lParam);
}

bool CAlarmWndUI::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"click" && msg.sender && msg.sender->GetName() == L"BtnVideoClose") {
    // The player is addressed by the cell's window handle; the close control's parent is hidden
    // even when there is no player.
    if (HubletQzSdk* player = GetQzSdkPtr()) player->StopAlartPlayer(GetHWND());
    if (DirectUICore::CControlUI* closeWnd = FindWindowControl(L"BtnWnd")) closeWnd->SetVisible(false);
    return true;
  }
  return CVideoWndImp::Notify(msg);
}
