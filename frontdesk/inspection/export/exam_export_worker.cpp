/*
 * Writes a batch of inspection reports one at a time on a background thread. SetTasks stores the
 * batch and starts the thread, which sleeps until OnExamDetail delivers a detail; it then writes
 * that report, moves the index on and requests the next detail, whose answer wakes it again. A
 * blank detail after SetTasks sets this going. SetFolder must come before SetTasks, because it
 * empties the task lists. The tasks, index, pending detail and tally are shared between threads
 * under lock_, which is released while files are written.
 */
#include "inspection/export/exam_export_worker.h"

#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <filesystem>

#include "inspection/export/exam_text_format.h"
#include "inspection/export/exam_text_writer.h"
#include "inspection/records/record_texts.h"
#include "base/app_context.h"
#include "base/file_saved_message.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Returned by reference so that GetInstance can fill the slot and ReleaseInstance can empty it; a
// later GetInstance then builds a new worker.
ExamExportWorker*& ExamExportWorkerSlot() {
  static ExamExportWorker* worker = nullptr;
  return worker;
}

void RequestDetailFromHublet(int32_t examineId) {
  if (HubletQzSdk* sdk = GetQzSdkPtr()) sdk->GetExamDetails2(examineId, 1);
}

// Posted, not sent, so the worker thread does not wait for the window to handle it.
void PostExportProgress(HWND window, int done, int count) {
  if (window) ::PostMessageW(window, WM_UI_EXPORT_PROGRESS, static_cast<WPARAM>(done), static_cast<LPARAM>(count));
}

}  // namespace

std::wstring JoinExamReportPath(const std::wstring& folder, const std::wstring& name) {
  const bool separated = !folder.empty() && (folder.back() == L'/' || folder.back() == L'\\');
  return (separated ? folder : folder + L'/') + name;
}

// Atomic because the worker thread reads the handle in ReqNextExam without holding a lock shared
// with the window code.
std::atomic<HWND>& BatchExportDlgWindow() {
  static std::atomic<HWND> window{nullptr};
  return window;
}

std::atomic<HWND>& ExportProgressDlgWindow() {
  static std::atomic<HWND> window{nullptr};
  return window;
}

ExamExportWorker* ExamExportWorker::GetInstance() {
  ExamExportWorker*& worker = ExamExportWorkerSlot();
  if (!worker) worker = new ExamExportWorker();
  return worker;
}

void ExamExportWorker::ReleaseInstance() {
  ExamExportWorker*& worker = ExamExportWorkerSlot();
  delete worker;
  worker = nullptr;
}

ExamExportWorker::ExamExportWorker() : requester_(&RequestDetailFromHublet) {
  sources_ = DefaultExamWorkbookSources();
  sources_.download = &DownloadExamPicture;
}

// The thread is asked to leave and joined; a report being written is
// finished first, never cut off.
ExamExportWorker::~ExamExportWorker() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Changed under the lock so that the thread cannot test the flag, miss the notification and
    // then sleep on. The lock is let go before the join, as Run needs it to leave its loop.
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ExamExportWorker::SetFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> hold(lock_);
  folder_ = folder;
  records_.clear();
  ids_.clear();
}

// Index -1 means that no detail has been requested yet. The inner block ends before Start because
// Start takes the same lock.
void ExamExportWorker::SetTasks(const std::vector<SdkStoreExamInfo>& records, const std::vector<int32_t>& ids) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    records_ = records;
    ids_ = ids;
    index_ = -1;
    tally_ = {};
    lastWritten_.clear();
  }
  Start();
}

// An empty function restores the SDK request, so requester_ stays callable.
void ExamExportWorker::SetDetailRequester(std::function<void(int32_t)> requester) {
  std::lock_guard<std::mutex> hold(lock_);
  requester_ = requester ? std::move(requester) : std::function<void(int32_t)>(&RequestDetailFromHublet);
}

void ExamExportWorker::SetTextReports(bool text) {
  std::lock_guard<std::mutex> hold(lock_);
  text_ = text;
}

void ExamExportWorker::SetWorkbookSources(const ExamWorkbookSources& sources) {
  std::lock_guard<std::mutex> hold(lock_);
  sources_ = sources;
}

ExamExportTally ExamExportWorker::Tally() const {
  std::lock_guard<std::mutex> hold(lock_);
  return tally_;
}

// Stays true through the last report, until ReqNextExam finds the batch at its end and clears both
// lists.
bool ExamExportWorker::IsBusy() const {
  std::lock_guard<std::mutex> hold(lock_);
  return !records_.empty() || !ids_.empty();
}

// Takes no lock itself: its callers already hold lock_, and a std::mutex cannot be locked twice by
// one thread.
size_t ExamExportWorker::BatchSize() const { return ids_.empty() ? records_.size() : ids_.size(); }

void ExamExportWorker::Start() {
  std::lock_guard<std::mutex> hold(lock_);
  // One thread serves all batches; later calls find it joinable and leave it waiting for its next
  // wake.
  if (thread_.joinable()) return;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void ExamExportWorker::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  while (running_) {
    wake_.wait(hold, [this] { return woken_ || !running_; });
    if (!running_) break;
    // Reset before the file is written: an answer arriving meanwhile wakes
    // the next pass.
    woken_ = false;
    // Unlocked because both calls take lock_ themselves, and so that answers and setters need not
    // wait for a file to be written.
    hold.unlock();
    ExportCurrent();
    ReqNextExam();
    hold.lock();
  }
}

bool ExamExportWorker::OnExamDetail(const SdkStoreExamDetail& detail) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (ids_.empty() && records_.empty()) return false;
    // Any earlier pending detail is dropped first. If the new one does not match the task at the
    // index, both pointers stay empty, yet the thread is still woken: the task is counted as
    // skipped and the batch goes on instead of stalling.
    current_.reset();
    detail_.reset();
    const bool inRange = index_ >= 0 && static_cast<size_t>(index_) < BatchSize();
    if (inRange && ids_.empty()) {
      if (records_[index_].nExamineId == detail.nExamineId) {
        current_ = std::make_unique<SdkStoreExamInfo>(records_[index_]);
        detail_ = std::make_unique<SdkStoreExamDetail>(detail);
      }
    } else if (inRange && ids_[index_] == detail.nExamineId) {
      // With an id list, the record is looked up among records_; an id without a record there
      // leaves nothing to write and ends up skipped.
      for (const SdkStoreExamInfo& record : records_) {
        if (record.nExamineId != detail.nExamineId) continue;
        current_ = std::make_unique<SdkStoreExamInfo>(record);
        break;
      }
      if (current_) detail_ = std::make_unique<SdkStoreExamDetail>(detail);
    }
    woken_ = true;
  }
  wake_.notify_all();
  return true;
}

bool ExamExportWorker::OnExamDetailAnswer(const SdkResult* result, const SdkStoreExamDetail* detail) {
  SdkStoreExamDetail answer;
  if (detail) answer = *detail;
  // A failed answer is still passed on, with id -1 so that it does not match a task with an
  // ordinary id; the batch then moves past that inspection.
  if (!result || result->nCode != 0 || !detail) answer.nExamineId = -1;
  return OnExamDetail(answer);
}

// Five texts and the creation time make the stem, so a record created on 2024-03-05 at 09:07:02
// ends in "(20240305090702)". Characters that Windows forbids in file names are dropped before the
// extension is added.
std::wstring ExamExportWorker::ReportFileName(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail) {
  std::vector<ExamTextValue> values = {LangText("STRING_ELAV_AEP"), WideField(detail.achMissionTitle),
                                       WideField(record.achTitle), WideField(record.achStoreName),
                                       WideField(record.achStoreCode)};
  for (const ExamTextValue& value : ExamLocalTimeValues(record.nCreateTime)) values.push_back(value);
  std::wstring stem = FillExamText(L"%s-%s-%s-%s-%s(%04d%02d%02d%02d%02d%02d)", values);
  std::erase_if(stem, [](wchar_t c) { return std::wstring_view(L":<>?\"*|\\/").find(c) != std::wstring_view::npos; });
  return vexbase::Utf8ToWide(vexbase::MakeSafeComponent(vexbase::WideToUtf8(stem))) + L".xlsx";
}

void ExamExportWorker::ExportCurrent() {
  std::unique_ptr<SdkStoreExamInfo> record;
  std::unique_ptr<SdkStoreExamDetail> detail;
  std::wstring folder;
  bool text = false;
  ExamWorkbookSources sources;
  bool requested = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    record = std::move(current_);
    detail = std::move(detail_);
    folder = folder_;
    text = text_;
    sources = sources_;
    // False for the detail that just starts the batch, which must not count as a skipped report.
    requested = index_ >= 0;
  }
  auto count = [this](int ExamExportTally::*field) {
    std::lock_guard<std::mutex> hold(lock_);
    ++(tally_.*field);
  };
  if (!record || !detail) {
    if (requested) count(&ExamExportTally::skipped);
    return;
  }
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(vexbase::WideToUtf8(folder), error)) {
    count(&ExamExportTally::skipped);
    return;
  }
  const std::wstring path = JoinExamReportPath(folder, ReportFileName(*record, *detail));
  // The check below has to look at the file that will really be written, which in text mode has
  // its own path.
  const std::wstring target = text ? ExamTextPath(path, *record, *detail) : path;
  if (std::filesystem::exists(vexbase::WideToUtf8(target), error)) {
    count(&ExamExportTally::skipped);  // a report already there is never overwritten
    return;
  }
  std::wstring writtenPath = path;
  bool written = !text && WriteExamWorkbook(*record, *detail, path, sources);
  // Text is the fallback when the workbook fails. If a text report already exists, it is left
  // alone and the task counts as failed, not skipped.
  if (!written) {
    writtenPath = ExamTextPath(path, *record, *detail);
    written = !std::filesystem::exists(vexbase::WideToUtf8(writtenPath), error) &&
              WriteExamTextFile(*record, *detail, path);
  }
  if (!written) {
    count(&ExamExportTally::failed);
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  ++tally_.written;
  lastWritten_ = writtenPath;
}

// For three tasks the starting pass posts 0 of 3 to the batch dialog and requests the first
// detail; the following passes post 1, 2 and 3 of 3 to the progress window. At 3 no task is left,
// so the lists are cleared and nothing more is requested.
void ExamExportWorker::ReqNextExam() {
  int32_t next = 0;
  bool any = false;
  HWND target = nullptr;
  int done = 0;
  int total = 0;
  std::wstring saved;
  std::function<void(int32_t)> requester;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (ids_.empty() && records_.empty()) return;
    total = static_cast<int>(BatchSize());
    if (index_ < 0) {
      index_ = 0;
      target = BatchExportDlgWindow().load();
    } else {
      ++index_;
      target = ExportProgressDlgWindow().load();
    }
    done = index_;
    if (index_ < total) {
      next = ids_.empty() ? records_[index_].nExamineId : ids_[index_];
      any = true;
    } else {
      folder_.clear();
      records_.clear();
      ids_.clear();
      // Taken out before the member is cleared, and empty when the batch wrote no report, in which
      // case no saved-file box is posted.
      saved = std::move(lastWritten_);
      lastWritten_.clear();
    }
    requester = requester_;
  }
  // One saved-file box a batch: for its last report, once it has ended
  // (posted before the last progress, so the two arrive in that order).
  if (!saved.empty()) {
    AppContext* context = GetAppContext();
    PostFileSaved(context ? context->hMainWnd : nullptr, saved);
  }
  PostExportProgress(target, done, total);
  // Called from a copy and outside the lock, since a requester that answers at once comes back
  // into OnExamDetail, which locks it.
  if (any && requester) requester(next);
}

}  // namespace inspection
