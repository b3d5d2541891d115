/*
 * Shows the progress and outcome of one update run in a single window built from an in-memory
 * layout. Init fills in the texts and starts the worker thread, which reports back through posted
 * WM_UPDATE_* messages, so the controls are touched on the window's thread alone. A total sets the
 * bar's range, progress counts move it, and a done or failed message ends the run by changing the
 * texts and buttons. Closing goes through OnClose, which stops the worker before the window is
 * asked to close; the destructor then ends the message loop.
 */
#include "patchrun_dlg.h"

#include <vexor/directui/progress.h>

#include <algorithm>

#include "patchrun_app.h"

namespace {

// The name attributes are what FindControl and the event table look up. The helpers below pass
// over a control they do not find, so a name changed only here makes its text or button silently
// stop working. Both pages start invisible; Init shows the first.
const wchar_t kPatchrunLayout[] = LR"(<Window size="600,400" caption="0,0,0,45">
  <Font id="0" name="微软雅黑" size="14" default="true"/>
  <Font id="1" name="微软雅黑" size="16"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout height="45" bkcolor="#FFEBECF1" inset="20,0,16,0">
      <Label name="CheckUpdate" textcolor="#FF525252" font="1"/>
      <Button name="BtnClose" width="16" padding="0,14,0,15" tooltip="关闭" text="×" textcolor="#FF525252"/>
    </HorizontalLayout>
    <Control height="5"/>
    <VerticalLayout name="Installing" visible="false" inset="50,0,50,0">
      <Control/>
      <Progress name="PrgInstalling" height="2" bkcolor="#FFD9D9D9" forecolor="#FF2D8CF0"/>
      <Label name="LbInstallingNote" textcolor="#FF525252" padding="0,10,0,0" height="56" align="center" valign="top" multiline="true"/>
      <Control/>
    </VerticalLayout>
    <VerticalLayout name="InstallFin" visible="false">
      <Label name="LbInstallFinNote" textcolor="#FF525252" align="center"/>
    </VerticalLayout>
    <HorizontalLayout height="60" childpadding="20" inset="0,0,30,0">
      <Control/>
      <Button name="BtnRetry" width="88" height="30" tooltip="重  试" bkcolor="#FF2D8CF0" textcolor="#FFFFFFFF"/>
      <Button name="BtnComplete" width="88" height="30" tooltip="完  成" bkcolor="#FFB4B4B4" textcolor="#FFFFFFFF"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// The note under the bar is three lines high, its text from the top: the
// failure of a client that cannot start takes three lines in English.
const wchar_t* PatchrunUpdatingText() { return PatchrunText(L"更新进行中，请稍候...", L"Updating.please be patient…"); }
const wchar_t* PatchrunCancelText() { return PatchrunText(L"取  消", L"Cancel"); }

}  // namespace

// BtnClose and BtnComplete share OnClose: the second button reads Cancel, Finish or Close
// depending on the state, but its action stays the same.
UI_BEGIN_EVENT_TABLE(CPatchrunDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnClose)
UI_ON_NOTIFY(L"click", L"BtnRetry", OnRetry)
UI_ON_NOTIFY(L"click", L"BtnComplete", OnClose)
UI_ON_MESSAGE(WM_UPDATE_FAILED, OnUpdateFailed)
UI_ON_MESSAGE(WM_UPDATE_TOTAL, OnUpdateTotal)
UI_ON_MESSAGE(WM_UPDATE_PROGRESS, OnUpdateProgress)
UI_ON_MESSAGE(WM_UPDATE_DONE, OnUpdateDone)
UI_END_EVENT_TABLE()

const wchar_t* PatchrunTitle() { return PatchrunText(L"检查更新", L"Check updata"); }

CPatchrunDlg::CPatchrunDlg() : CAppWindow(kPatchrunLayout, 255, true) {}

// The message loop ends with the window; the run is joined first.
CPatchrunDlg::~CPatchrunDlg() {
  // After OnClose this is a second Stop, which finds no thread left to join.
  worker_.Stop();
  PostQuitMessage(0);
}

LRESULT CPatchrunDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The low four bits of a WM_SYSCOMMAND wParam belong to the system, hence the mask. Swallowing
  // SC_CLOSE keeps the system's close command from ending the window in mid-update; the WM_CLOSE
  // that OnClose posts does not pass this test.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) return 0;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CPatchrunDlg::SetText(const wchar_t* name, const std::wstring& text) {
  if (auto* control = FindControl(name)) control->SetText(text);
}

void CPatchrunDlg::Show(const wchar_t* name, bool visible) {
  if (auto* control = FindControl(name)) control->SetVisible(visible);
}

void CPatchrunDlg::SetProgress(int value) {
  auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(FindControl(L"PrgInstalling"));
  if (!bar) return;
  // With a maximum of 40, a value of 45 is shown as 40.
  bar->SetValue(std::clamp(value, bar->GetMinValue(), bar->GetMaxValue()));
}

void CPatchrunDlg::StartWorker() {
  CPatchrunApp* app = CPatchrunApp::GetInstance();
  // The worker posts to this handle, so the window must exist by now. Start joins the previous run
  // before it begins another, which is what lets OnRetry come through here again.
  worker_.Start(app->GetUpdateDir(), app->GetInstallDir(), GetHWND());
}

void CPatchrunDlg::Init() {
  SetText(L"CheckUpdate", PatchrunTitle());
  SetText(L"LbInstallFinNote", PatchrunText(L"更新完成，已更新到最新版本！",
                                            L"Completed to updata.your Brightrune is the latest version!"));
  if (auto* close = FindControl(L"BtnClose")) close->SetToolTip(PatchrunText(L"关  闭", L"Close"));
  SetText(L"BtnRetry", PatchrunText(L"重  试", L"Retry"));
  Show(L"BtnRetry", false);
  SetText(L"BtnComplete", PatchrunCancelText());
  SetProgress(0);
  SetText(L"LbInstallingNote", PatchrunUpdatingText());
  // The run may post before the lines below are done, but its messages wait in the queue until
  // this thread returns to the message loop, so they cannot be overwritten by the initial state
  // set here.
  StartWorker();
  Show(L"BtnClose", false);
  if (auto* complete = FindControl(L"BtnComplete")) complete->SetEnabled(false);
  Show(L"Installing", true);
  Show(L"InstallFin", false);
}

LRESULT CPatchrunDlg::OnUpdateTotal(WPARAM wParam, LPARAM, bool& handled) {
  if (auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(FindControl(L"PrgInstalling"))) {
    // The progress messages carry a running count of files, not a percentage, so the bar's maximum
    // has to be the file total: with 40 files, the 40th message fills it.
    bar->SetMaxValue(static_cast<int>(wParam));
  }
  handled = true;
  return 0;
}

LRESULT CPatchrunDlg::OnUpdateProgress(WPARAM wParam, LPARAM, bool& handled) {
  SetProgress(static_cast<int>(wParam));
  handled = true;
  return 0;
}

// Files are replaced by rename, so a restart is never needed: every
// successful run ends on the finished page.
LRESULT CPatchrunDlg::OnUpdateDone(WPARAM, LPARAM, bool& handled) {
  ShowFinished();
  handled = true;
  return 0;
}

void CPatchrunDlg::ShowFinished() {
  Show(L"Installing", false);
  Show(L"InstallFin", true);
  if (auto* complete = FindControl(L"BtnComplete")) complete->SetEnabled(true);
  SetText(L"BtnComplete", PatchrunText(L"完  成", L"Finish"));
  Show(L"BtnClose", true);
  Show(L"BtnComplete", true);
}

// The Installing page stays up after a failure, because its note is where the reason is written.
// Only the failure to end the client offers Retry; the other codes leave Close as the way out.
LRESULT CPatchrunDlg::OnUpdateFailed(WPARAM wParam, LPARAM, bool& handled) {
  Show(L"BtnClose", true);
  if (auto* complete = FindControl(L"BtnComplete")) complete->SetEnabled(true);
  SetText(L"BtnComplete", PatchrunText(L"关  闭", L"Close"));
  SetProgress(0);
  std::wstring text;
  if (wParam == kUpdateClientsRunning) {
    text = PatchrunText(L"下述进程关闭失败，请手动结束下述进程后，点击重试\n",
                        L"Failed to close the following processes.please close these processes and then retry\n") +
           worker_.FailureList();
    Show(L"BtnRetry", true);
  } else if (wParam == kUpdateNoFiles) {
    text = PatchrunText(L"没有更新文件，无法进行更新操作！", L"You couldn't updata without updata files.");
  } else if (wParam == kUpdateClientCannotStart) {
    text = PatchrunText(
        L"更新后的客户端无法在本机启动，已恢复为更新前的版本。请到门户网站上下载最新的安装程序，手动安装！",
        L"The updated client cannot start on this computer, so the version from before the update is "
        L"kept. Please download the latest setup from the portal website and install it by hand!");
  } else {
    // A refused update and a failed file replacement both end here; the log has the particulars.
    text = PatchrunText(L"更新过程中出现问题，请到门户网站上下载最新的安装程序，手动安装！",
                        L"There are problems during the update.please download the latest setup from portal website "
                        L"and then install by hand!");
  }
  SetText(L"LbInstallingNote", text);
  handled = true;
  return 0;
}

void CPatchrunDlg::OnRetry(DirectUICore::TNotifyUI&) {
  Show(L"BtnRetry", false);
  SetProgress(0);
  SetText(L"LbInstallingNote", PatchrunUpdatingText());
  StartWorker();
  Show(L"BtnClose", false);
  SetText(L"BtnComplete", PatchrunCancelText());
  if (auto* complete = FindControl(L"BtnComplete")) complete->SetEnabled(false);
}

void CPatchrunDlg::OnClose(DirectUICore::TNotifyUI&) {
  // Stop waits for the worker to finish its current step and any rollback, so the window is hidden
  // first rather than left standing unresponsive.
  if (IsWindow(GetHWND())) ::ShowWindow(GetHWND(), SW_HIDE);
  worker_.Stop();
  // Posted, not sent, so that this click handler returns before the window is closed and deletes
  // itself.
  PostMessage(WM_CLOSE, 1);
}

CPatchrunDlg* OpenPatchrunDlg() {
  auto* dialog = new CPatchrunDlg();
  if (!dialog->Create(nullptr, PatchrunTitle(), WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_WINDOWEDGE)) {
    delete dialog;
    return nullptr;
  }
  // Centred while still hidden, so the window does not jump on screen.
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  return dialog;
}
