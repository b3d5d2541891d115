#pragma once
// The eye-distance dialog of a face camera ("Eye_Distance_Set.xml"): the
// recommended distance, six snapshot tiles to choose faces from and the
// number chosen. One object per process, created on first use; the toolkit
// deletes it when its window is destroyed. The relay hands it the
// service's answer to a saved distance (WM_UI_EYE_DISTANCE_SAVED) while it
// is shown. GUI thread only.
#include <vexor/directui/app_window.h>

#include "ui/self_deleting_instance.h"

#include <array>

class CEyeDistanceSetDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kPictureTiles = 6;
  static CEyeDistanceSetDlg* GetInstance();
  // The window when the object exists and has one; null otherwise (asks
  // without creating the object).
  static HWND ExistingWindow();

 protected:
  friend class SelfDeletingInstance<CEyeDistanceSetDlg>;
  CEyeDistanceSetDlg();
  ~CEyeDistanceSetDlg() override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  void Init() override;
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { CAppWindow::OnClose(msg); }
  LRESULT OnDistanceSaved(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CEyeDistanceSetDlg)

 private:
  DirectUICore::CControlUI* recommendLabel_ = nullptr;
  std::array<DirectUICore::CControlUI*, kPictureTiles> pictures_{};
  DirectUICore::CControlUI* selectedCount_ = nullptr;
};
