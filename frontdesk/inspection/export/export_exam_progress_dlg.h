#pragma once
// The batch export's progress window: "done/count", a bar, the state text,
// and when the batch ends the finish text (with the skipped and failed
// counts when there are any) and the buttons to open the folder and close.
#include <vexor/directui/app_window.h>

#include <string>

namespace DirectUICore {
class CProgressUI;
}

namespace inspection {

class CExportExamProgressDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"OnlineCheck/Dlg_BATCH_EXPORT_PROGRESS.xml";
  CExportExamProgressDlg();

  void SetFolder(const std::wstring& folder) { folder_ = folder; }
  // WM_UI_EXPORT_PROGRESS: wParam done, lParam count.
  LRESULT OnProgress(WPARAM done, LPARAM count, bool& handled);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CExportExamProgressDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnFinalMessage(HWND hwnd) override;
  void OnOK(DirectUICore::TNotifyUI&);
  void OnViewReport(DirectUICore::TNotifyUI&);
  void OnMinimize(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CExportExamProgressDlg)

 private:
  std::wstring folder_;
  DirectUICore::CProgressUI* bar_ = nullptr;
  DirectUICore::CControlUI* progress_ = nullptr;
  DirectUICore::CControlUI* status_ = nullptr;
  DirectUICore::CControlUI* viewReport_ = nullptr;
  DirectUICore::CControlUI* ok_ = nullptr;
};

// Closes an open progress window and opens a new one for `folder`; its
// window becomes ExportProgressDlgWindow(). Null when it cannot be created.
CExportExamProgressDlg* ShowExportProgress(const std::wstring& folder);

}  // namespace inspection
