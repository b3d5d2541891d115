#pragma once
// The first window of the installer: the user picks the language (0
// Chinese, 2 English) and goes on with Next (result 1) or leaves after the
// exit question (result 2, the quit message already posted).
#include <vexor/directui/app_window.h>

#include <string>

class CLangSelDlg : public DirectUICore::CAppWindow {
 public:
  CLangSelDlg();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CLangSelDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;

 private:
  void ApplyTexts();
  void OnLangSelect(DirectUICore::TNotifyUI& msg);
  void OnNext(DirectUICore::TNotifyUI& msg);
  void OnExitQuestion(DirectUICore::TNotifyUI& msg) { OnClose(msg); }

  std::wstring productName_;

  UI_DECLARE_EVENT_TABLE(CLangSelDlg)
};
