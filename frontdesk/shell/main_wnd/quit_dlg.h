#pragma once
// Asks once whether closing the main window quits the client or minimises
// it. Confirming stores the choice with the configuration module and
// turns the prompt off in the user's config.ini ([MessageTipMode]
// QuitTipMode = 0); cancelling changes nothing. Shown modally from the
// caller's stack.
#include <vexor/directui/app_window.h>

class CQuitDlg : public DirectUICore::CAppWindow {
 public:
  CQuitDlg() : CAppWindow(L"QUIT_DLG.xml", 255, false) {}
  // 1 minimise, 0 quit; read after the dialog closed with 1.
  int choice = 1;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CQuitDlg"; }
  void Init() override;
  void OnCheckMin(DirectUICore::TNotifyUI&) { choice = 1; }
  void OnCheckQuit(DirectUICore::TNotifyUI&) { choice = 0; }
  void OnOk(DirectUICore::TNotifyUI& msg);
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  UI_DECLARE_EVENT_TABLE(CQuitDlg)
};
