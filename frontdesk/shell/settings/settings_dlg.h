#pragma once
// The settings dialog: seven tabs (login, change password, files, other
// settings, update, messages, alarms), each a tab view over its settings
// model. One dialog at a time; a new one loads every model again, so
// changes that were not saved are dropped when it closes. "BtnApply" saves
// the tabs in order and stops at the first that refuses (the password
// tab), leaving the dialog open; the tabs before it are saved. GUI thread.
#include <vexor/directui/app_window.h>

#include <memory>
#include <vector>

#include "shell/settings/settings_container.h"

class CCfgContainerDlg : public DirectUICore::CAppWindow {
 public:
  enum Tab : int { kLoginTab = 0, kPasswordTab, kFileTab, kParamTab, kUpdateTab, kMessageTab, kAlarmTab, kTabCount };

  // The one dialog, made on the first call; until it closes, the same one.
  static CCfgContainerDlg* GetInstance();
  // The dialog while it exists, without making one.
  static CCfgContainerDlg* Current();

  CCfgContainerDlg() : CAppWindow(L"Config_mgr/CONFIG_DLG.xml", 255, true) {}
  ~CCfgContainerDlg() override;
  void ShowTab(int tab);
  int CurrentTab() const { return currentTab_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCfgContainerDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnFinalMessage(HWND hwnd) override;
  void OnCancel(DirectUICore::TNotifyUI& msg);
  void OnApply(DirectUICore::TNotifyUI& msg);
  void OnTabButton(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CCfgContainerDlg)

 private:
  // Closes without saving; the next ShowSettingDlg builds a fresh dialog.
  void CloseDialog();

  DirectUICore::CControlUI* buttons_[kTabCount] = {};
  DirectUICore::CControlUI* pages_[kTabCount] = {};
  int currentTab_ = -1;
  std::vector<std::unique_ptr<CBaseContainer>> tabs_;
};

// Shows the dialog (built on the login tab when it was not open; an open
// one keeps its tab) centred and in front; its window.
HWND ShowSettingDlg();
// The same on the change-password tab (the main window, and the
// change-password tip through base/password_settings.h).
HWND ShowPasswordSetting();
