#pragma once
// The settings dialog's file tab (snapshot and recording folders) and its
// other-settings tab (streams, video options, language). Their controls
// are in the dialog's layout L"Config_mgr/CONFIG_DLG.xml".
#include "shell/settings/settings_container.h"

class CFileSetContainer : public CBaseContainer {
 public:
  void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) override;
  bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) override;

 protected:
  void OnSnapshotChangeDir(DirectUICore::TNotifyUI& msg);
  void OnRecordChangeDir(DirectUICore::TNotifyUI& msg);
  void OnSnapshotOpenDir(DirectUICore::TNotifyUI& msg);
  void OnRecordOpenDir(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CFileSetContainer)

 private:
  void ChangeDir(const wchar_t* editName);
  void OpenDir(const wchar_t* editName, const char* missingTipKey);
};

class CParamSetContainer : public CBaseContainer {
 public:
  void InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) override;
  bool SaveTab(DirectUICore::TNotifyUI& msg, int reserved) override;
};
