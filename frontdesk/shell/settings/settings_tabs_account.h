#pragma once
// The settings dialog's login, change-password and update tabs. Their
// controls are in the dialog's layout L"Config_mgr/CONFIG_DLG.xml".
#include "shell/settings/settings_container.h"

// Start at login, auto-login of the last account, what closing does.
class CLoginSetContainer : public CBaseContainer {
 public:
  // A dialog closed without saving leaves no password in the model.
  ~CLoginSetContainer() override;
  void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) override;
  bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) override;
};

// The password change: refuses to save (with its tip) while the texts
// break the rules of the user's password level.
class CModifyPwdContainer : public CBaseContainer {
 public:
  void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) override;
  bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) override;
};

// Install updates automatically or only remind.
class CUpdateSetContainer : public CBaseContainer {
 public:
  void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) override;
  bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) override;
};
