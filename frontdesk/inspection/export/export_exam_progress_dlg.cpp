/*
 * Shows how far a batch export has come and offers its folder at the end. ShowExportProgress
 * creates the window and puts its handle into ExportProgressDlgWindow(); WM_UI_EXPORT_PROGRESS
 * messages to the window then drive the count, the bar and the state text. Init looks the controls
 * up once, and OnProgress tests the pointers because a control may not be in the layout. When the
 * window ends, it takes its handle out of the shared slot again.
 */
#include "inspection/export/export_exam_progress_dlg.h"

#include <vexor/base/text.h>
#include <vexor/directui/progress.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include <filesystem>

#include "inspection/export/exam_export_worker.h"
#include "inspection/export/exam_text_format.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace inspection {

UI_BEGIN_EVENT_TABLE(CExportExamProgressDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnOK", OnOK)
UI_ON_NOTIFY(L"click", L"BtnViewReport", OnViewReport)
UI_ON_NOTIFY(L"click", L"BtnMin", OnMinimize)
UI_ON_MESSAGE(WM_UI_EXPORT_PROGRESS, OnProgress)
UI_END_EVENT_TABLE()

CExportExamProgressDlg::CExportExamProgressDlg() : CAppWindow(kLayout) {}

// A double click on the caption would maximise the small window.
LRESULT CExportExamProgressDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCLBUTTONDBLCLK) return 0;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CExportExamProgressDlg::Init() {
  bar_ = dynamic_cast<DirectUICore::CProgressUI*>(FindControl(L"DownloadProgress"));
  progress_ = FindControl(L"LbProgress");
  status_ = FindControl(L"LbStatus");
  viewReport_ = FindControl(L"BtnViewReport");
  ok_ = FindControl(L"BtnOK");
}

void CExportExamProgressDlg::OnFinalMessage(HWND hwnd) {
  HWND expected = hwnd;
  // Empties the slot only while it still holds this window; a plain store of null could wipe the
  // handle of a newer window.
  ExportProgressDlgWindow().compare_exchange_strong(expected, nullptr);
  CAppWindow::OnFinalMessage(hwnd);
}

// A batch of no inspections counts as finished at once, without dividing
// by its size.
LRESULT CExportExamProgressDlg::OnProgress(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const int done = static_cast<int>(wParam);
  const int count = static_cast<int>(lParam);
  if (progress_) progress_->SetText(std::to_wstring(done) + L"/" + std::to_wstring(count));
  // 3 of 8 gives 37.5 and shows as 37. The factor 100.0 makes the product a double, so a large
  // `done` cannot overflow an int.
  if (bar_) bar_->SetValue(count > 0 ? static_cast<int>(done * 100.0 / count) : 100);
  const bool finished = done >= count;
  if (status_) {
    std::wstring text = LangText(finished ? "STRING_EXAM_FINISH" : "STRING_EXAM_DOWNLOADING");
    const ExamExportTally tally = ExamExportWorker::GetInstance()->Tally();
    if (finished && (tally.skipped > 0 || tally.failed > 0))
      text += L" " + FillExamText(LangText("STRING_EXAM_EXPORT_TALLY"), {tally.skipped, tally.failed});
    status_->SetText(text);
  }
  if (finished) {
    if (viewReport_) viewReport_->SetVisible(true);
    if (ok_) ok_->SetVisible(true);
  }
  return 0;
}

void CExportExamProgressDlg::OnOK(DirectUICore::TNotifyUI&) { Close(1); }

void CExportExamProgressDlg::OnViewReport(DirectUICore::TNotifyUI&) {
  const std::string folder = vexbase::WideToUtf8(folder_);
  std::error_code error;
  // With the error code, a folder that is gone or cannot be examined does not throw; the click
  // then does nothing.
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) vexshell::OpenFolder(folder);
}

void CExportExamProgressDlg::OnMinimize(DirectUICore::TNotifyUI&) { ::ShowWindow(GetHWND(), SW_MINIMIZE); }

CExportExamProgressDlg* ShowExportProgress(const std::wstring& folder) {
  // The slot is emptied before the old window is told to close, so that window's OnFinalMessage
  // finds nothing of its own there. SendMessageW returns after WM_CLOSE has been handled.
  if (HWND open = ExportProgressDlgWindow().exchange(nullptr)) ::SendMessageW(open, WM_CLOSE, 0, 0);
  auto* dialog = new CExportExamProgressDlg();
  if (!dialog->Create(nullptr, LangText("STRING_TIP").c_str(), WS_OVERLAPPEDWINDOW, 0)) {
    delete dialog;
    return nullptr;
  }
  dialog->SetFolder(folder);
  dialog->CenterWindow();
  dialog->ShowWindow(true, false);
  ExportProgressDlgWindow() = dialog->GetHWND();
  return dialog;
}

}  // namespace inspection
