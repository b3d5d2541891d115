#pragma once
// The device list's filter popup: camera state (all, online, offline),
// store state (all, open, not yet open; only for the company kind that has
// it) and one store tag. The two state filters travel through the members;
// the chosen tag is one process-wide value that outlives the dialog.
#include <vexor/directui/app_window.h>

#include <cstdint>

class CScreenDevListDlg : public DirectUICore::CAppWindow {
 public:
  explicit CScreenDevListDlg(const DirectUICore::UIString& layout = L"ScreenDevListDlg.xml");

  // The tag chosen last (0: every tag); set when an option is chosen, so a
  // cancel keeps it.
  static int32_t& ChosenStoreTag();

  int32_t cameraFilter = 0;  // 0 all, 1 online, 2 offline
  int32_t storeFilter = 0;   // 0 all, 1 open, 2 not yet open

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CScreenDevListDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnApply(DirectUICore::TNotifyUI&) { Close(1); }
  void OnCamera(DirectUICore::TNotifyUI& msg);
  void OnStore(DirectUICore::TNotifyUI& msg);
  void OnTag(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CScreenDevListDlg)

 private:
  void BuildTagOptions();
  void CheckBox(const wchar_t* const (&names)[3], int value);
};
