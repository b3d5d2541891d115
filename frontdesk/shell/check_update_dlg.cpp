/*
 * Runs the update dialog as a small state machine: button clicks and the WM_UI_UPDATE messages
 * move state_ on, and Confirm picks its action by that state. The business layer does the
 * downloading and its progress arrives here as window messages. Start must follow Create, since it
 * works on the controls Init looks up. Closing while a download runs cancels it in OnClose.
 */
#include "shell/check_update_dlg.h"

#include <hublet/hublet.h>
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <cstring>

#include "base/app_context.h"
#include "shell/update_launch.h"
#include "base/wm_ui_ids.h"
#include "ui/file_ops.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// Range of the progress bar until OnChecked brings the real step count.
constexpr int kUpdateInitialSteps = 33;
// The file name follows two 32-bit integers, so it begins at byte 8 of the record.
constexpr size_t kUpdateNameOffset = 2 * sizeof(int32_t);
constexpr size_t kUpdateNameMax = 260;

// Steps 2 to 5 share one text and 6 has its own; a step that matches no case gets the general
// failure text.
std::wstring UpdateFailureText(WPARAM step) {
  if (step >= 2 && step <= 5) return LangText("STRING_UPGRADE_FAIL_DL_CGP");
  if (step == 6) return LangText("STRING_UPGRADE_FAIL_PRO_CGP");
  if (step == kUpdateNotInPlaceStep) return LangText("STRING_UPGRADE_BY_PACKAGE_MANAGER");
  return LangText("STRING_VERSION_UPDATE_FAILED");
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CCheckUpdateDlg, CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnOK", OnOk)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_MESSAGE(WM_UI_UPDATE_CHECKED, OnChecked)
UI_ON_MESSAGE(WM_UI_UPDATE_DOWNLOADING, OnDownloading)
UI_ON_MESSAGE(WM_UI_UPDATE_FAILED, OnFailed)
UI_ON_MESSAGE(WM_UI_UPDATE_DOWNLOADED, OnDownloaded)
UI_END_EVENT_TABLE()

HWND CCheckUpdateDlg::Open(HWND owner, bool forced) {
  auto* dialog = new CCheckUpdateDlg();
  dialog->ownerWnd = owner;
  HWND window = dialog->Create(owner, L"CCheckUpdateDlg", WS_POPUP, 0);
  if (!window) return nullptr;
  // Published so that other windows can find the dialog: BringForward in the application class
  // keeps it above the window it raises.
  if (AppContext* context = GetAppContext()) context->hUpdateDlg = window;
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  dialog->Start(forced);
  return window;
}

void CCheckUpdateDlg::Init() {
  progress_ = dynamic_cast<DirectUICore::CProgressUI*>(FindControl(L"DownloadProgress"));
  tip_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbCheckTip"));
  ok_ = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnOK"));
  cancel_ = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnCancel"));
  if (progress_) progress_->SetMaxValue(kUpdateInitialSteps);
}

// Clears the shared handle only while it still names this window, so the end of an older dialog
// leaves a newer one's handle alone.
void CCheckUpdateDlg::OnFinalMessage(HWND hwnd) {
  AppContext* context = GetAppContext();
  if (context && context->hUpdateDlg == hwnd) context->hUpdateDlg = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

// A forced update goes through the same Confirm as a click on OK; state_ is still kOffered then,
// so the download starts at once.
void CCheckUpdateDlg::Start(bool forced) {
  forced_ = forced;
  if (forced) {
    if (ok_) ok_->SetEnabled(false);
    if (cancel_) cancel_->SetEnabled(false);
    Confirm();
    return;
  }
  if (ok_) ok_->SetEnabled(true);
  if (cancel_) cancel_->SetEnabled(true);
  if (tip_) {
    tip_->SetText(JoinWords({LangText("STRING_CHECK_LAST_VERSION_IF_LOAD"), LangText("STRING_CUR_VERSION_CGP"),
                             Utf8ToCString(GetClientVersion()), LangText("STRING_CUR_VERSION_END")}));
  }
}

void CCheckUpdateDlg::OnOk(DirectUICore::TNotifyUI&) { Confirm(); }

// In kOffered it starts the download and keeps the dialog open; in kDownloaded it launches the
// update program and closes with 1 if that worked. In the other two states it just closes.
void CCheckUpdateDlg::Confirm() {
  if (state_ == kOffered) {
    state_ = kDownloading;
    if (tip_) {
      // With neither flag set the text is left-aligned, so its start stays put while file names
      // change; ShowResult centres it again.
      tip_->SetTextStyle(tip_->GetTextStyle() & ~(vexgfx::DT_CENTER | vexgfx::DT_RIGHT));
      tip_->SetText(LangText("STRING_CHECK_PUSH_VERSION_LOAD"));
    }
    if (progress_) progress_->SetVisible(true);
    if (ok_) ok_->SetVisible(false);
    if (cancel_) cancel_->SetText(LangText("STRING_CANCEL_WITH_SPACE"));
    StartDownload();
    return;
  }
  if (state_ == kDownloaded) {
    AppContext* context = GetAppContext();
    // Before sign-in there is no main window, so the login dialog's handle is passed instead.
    HWND notify = context && context->hMainWnd ? context->hMainWnd : (context ? context->hLoginDlg : nullptr);
    // A start that fails leaves the dialog open with the failure shown.
    if (!LaunchUpdateProgram(notify)) return;
  }
  Close(1);
}

void CCheckUpdateDlg::StartDownload() {
  // Emptied before the download is requested; the other way round could remove files that have
  // just arrived.
  DeleteFolderTree(Utf8ToCString(UpdateFolder().c_str()), false);
  if (HubletLogin* login = GetLoginPtr()) {
    login->LoadUdpateFile();
    login->SetUpdateLoading(1);
  }
}

void CCheckUpdateDlg::OnCancel(DirectUICore::TNotifyUI&) { Close(2); }

LRESULT CCheckUpdateDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (state_ == kDownloading) {
    // Leaving kDownloading first means a repeated close message does not cancel a second time.
    state_ = kFailed;
    if (HubletLogin* login = GetLoginPtr()) login->CancelLoadUdpateFile();
  }
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

LRESULT CCheckUpdateDlg::OnChecked(WPARAM wParam, LPARAM, bool& handled) {
  if (progress_) progress_->SetMaxValue(static_cast<int>(wParam));
  handled = true;
  return 0;
}

// wParam points to a record whose first integer is the step. The name is copied at full width
// whatever its length, so the record must be readable for 8 + 260 = 268 bytes.
LRESULT CCheckUpdateDlg::OnDownloading(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* record = reinterpret_cast<const char*>(wParam);
  if (!record) return 0;
  int32_t step = 0;
  std::memcpy(&step, record, sizeof step);
  // One zeroed byte beyond the copied length ends even a name that fills all 260.
  char name[kUpdateNameMax + 1] = {};
  std::memcpy(name, record + kUpdateNameOffset, kUpdateNameMax);
  if (progress_) progress_->SetValue(step);
  if (tip_) tip_->SetText(UpdateTextWith("STRING_DL_UPDATE_FILE_CGP", Utf8ToCString(name)));
  return 0;
}

void CCheckUpdateDlg::ShowResult(const std::wstring& text) {
  if (tip_) {
    tip_->SetTextStyle((tip_->GetTextStyle() | vexgfx::DT_CENTER) & ~vexgfx::DT_RIGHT);
    tip_->SetText(text);
  }
  if (progress_) progress_->SetVisible(false);
}

LRESULT CCheckUpdateDlg::OnFailed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  state_ = kFailed;
  ShowResult(UpdateFailureText(wParam));
  if (cancel_) {
    cancel_->SetText(LangText("STRING_CLOSE_WITH_SPACE"));
    // A forced start disabled this button; it is needed again to close the dialog after a failure.
    cancel_->SetEnabled(true);
  }
  return 0;
}

LRESULT CCheckUpdateDlg::OnDownloaded(WPARAM, LPARAM, bool& handled) {
  handled = true;
  state_ = kDownloaded;
  ShowResult(LangText("STRING_UPGRADE_FILE_DOWN_IF_UPDATE"));
  if (ok_) ok_->SetVisible(true);
  if (cancel_) cancel_->SetText(LangText("STRING_NO"));
  // Confirm reads state_, so this has to come after the change to kDownloaded; in kDownloading it
  // would close without launching the update.
  if (forced_) Confirm();
  return 0;
}
