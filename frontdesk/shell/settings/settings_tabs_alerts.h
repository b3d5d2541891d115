#pragma once
// The settings dialog's message tab (which messages arrive, which sound)
// and its alarm tab (the sound of each alarm type). Their controls are in
// the dialog's layout L"Config_mgr/CONFIG_DLG.xml".
#include "shell/settings/settings_container.h"

// A sound box is enabled, showing its flag, only while its receive box is
// selected; otherwise it is unselected and disabled.
class CMsgRcvContainer : public CBaseContainer {
 public:
  void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) override;
  bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) override;

 protected:
  void OnReceiveClick(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CMsgRcvContainer)

 private:
  // Applies the rule to sound box `index` (0-3) with `flag` shown when enabled.
  void ApplySoundRule(int index, bool flag);
};

class CAlarmSetContainer : public CBaseContainer {
 public:
  void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) override;
  bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) override;

 protected:
  void OnOpenDir(DirectUICore::TNotifyUI& msg);
  // Another alarm type: its stored settings replace what was edited.
  void OnAlarmType(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CAlarmSetContainer)

 private:
  void FillControls();
};
