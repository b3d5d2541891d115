#pragma once
// The update dialog: offers a newer version (or, forced, takes it at once),
// shows the business layer's download of the update files into the update
// folder, and once they are in place starts the update program (asking
// first unless forced) and lets the client leave. States: 0 offered, 1
// downloading, 2 failed, 3 downloaded.
#include <vexor/directui/app_window.h>

namespace DirectUICore {
class CButtonUI;
class CLabelUI;
class CProgressUI;
}  // namespace DirectUICore

class CCheckUpdateDlg : public DirectUICore::CAppWindow {
 public:
  enum State : int32_t { kOffered = 0, kDownloading = 1, kFailed = 2, kDownloaded = 3 };

  CCheckUpdateDlg() : CAppWindow(L"CHECK_UPDATE_DLG.xml", 255, true) {}
  // Creates, shows and starts the dialog over `owner`; its window.
  static HWND Open(HWND owner, bool forced);
  // Called once after Create; a forced update starts downloading at once.
  void Start(bool forced);
  int32_t state() const { return state_; }

  HWND ownerWnd = nullptr;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCheckUpdateDlg"; }
  void Init() override;
  void OnFinalMessage(HWND hwnd) override;
  void OnOk(DirectUICore::TNotifyUI& msg);
  void OnCancel(DirectUICore::TNotifyUI& msg);
  using CAppWindow::OnClose;
  // However the dialog closes, a download under way is stopped.
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnChecked(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloading(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloaded(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CCheckUpdateDlg)

 private:
  void Confirm();
  void StartDownload();
  void ShowResult(const std::wstring& text);

  DirectUICore::CProgressUI* progress_ = nullptr;
  DirectUICore::CLabelUI* tip_ = nullptr;
  DirectUICore::CButtonUI* ok_ = nullptr;
  DirectUICore::CButtonUI* cancel_ = nullptr;
  int32_t state_ = kOffered;
  bool forced_ = false;
};
