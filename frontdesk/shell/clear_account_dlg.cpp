/*
 * Two small dialogs that turn clicks into a stored choice and a close code for the caller. The
 * account dialog keeps its choice in mode_, while the password tip passes its tick boxes on to the
 * business layer before it closes.
 */
#include "shell/clear_account_dlg.h"

#include <hublet/hublet.h>
#include <vexor/directui/button.h>

#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"

UI_BEGIN_EVENT_TABLE(CClearAccountDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnOk", OnOk)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"RadioClearFromList", OnListOnly)
UI_ON_NOTIFY(L"click", L"RadioClearAccountFile", OnWithFiles)
UI_END_EVENT_TABLE()

void CClearAccountDlg::Init() {
  // Matches the starting mode_ of 0, so the selected radio button and Mode() agree before the
  // first click.
  if (auto* listOnly = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"RadioClearFromList")))
    listOnly->Selected(true, false);
}

UI_BEGIN_EVENT_TABLE(CPasswordLevelTipDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnOK", OnOk)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnDismiss)
UI_ON_NOTIFY(L"click", L"BtnContinue", OnContinue)
UI_ON_NOTIFY(L"click", L"BtnModify", OnModify)
UI_ON_NOTIFY(L"click", L"BtnClose", OnDismiss)
UI_END_EVENT_TABLE()

void CPasswordLevelTipDlg::Init() {
  // Read only here, and a value other than 1 or 2 hides both parts.
  if (auto* level = FindControl(L"vtPwdLevel")) level->SetVisible(viewMode == 2);
  if (auto* delay = FindControl(L"vtPwdDelay")) delay->SetVisible(viewMode == 1);
}

// A control that is absent or not a check box counts as unticked.
bool CPasswordLevelTipDlg::Ticked(const wchar_t* name) const {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(name));
  return box && box->GetCheck();
}

void CPasswordLevelTipDlg::OnOk(DirectUICore::TNotifyUI&) {
  // An unticked box is stored as 0 too, which overwrites a 1 saved earlier.
  const int noMore = Ticked(L"CheckNoPrompt") ? 1 : 0;
  if (HubletCfg* config = GetConfigPtr()) config->SetPasswordLevel(noMore);
  WriteIniInt(GetUserConfigIniPath(), "PasswordLevel", "PasswordLevel", noMore);
  Close(1);
}

void CPasswordLevelTipDlg::OnContinue(DirectUICore::TNotifyUI&) {
  if (Ticked(L"CheckNoPrompt2")) {
    if (HubletLogin* login = GetLoginPtr()) login->DelayChangePwd();
  }
  Close(2);
}

// Handles the tick as OnContinue does but closes with 1, so the caller can tell the two apart.
void CPasswordLevelTipDlg::OnModify(DirectUICore::TNotifyUI&) {
  if (Ticked(L"CheckNoPrompt2")) {
    if (HubletLogin* login = GetLoginPtr()) login->DelayChangePwd();
  }
  Close(1);
}
