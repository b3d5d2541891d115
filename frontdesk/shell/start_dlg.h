#pragma once
// The first-start slides: three pictures that slide in from the right, the
// first two by themselves every 4.5 s, any by their "next" buttons.
#include <vexor/directui/app_window.h>

class CStartDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr UINT kAdvanceTimer = 1001;
  static constexpr UINT kSlideTimer = 1002;
  CStartDlg() : CAppWindow(L"START_DLG.xml", 255, false) {}
  int CurrentSlide() const { return current_; }
  // Set when the slides are opened from the title menu (modeless, over the
  // main window) rather than at the first start.
  void SetOpenedFromMenu(bool fromMenu) { openedFromMenu_ = fromMenu; }
  bool OpenedFromMenu() const { return openedFromMenu_; }
  bool Sliding() const { return sliding_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStartDlg"; }
  void Init() override;
  void OnNext(DirectUICore::TNotifyUI& msg);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  void OnDone(DirectUICore::TNotifyUI&) { Close(1); }
  UI_DECLARE_EVENT_TABLE(CStartDlg)

 private:
  void Next();
  void Step();
  DirectUICore::CControlUI* Slide(int number) const;

  DirectUICore::CControlUI* root_ = nullptr;
  int current_ = 0;
  int previous_ = 0;
  bool sliding_ = false;
  bool openedFromMenu_ = false;
  int step_ = 0;
  RECT leaving_{};
};
