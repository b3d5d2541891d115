#pragma once
// The factory pupil-distance dialog of a face camera
// ("Factory_Distance_Set.xml"): it shows the distance the camera measured
// by itself. One object per process, created on first use; the toolkit
// deletes it when its window is destroyed. The relay hands it the measured
// distance (WM_UI_EYE_DISTANCE_AUTO) while it is shown. GUI thread only.
#include <vexor/directui/app_window.h>

#include "ui/self_deleting_instance.h"

class CFactoryDistanceSetDlg : public DirectUICore::CAppWindow {
 public:
  static CFactoryDistanceSetDlg* GetInstance();
  // The window when the object exists and has one; null otherwise (asks
  // without creating the object).
  static HWND ExistingWindow();

 protected:
  friend class SelfDeletingInstance<CFactoryDistanceSetDlg>;
  CFactoryDistanceSetDlg();
  ~CFactoryDistanceSetDlg() override;
  void Init() override;
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { CAppWindow::OnClose(msg); }
  LRESULT OnDistanceMeasured(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CFactoryDistanceSetDlg)

 private:
  DirectUICore::CControlUI* recommendLabel_ = nullptr;
};
