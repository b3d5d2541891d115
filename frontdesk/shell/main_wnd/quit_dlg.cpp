/*
 * Fills the dialog from the stored quit mode and writes the user's choice back on confirmation.
 * The click handlers keep choice current for the caller, while OnOk reads the boxes themselves.
 */
#include "shell/main_wnd/quit_dlg.h"

#include <hublet/hublet.h>
#include <vexor/directui/button.h>

#include "base/helpers/app_paths.h"
#include "ui/client_ini.h"

namespace {

DirectUICore::CCheckBoxUI* QuitCheck(const DirectUICore::CAppWindow& window, const wchar_t* name) {
  return dynamic_cast<DirectUICore::CCheckBoxUI*>(window.FindControl(name));
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CQuitDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"CheckMin", OnCheckMin)
UI_ON_NOTIFY(L"click", L"CheckQuit", OnCheckQuit)
UI_ON_NOTIFY(L"click", L"BtnOK", OnOk)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_END_EVENT_TABLE()

void CQuitDlg::Init() {
  HubletCfg* config = GetConfigPtr();
  // Any mode but 1, and a missing configuration module, preselects quitting.
  const bool minimise = config && config->GetQuitMode() == 1;
  if (auto* box = QuitCheck(*this, minimise ? L"CheckMin" : L"CheckQuit")) box->SetCheck(true, false);
  choice = minimise ? 1 : 0;
}

void CQuitDlg::OnOk(DirectUICore::TNotifyUI&) {
  HubletCfg* config = GetConfigPtr();
  auto* minimise = QuitCheck(*this, L"CheckMin");
  auto* quit = QuitCheck(*this, L"CheckQuit");
  // Without a configuration module or a ticked box the stored mode stays unchanged, yet the prompt
  // is still turned off and the dialog closes with 1.
  if (config && minimise && minimise->GetCheck()) {
    config->SetQuitMode(1);
  } else if (config && quit && quit->GetCheck()) {
    config->SetQuitMode(0);
  }
  WriteIniInt(GetUserConfigIniPath(), "MessageTipMode", "QuitTipMode", 0);
  Close(1);
}
