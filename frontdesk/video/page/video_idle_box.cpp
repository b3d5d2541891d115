/*
 * Runs the video-idle box: shows the button row of its type, keeps the owner window disabled while
 * it is open, and turns each button into commands for the play controller and messages to the main
 * window or owner. SetMsgInfo must come before the window is created, because Init reads the text,
 * type and owner from the fields it fills. The button handlers that end the box stop the
 * auto-close timer first. The window's own close message then enables the owner again.
 */
#include "video/page/video_idle_box.h"

#include <vexor/directui/control.h>
#include <vexor/directui/label.h>
#include <vexor/directui/text_fit.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/play_window_probe.h"
#include "video/video_play_controller.h"

using DirectUICore::TNotifyUI;

UI_BEGIN_EVENT_TABLE(CMSGBoxDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnMin", OnMinimise)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"OK", OnOk)
UI_ON_NOTIFY(L"click", L"Cancel", OnCloseClick)
UI_ON_NOTIFY(L"click", L"ContinueView", OnCloseClick)
UI_ON_NOTIFY(L"click", L"CloseVideo", OnCloseVideo)
UI_ON_NOTIFY(L"click", L"RestoreVideo", OnRestoreVideo)
UI_ON_NOTIFY(L"click", L"Close", OnCloseClick)
UI_ON_NOTIFY(L"timer", L"NotifyMsgDlg", OnTimer)
UI_END_EVENT_TABLE()

namespace {

// The box widens up to this for a long text before the text wraps.
constexpr int kIdleBoxMaxClientWidth = 560;

HWND IdleMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

}  // namespace

void CMSGBoxDlg::SetMsgInfo(const std::wstring& text, const std::wstring& title, int type, HWND owner) {
  text_ = text;
  title_ = title;
  type_ = type;
  owner_ = owner;
}

void CMSGBoxDlg::Init() {
  if (owner_) EnableWindow(owner_, FALSE);
  if (auto* title = FindControl(L"title")) title->SetText(title_);
  if (auto* note = FindControl(L"note")) note->SetText(text_);
  const wchar_t* areas[] = {L"ButtonArea", L"Area1", L"Area2"};
  // The type is the index of the one row that stays visible: type 2 shows Area2 and hides
  // ButtonArea and Area1. A value outside 0 to 2 would hide all three.
  for (int i = 0; i < 3; ++i) {
    if (auto* area = FindControl(areas[i])) area->SetVisible(i == type_);
  }
  if (autoClose_) {
    if (auto* root = FindControl(L"NotifyMsgDlg")) pm_.SetTimer(root, kAutoCloseTimer, 90000);
  }
  if (auto* note = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"note"))) {
    note->SetTextStyle(note->GetTextStyle() | 0x4E010);
    // The box takes the room its text needs, so the ellipsis never cuts it.
    DirectUICore::FitWindowToText(*this, pm_, note, kIdleBoxMaxClientWidth);
  }
  if (auto* ok = FindControl(L"OK")) ok->SetFocus();
}

void CMSGBoxDlg::StopTimer() {
  if (auto* root = FindControl(L"NotifyMsgDlg")) pm_.KillTimer(root, kAutoCloseTimer);
}

// Type 0 closes without telling the main window; the other two types report it.
void CMSGBoxDlg::TellMainClosed() {
  if (type_ == 1 || type_ == 2) SendMessageW(IdleMainWindow(), WM_UI_MSGBOX_CLOSED, 0, 0);
}

void CMSGBoxDlg::OnMinimise(TNotifyUI&) { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void CMSGBoxDlg::OnClose(TNotifyUI&) {
  StopTimer();
  TellMainClosed();
  Close(2);
}

void CMSGBoxDlg::OnOk(TNotifyUI&) {
  StopTimer();
  Close(1);
}

void CMSGBoxDlg::OnCloseVideo(TNotifyUI&) {
  VideoPlayController::GetInstance()->PushCommand({kVideoCmdStopAll, nullptr, 0});
  SendMessageW(owner_, WM_UI_MSGBOX_REPLAY, 0, 0);
  StopTimer();
  TellMainClosed();
  Close(2);
}

void CMSGBoxDlg::OnRestoreVideo(TNotifyUI&) {
  // While a play window is still playing the box only shows a notice and stays open, its timer
  // untouched, so the user can click again later.
  if (AnyPlayWindowPlaying()) {
    ShowNotifyMsg(LangText("STRING_CLOSING_VIDEO"), hwnd_);
    return;
  }
  SendMessageW(IdleMainWindow(), WM_UI_MSGBOX_LIVE, 0, 0);
  SendMessageW(IdleMainWindow(), WM_UI_MSGBOX_REPLAY2, 0, 0);
  StopTimer();
  TellMainClosed();
  Close(2);
}

// The unanswered box: the play windows are saved before the stop command is pushed, so the list is
// taken before the videos are told to end. The tip is posted, not sent, so this handler does not
// wait for the owner to deal with it.
void CMSGBoxDlg::OnTimer(TNotifyUI& msg) {
  if (msg.wParam != kAutoCloseTimer) return;
  StopTimer();
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SavePlayWndList();
  VideoPlayController::GetInstance()->PushCommand({kVideoCmdStopAll, nullptr, 0});
  SendMessageW(owner_, WM_UI_MSGBOX_REPLAY, 0, 0);
  Close(2);
  if (owner_) PostMessageW(owner_, WM_UI_IDLE_TIP, 2, 0);
}

// The owner is enabled before the base class closes the box; Windows would otherwise pass the
// activation to another window, since a disabled one cannot take it.
LRESULT CMSGBoxDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (HWND parent = GetParent(hwnd_)) EnableWindow(parent, TRUE);
  if (owner_) EnableWindow(owner_, TRUE);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}
