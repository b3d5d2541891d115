#pragma once
// The update installer's only window: it starts the update run when it
// opens, shows the progress while files are replaced, and ends on the
// finished page (the client starts again once the window is gone) or on a
// failure (Retry when the client did not close). Its layout is built into
// the program, which runs while the install folder's layouts are replaced.
#include <vexor/directui/app_window.h>

#include "update_worker.h"

class CPatchrunDlg : public DirectUICore::CAppWindow {
 public:
  CPatchrunDlg();
  ~CPatchrunDlg() override;
  CUpdateWorker& Worker() { return worker_; }

 protected:
  using DirectUICore::CAppWindow::OnClose;
  LPCWSTR GetWindowClassName() const override { return L"CPatchrunDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;

 private:
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  void OnRetry(DirectUICore::TNotifyUI& msg);
  LRESULT OnUpdateFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUpdateTotal(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUpdateProgress(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUpdateDone(WPARAM wParam, LPARAM lParam, bool& handled);
  void ShowFinished();
  void SetProgress(int value);
  void SetText(const wchar_t* name, const std::wstring& text);
  void Show(const wchar_t* name, bool visible);
  void StartWorker();

  CUpdateWorker worker_;

  UI_DECLARE_EVENT_TABLE(CPatchrunDlg)
};

// The window's title in the UI language.
const wchar_t* PatchrunTitle();
// Creates, centres and shows the window (it deletes itself when closed);
// null when it could not be created.
CPatchrunDlg* OpenPatchrunDlg();
