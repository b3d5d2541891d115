#pragma once
// Confirms the removal of a remembered account: from the list only (mode
// 0), or with the account's files (mode 1). OK closes with 1.
#include <vexor/directui/app_window.h>

class CClearAccountDlg : public DirectUICore::CAppWindow {
 public:
  CClearAccountDlg() : CAppWindow(L"CLEAR_LOGIN_ACCOUNT_DLG.xml", 255, false) {}
  int Mode() const { return mode_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CClearAccountDlg"; }
  void Init() override;
  void OnOk(DirectUICore::TNotifyUI&) { Close(1); }
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(8); }
  void OnListOnly(DirectUICore::TNotifyUI&) { mode_ = 0; }
  void OnWithFiles(DirectUICore::TNotifyUI&) { mode_ = 1; }
  UI_DECLARE_EVENT_TABLE(CClearAccountDlg)

 private:
  int mode_ = 0;
};

// The tip after login about a weak password (view mode 2) or an old one
// (view mode 1); the mode is set before the window is created. It is shown
// modal from the main window's stack, so it does not delete itself.
class CPasswordLevelTipDlg : public DirectUICore::CAppWindow {
 public:
  CPasswordLevelTipDlg() : CAppWindow(L"PASSWORD_LEVEL_DLG.xml", 255, false) {}
  int viewMode = 2;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CPasswordLevelTipDlg"; }
  void Init() override;
  void OnOk(DirectUICore::TNotifyUI& msg);
  void OnContinue(DirectUICore::TNotifyUI& msg);
  void OnModify(DirectUICore::TNotifyUI& msg);
  void OnDismiss(DirectUICore::TNotifyUI&) { Close(2); }
  UI_DECLARE_EVENT_TABLE(CPasswordLevelTipDlg)

 private:
  bool Ticked(const wchar_t* name) const;
};
