#pragma once
// The batch export of inspection results: one process-wide worker that
// asks the business layer for the detail of each chosen inspection in turn
// and, on its own thread, writes one report per inspection into the batch's
// folder (a workbook, or a text file when text is asked for or the workbook
// fails). Answers reach it on the GUI thread through OnExamDetail; an
// answer that is not for the inspection at the current position skips it.
// Progress goes to the batch dialog (0, n) and then to the progress dialog
// (1..n, n) as WM_UI_EXPORT_PROGRESS; a batch that wrote a report ends by
// announcing its last report to the main window (WM_UI_FILE_SAVED).
#include <vexor/win32/windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "inspection/export/exam_workbook_writer.h"

struct SdkResult;

namespace inspection {

// What became of the inspections of the last (or running) batch.
struct ExamExportTally {
  int written = 0;
  int skipped = 0;  // no matching answer, no record, or the report exists
  int failed = 0;   // the report could not be written
};

class ExamExportWorker {
 public:
  static ExamExportWorker* GetInstance();
  // Stops the thread (cooperatively, joined) and forgets the worker.
  static void ReleaseInstance();

  ~ExamExportWorker();
  ExamExportWorker(const ExamExportWorker&) = delete;
  ExamExportWorker& operator=(const ExamExportWorker&) = delete;

  void SetFolder(const std::wstring& folder);
  void Clear() { SetFolder(L""); }
  // Copies the batch in (an empty id list means every record in order) and
  // starts the thread on first use.
  void SetTasks(const std::vector<SdkStoreExamInfo>& records, const std::vector<int32_t>& ids);
  // An answer of the detail request, or an empty detail to start a batch;
  // false when there is no batch.
  bool OnExamDetail(const SdkStoreExamDetail& detail);
  // The relay's hand-over: a failed answer matches no inspection.
  bool OnExamDetailAnswer(const SdkResult* result, const SdkStoreExamDetail* detail);

  // How details are asked for (default: the business layer's second detail
  // request with kind 1) and whether reports are text files.
  void SetDetailRequester(std::function<void(int32_t examineId)> requester);
  void SetTextReports(bool text);
  void SetWorkbookSources(const ExamWorkbookSources& sources);

  ExamExportTally Tally() const;
  // True while a batch has inspections not yet written or skipped.
  bool IsBusy() const;

  // The report name of an inspection: made of service texts, cleared of
  // characters no file name may hold and made one safe path component.
  static std::wstring ReportFileName(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail);

 private:
  ExamExportWorker();
  void Start();
  void Run();
  void ExportCurrent();
  void ReqNextExam();
  size_t BatchSize() const;  // under lock_

  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool running_ = false;
  std::thread thread_;

  // Guarded by lock_.
  std::wstring folder_;
  std::vector<SdkStoreExamInfo> records_;
  std::vector<int32_t> ids_;
  std::unique_ptr<SdkStoreExamInfo> current_;
  std::unique_ptr<SdkStoreExamDetail> detail_;
  int index_ = -1;
  ExamExportTally tally_;
  std::wstring lastWritten_;  // the batch's last report written
  bool text_ = false;
  ExamWorkbookSources sources_;
  std::function<void(int32_t)> requester_;
};

// `name` in `folder`, with a '/' between unless the folder ends with one
// (or with a backslash).
std::wstring JoinExamReportPath(const std::wstring& folder, const std::wstring& name);

// The windows the worker's progress goes to; null when not open.
std::atomic<HWND>& BatchExportDlgWindow();
std::atomic<HWND>& ExportProgressDlgWindow();

}  // namespace inspection
