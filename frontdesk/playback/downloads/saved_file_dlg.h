#pragma once
// The small pop-up that confirms a saved local recording, snapshot or
// export and offers to open the folder holding it. "open a folder" reveals
// the file in its folder when it is still there, else opens the kind's base
// folder; a missing base folder gives the path error. Only one exists at a
// time (its handle lives in AppContext while it is open).
#include <vexor/directui/app_window.h>

#include <string>

class CRecordSusDlg : public DirectUICore::CAppWindow {
 public:
  CRecordSusDlg() : CAppWindow(L"RECORD_SUS_DLG.xml", 255, true) {}
  void SetKind(const std::wstring& filePath, int kind);
  void SetFilePath(const std::wstring& filePath);
  // The base folder "open a folder" opens for the kind (empty: none).
  std::wstring BaseFolder() const;
  const std::wstring& folder() const { return folder_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CRecordSusDlg"; }
  void Init() override;
  void OnFinalMessage(HWND hwnd) override;
  void OnBtnClose(DirectUICore::TNotifyUI&) { Close(2); }
  void OnOpenDir(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CRecordSusDlg)

 private:
  DirectUICore::CControlUI* title_ = nullptr;
  DirectUICore::CControlUI* tip_ = nullptr;
  std::wstring filePath_;
  std::wstring folder_;
  int kind_ = -1;
};

// Creates the dialog over the main window for a saved file and keeps its
// handle in AppContext (the shell's ShowRecordSusDlg decides whether to).
void OpenRecordSusDlg(int kind, const std::wstring& filePath);
