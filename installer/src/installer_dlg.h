#pragma once
// The setup wizard: welcome, install path, installing and finish pages in
// one window, over the install worker. The worker's messages arrive by
// SendMessage on this window's thread: progress (to the installing page),
// completion (to the finish page) and failure (said in a box, then the
// wizard closes). Closing the wizard ends the installer's message loop.
#include <vexor/directui/app_window.h>

#include <memory>
#include <string>

#include "installer_pages.h"
#include "path_sel_impl.h"

class CInstallerDlg : public DirectUICore::CAppWindow {
 public:
  CInstallerDlg();
  ~CInstallerDlg() override;

  int CurrentPage() const { return currentPage_; }
  CPathSelImpl* PathPage() { return pathSel_.get(); }
  CInstallingImpl* InstallingPage() { return installing_.get(); }
  void SwitchPage(int page);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CInstallerDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;

 private:
  void OnMinimize(DirectUICore::TNotifyUI& msg);
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { OnClose(msg); }
  void OnPrevious(DirectUICore::TNotifyUI& msg);
  void OnNext(DirectUICore::TNotifyUI& msg);
  LRESULT InstallComplete(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT InstallFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  void NextStep();
  void FadeIn();
  void Finish();
  int Box(const std::wstring& text, int type, HWND owner);

  DirectUICore::CControlUI* pages_[4] = {};
  std::unique_ptr<CWelcomeImpl> welcome_;
  std::unique_ptr<CPathSelImpl> pathSel_;
  std::unique_ptr<CInstallingImpl> installing_;
  std::unique_ptr<CFinishImpl> finish_;
  int currentPage_ = 1;
  int rebootChosen_ = 0;
  bool workerFailed_ = false;
  std::wstring productName_;

  UI_DECLARE_EVENT_TABLE(CInstallerDlg)
};
