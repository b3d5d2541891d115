#pragma once
// The feedback window of the title menu: the user types a free text that
// the login module sends to the service. The main window takes no input
// while it is open and gets it back however the dialog closes.
#include <vexor/directui/app_window.h>

class CFeedBackDlg : public DirectUICore::CAppWindow {
 public:
  // The service takes at most this many bytes of UTF-8 text.
  static constexpr int kFeedbackBytes = 1023;
  CFeedBackDlg() : CAppWindow(L"FEEDBACK_DLG.xml", 255, true) {}
  // Opens the dialog over `owner` and disables it; the dialog or null.
  static CFeedBackDlg* Open(HWND owner);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CFeedBackDlg"; }
  void Init() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { CAppWindow::OnClose(msg); }
  void OnSubmit(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CFeedBackDlg)

 private:
  HWND owner_ = nullptr;
  DirectUICore::CControlUI* edit_ = nullptr;
};
