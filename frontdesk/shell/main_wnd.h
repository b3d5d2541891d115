#pragma once
// The main window's frame: title bar, the four tabs and the signed-in
// user's name. Its pages, menus, tray icon, timers and leaving paths are
// built on this frame by later work; closing it ends the program.
#include <vexor/directui/app_window.h>

class CMainWnd : public DirectUICore::CAppWindow {
 public:
  static constexpr UINT kNetworkTimer = 5318;
  static constexpr UINT kStatusTimer = 5305;
  CMainWnd() : CAppWindow(L"MAIN_WND.xml", 255, true) {}

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CMainWnd"; }
  void Init() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;
  void OnMinimise(DirectUICore::TNotifyUI& msg);
  void OnCloseClick(DirectUICore::TNotifyUI& msg);
  void OnTab(DirectUICore::TNotifyUI& msg);
  LRESULT OnFrameTimer(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CMainWnd)

 private:
  bool quitWhenGone_ = false;  // closed by the user: the program ends with it
};
