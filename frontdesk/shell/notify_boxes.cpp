/*
 * Builds the client's pop-up boxes and hands them out as a table of functions, so that callers
 * need not know the dialog classes. A non-modal notify box goes through the same steps: fall back
 * to the main window as parent, close the box remembered in the AppContext slot, create the new
 * one and remember its handle. The slot is what keeps one box of a kind on screen. Push messages
 * are sorted by type first, and just some of them open a prompt here.
 */
#include "shell/area_services.h"

#include <vexor/directui/control.h>
#include <sys/stat.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "playback/downloads/saved_file_dlg.h"
#include "recognition/faces/black_tip_info.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "shell/main_wnd/singleton_dialogs.h"
#include "ui/disk_full_notice.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "ui/tip_dialogs.h"
#include "video/page/video_idle_box.h"

namespace {

bool FileExists(const std::wstring& path) {
  struct stat info {};
  return stat(vexbase::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Still null when there is no context or no main window yet, so callers may create a box without a
// parent.
HWND MainOr(HWND window) {
  if (window) return window;
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// The member pointer selects which handle to close. WM_CLOSE is sent, not posted, so the old box
// has processed it before its slot is cleared and a new box is built.
void CloseSlot(HWND AppContext::*slot) {
  AppContext* context = GetAppContext();
  if (!context || !(context->*slot)) return;
  SendMessageW(context->*slot, WM_CLOSE, 0, 0);
  context->*slot = nullptr;
}

// Takes over `box`: it is deleted here if its window cannot be created. Otherwise its handle goes
// into hNotifyMsg, where the next CloseSlot finds it.
void ShowBox(CMessageBoxDlg* box, HWND parent, bool showContent) {
  if (showContent) box->ShowContentRow();
  if (!box->Create(parent, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                   WS_EX_TOOLWINDOW)) {
    delete box;
    return;
  }
  box->CenterWindow();
  box->ShowWindow(true);
  if (AppContext* context = GetAppContext()) context->hNotifyMsg = box->GetHWND();
}

CMessageBoxDlg* NewNotifyBox(const std::wstring& text, HWND parent, int type) {
  auto* box = new CMessageBoxDlg(L"MSG_NOTIFY_DLG.xml", true);
  box->SetMsgInfo(MsgBoxParam{text, LangText("STRING_TIP"), parent, type});
  return box;
}

}  // namespace

// The boxes behind base/notify_boxes.h, handed in by NotifyBoxServices.
namespace shellboxes {

void ShowNotifyMsg(const std::wstring& text, HWND parent, int type, int seconds) {
  parent = MainOr(parent);
  CloseSlot(&AppContext::hNotifyMsg);
  CMessageBoxDlg* box = NewNotifyBox(text, parent, type);
  if (seconds > 0) {
    // Types 0 and 99 count down in the label, the others on button 0: type 1 with 5 seconds runs a
    // five-second button countdown. Zero or negative seconds start none.
    if (type != 0 && type != 99) {
      box->countdownButton = 0;
      box->SetButtonCountdown(seconds);
    } else {
      box->SetLabelCountdown(seconds);
    }
  }
  ShowBox(box, parent, false);
}

void ShowNotifyMsgWithDetail(const NotifyWithDetail& detail) {
  HWND parent = MainOr(detail.parent);
  CloseSlot(&AppContext::hNotifyMsg);
  CMessageBoxDlg* box = NewNotifyBox(detail.text, parent, 0);
  box->centerText = detail.buttonText;
  ShowBox(box, parent, false);
}

void ShowNotifyMsgEx(const std::wstring& text, HWND parent) {
  parent = MainOr(parent);
  CloseSlot(&AppContext::hNotifyMsg);
  ShowBox(NewNotifyBox(text, parent, 0), parent, true);
}

// The box lives on the stack and uses no slot, so an open notify box stays. A result of 2 also
// stands for a window that could not be created.
int ShowModalNotifyMsg(HWND owner, const std::wstring& title, const std::wstring& text, int type) {
  owner = MainOr(owner);
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{text, title, owner, type});
  if (!box.Create(owner, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW)) return 2;
  box.CenterWindow();
  return static_cast<int>(box.ShowModal());
}

// Has a slot of its own, so it neither closes a notify box nor is closed by one.
void ShowMsgBox(const std::wstring& text, int type, HWND parent, int flag) {
  parent = MainOr(parent);
  CloseSlot(&AppContext::hMsgBox);
  auto* box = new CMSGBoxDlg(L"MSG_BOX_DLG.xml");
  box->SetMsgInfo(text, LangText("STRING_TIP"), type, parent);
  box->SetAutoClose(flag != 0);
  if (!box->Create(parent, LangText("STRING_TIP").c_str(), WS_POPUP, WS_EX_LAYERED)) {
    delete box;
    return;
  }
  box->CenterWindow();
  box->ShowWindow(true);
  if (AppContext* context = GetAppContext()) context->hMsgBox = box->GetHWND();
}

void ShowRecordSusDlg(int kind, const std::wstring& path) {
  CloseSlot(&AppContext::hRecordSusDlg);
  // Kind 0 alone needs the file on disk. The global ShowNotifyMsg is named with :: because the one
  // in this namespace hides it and takes four arguments without defaults.
  if (kind == 0 && !FileExists(path)) {
    ::ShowNotifyMsg(RecordingFailureText(path));
    return;
  }
  OpenRecordSusDlg(kind, path);
}

// A face arrival asks for the face user's detail; the answer opens the
// face dialog over the main window (reply window 0).
void RequestPushedFaceDetail(const PushTipMessage& message) {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  BlackTipInfo key;
  key.store_id = message.storeId;
  vexbase::CopyToField(message.faceUserId, key.user_id, sizeof(key.user_id));
  main->GetFaceUserDetail(&key, 1);
}

// Messages in any state but 2 are ignored entirely. For state 2 the device configuration dialog is
// hidden before the type is looked at, so even type 36, which shows nothing, hides it.
void ShowPushMsgTip(const PushTipMessage& message) {
  if (message.state != 2) return;
  HideDeviceConfigDlg();
  switch (message.type) {
    case 36: case 37: case 42: case 43:
      return;
    case 0: case 1: case 8: case 17: case 20: case 21: case 22: case 47: case 50: case 58:
      return;  // the alarm tip's kinds: the push handler shows CHumanAlarmTipDlg
    case 23:
      return;  // the push handler shows CBlackMsgTipDlg
    case 18:
      RequestPushedFaceDetail(message);
      return;
    // Types not listed above reach the general prompt; a new kind with its own window needs a case
    // here, or it shows both.
    default:
      break;
  }
  auto* prompt = new CMsgPromptDlg();
  // Its own layout draws its title bar: no frame of the desktop's around it.
  if (!prompt->Create(nullptr, LangText("STRING_TIP").c_str(), WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) {
    delete prompt;
    return;
  }
  prompt->ShowMessage(message.text);
}

}  // namespace shellboxes

// Some entries are named differently from their functions: videoIdleBox is ShowMsgBox and
// savedFile is ShowRecordSusDlg.
NotifyBoxes NotifyBoxServices() {
  NotifyBoxes boxes;
  boxes.notify = &shellboxes::ShowNotifyMsg;
  boxes.notifyWithDetail = &shellboxes::ShowNotifyMsgWithDetail;
  boxes.notifyWithContent = &shellboxes::ShowNotifyMsgEx;
  boxes.modalNotify = &shellboxes::ShowModalNotifyMsg;
  boxes.videoIdleBox = &shellboxes::ShowMsgBox;
  boxes.savedFile = &shellboxes::ShowRecordSusDlg;
  boxes.pushTip = &shellboxes::ShowPushMsgTip;
  return boxes;
}
