#pragma once
// The small orange bar that shows the local time under the mouse over a
// timeline. The host places and hides it.
#include <vexor/directui/app_window.h>

#include <cstdint>

namespace DirectUICore {
struct TNotifyUI;
}

class CScaleTimeTipDlg : public DirectUICore::CAppWindow {
 public:
  CScaleTimeTipDlg() : CAppWindow(L"scaletipdlg.xml", 255, false) {}
  // Moves the tip to `screen` and shows the local time of t as hh:mm:ss.
  void ShowTip(const RECT& screen, uint32_t t);
  void ShowTipNoActivate(const RECT& screen, uint32_t t);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CScaleTimeTipDlg"; }
  void Init() override;

 private:
  void PlaceTip(const RECT& screen, uint32_t t);

  DirectUICore::CControlUI* label_ = nullptr;
};

// A timeline's tip notifications over `owner`: "scale_timetipshow" shows
// `tip` a little above and right of the pointer with the time in wParam,
// "scale_timetiphide" hides it. False for any other notification; a
// missing tip takes them all the same.
bool FollowScaleTimeTip(DirectUICore::TNotifyUI& msg, HWND owner, CScaleTimeTipDlg* tip);
