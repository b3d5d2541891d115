#pragma once
// One cell of the video alarm pop-up: a video cell on the shared base, with
// its selected and enlarged flags. A press asks the pop-up to select it, a
// double click to enlarge it or to go back to the grid; its close button
// stops the alarm player in it. GUI thread only.
#include "video/video_wnd_imp.h"

class CAlarmWndUI : public CVideoWndImp {
 public:
  CAlarmWndUI();
  LPCWSTR GetClass() const override { return L"AlarmWndUI"; }
  LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // Brings a cell back from its own full screen.
  void ExitFullScreen();

  bool selected = false;
  bool expanded = false;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
};
