// The batch export worker on its own thread: answers in order, out of
// order and failed; progress (0, n) to the batch dialog then (1..n, n) to
// the progress window; reports left in place, unsafe names, a missing
// folder; the progress window's states.
#include <gtest/gtest.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/directui/progress.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "inspection/export/exam_export_worker.h"
#include "inspection/export/export_exam_progress_dlg.h"
#include "base/app_context.h"
#include "base/file_saved_message.h"
#include "shell/inplace_dialogs.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "inspection/tests/exam_export_fixture.h"

namespace {

using inspection::ExamExportWorker;
using examexport::Put;

// The limit handed to both wait helpers. It is real time because the worker runs on its own
// thread.
constexpr int kWorkerWaitMs = 20000;

// The creation time is part of the report name, to the second, so adding the id keeps names apart
// even for equal stores: id 41 turns 01:05:09 into 01:05:50.
SdkStoreExamInfo BatchRecord(int id, const std::string& store) {
  SdkStoreExamInfo record = examexport::Record(0, 3, 4, 1, 1);
  record.nExamineId = id;
  record.nCreateTime += id;  // distinct names
  Put(record.achStoreName, store);
  return record;
}

// The id must be that of the inspection the worker is waiting for; an answer with another id makes
// the worker skip its current position.
SdkStoreExamDetail BatchDetail(int id) {
  SdkStoreExamDetail detail = examexport::Detail(0);
  detail.nExamineId = id;
  detail.lstCategories = {examexport::Section("Only", {examexport::Item("door", 3, 4)})};
  return detail;
}

// Plays both neighbours of the worker. The requester records each id the worker asks for, and the
// test answers through OnExamDetail when it chooses, which lets it reorder or fail answers. Three
// recording targets take the place of the batch dialog, the progress window and the main window,
// so the messages sent to them can be read back.
class FrontdeskExamExportWorkerTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    worker_ = ExamExportWorker::GetInstance();
    // Only notes the id and does not answer. The lock is needed because the call can come from the
    // worker's thread while the test thread reads the list.
    worker_->SetDetailRequester([this](int32_t id) {
      std::lock_guard<std::mutex> hold(requestsLock_);
      requests_.push_back(id);
    });
    inspection::ExamWorkbookSources sources = inspection::DefaultExamWorkbookSources();
    sources.pictureFolder = scratch_.File("pics/");
    worker_->SetWorkbookSources(sources);
    // Registers the recording targets as the windows the worker reports to.
    inspection::BatchExportDlgWindow() = batchDlg_.hwnd();
    inspection::ExportProgressDlgWindow() = progressDlg_.hwnd();
    GetAppContext()->hMainWnd = mainWnd_.hwnd();
    folder_ = scratch_.File("out");
    std::filesystem::create_directories(folder_);
  }
  // The worker goes first, because its requester captures this fixture and it may still send to
  // the targets. The window handles are cleared next, and saved-file messages still waiting are
  // then taken so that their paths are freed. That step pumps the fake UI, so it must come before
  // the base class is torn down.
  void TearDown() override {
    ExamExportWorker::ReleaseInstance();
    inspection::BatchExportDlgWindow() = nullptr;
    inspection::ExportProgressDlgWindow() = nullptr;
    SavedAnnouncements();
    GetAppContext()->hMainWnd = nullptr;
    FrontdeskUiTest::TearDown();
  }
  // The saved files the main window has been told of since the last call
  // (each announcement's path taken, so its array is freed).
  std::vector<std::string> SavedAnnouncements() {
    // Delivers messages that are still queued, so that an announcement just posted is counted.
    ui().Pump();
    std::vector<std::string> paths;
    for (const auto& message : mainWnd_.received())
      if (message.msg == WM_UI_FILE_SAVED) paths.push_back(vexbase::WideToUtf8(TakeFileSavedPath(message.wParam)));
    // Taking a path hands over its memory, so the messages are cleared to keep a later call from
    // taking the same one twice.
    mainWnd_.Clear();
    return paths;
  }
  // Returns a copy made under the lock, so callers can index it while the worker goes on adding.
  std::vector<int32_t> Requests() {
    std::lock_guard<std::mutex> hold(requestsLock_);
    return requests_;
  }
  // count is the total since the start of the test, not of the current batch, because the list is
  // never cleared. After a first batch of one, the second batch waits for 2.
  bool WaitForRequests(size_t count) {
    return PumpUntilRealTime([&] { return Requests().size() >= count; }, kWorkerWaitMs);
  }
  // Each pair is the number of positions done and the batch size, in order of arrival.
  static std::vector<std::pair<int, int>> Progress(const RecordingTarget& target) {
    std::vector<std::pair<int, int>> seen;
    for (const auto& message : target.received())
      if (message.msg == WM_UI_EXPORT_PROGRESS) seen.emplace_back(int(message.wParam), int(message.lParam));
    return seen;
  }
  // Cumulative across batches, like WaitForRequests.
  bool WaitForProgress(size_t count) {
    return PumpUntilRealTime([&] { return Progress(progressDlg_).size() >= count; }, kWorkerWaitMs);
  }
  // Sorted because directory iteration has no fixed order; expected lists must be sorted too.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Asks the worker's own naming function, so tests do not repeat the format. The result ends in
  // .xlsx even when a text report is going to be written.
  std::string ReportName(const SdkStoreExamInfo& record, int id) {
    return vexbase::WideToUtf8(ExamExportWorker::ReportFileName(record, BatchDetail(id)));
  }

  vextest::TempDir scratch_;
  std::string folder_;
  ExamExportWorker* worker_ = nullptr;
  RecordingTarget batchDlg_;
  RecordingTarget progressDlg_;
  RecordingTarget mainWnd_;
  std::mutex requestsLock_;
  std::vector<int32_t> requests_;
};

TEST_F(FrontdeskExamExportWorkerTest, ThreeChosenInspectionsAreRequestedWrittenAndReportedInOrder) {
  const std::vector<SdkStoreExamInfo> records = {BatchRecord(11, "North"), BatchRecord(12, "South"),
                                                 BatchRecord(13, "East"), BatchRecord(14, "West")};
  worker_->SetFolder(vexbase::Utf8ToWide(folder_));
  // The chosen ids are neither in the order of the records nor complete: the worker must follow
  // 13, 11, 14 and never ask for 12.
  worker_->SetTasks(records, {13, 11, 14});
  // An empty detail sets the batch going; no request is waited for before it. The return value
  // tells whether a batch was there to wake.
  EXPECT_TRUE(worker_->OnExamDetail(SdkStoreExamDetail{}));
  // Waits for each request before answering it, and answers with the very id asked for, so every
  // position matches.
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(WaitForRequests(step + 1));
    worker_->OnExamDetail(BatchDetail(Requests()[step]));
  }
  ASSERT_TRUE(WaitForProgress(3));
  EXPECT_EQ(Requests(), (std::vector<int32_t>{13, 11, 14}));
  // The batch dialog hears only of the start, while the progress window gets one message for each
  // finished position.
  EXPECT_EQ(Progress(batchDlg_), (std::vector<std::pair<int, int>>{{0, 3}}));
  EXPECT_EQ(Progress(progressDlg_), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  std::vector<std::string> expected = {ReportName(records[0], 11), ReportName(records[2], 13),
                                       ReportName(records[3], 14)};
  std::sort(expected.begin(), expected.end());
  // Comparing the whole folder also shows that no temporary file is left behind and that
  // inspection 12 has no report.
  EXPECT_EQ(Files(), expected);
  // Looking for the store name proves that answer 13 was paired with its own record and not with
  // the first one in the list.
  EXPECT_EQ(examexport::ReadWorkbook(folder_ + "/" + ReportName(records[2], 13), scratch_, "east").count(
                "v A5 Shop name：East"),
            1u);
  const inspection::ExamExportTally tally = worker_->Tally();
  EXPECT_EQ(tally.written, 3);
  EXPECT_EQ(tally.skipped, 0);
  EXPECT_FALSE(worker_->IsBusy()) << "folder and lists are emptied after the last";
  EXPECT_EQ(SavedAnnouncements(), (std::vector<std::string>{folder_ + "/" + ReportName(records[3], 14)}))
      << "the batch's end names its last report, once";
  EXPECT_FALSE(worker_->OnExamDetail(BatchDetail(11))) << "no batch, nothing to wake";
}

// A whole page in order: an answer for another inspection, a failed
// answer and a report already present each skip their position, counted.
TEST_F(FrontdeskExamExportWorkerTest, MismatchedFailedAndExistingReportsAreSkippedAndCounted) {
  const std::vector<SdkStoreExamInfo> records = {BatchRecord(21, "A"), BatchRecord(22, "B"), BatchRecord(23, "C"),
                                                 BatchRecord(24, "D")};
  const std::string keptName = ReportName(records[2], 23);
  // Removes the five characters of ".xlsx" and adds ".txt", the name the worker looks for once
  // text reports are on.
  const std::string kept = folder_ + "/" + keptName.substr(0, keptName.size() - 5) + ".txt";
  vextest::WriteFile(kept, "kept");
  worker_->SetTextReports(true);
  // Here the folder ends in a separator, unlike in the test above; the announced path must still
  // contain just one.
  worker_->SetFolder(vexbase::Utf8ToWide(folder_ + "/"));
  // An empty choice means every record, in list order.
  worker_->SetTasks(records, {});
  worker_->OnExamDetail(SdkStoreExamDetail{});
  ASSERT_TRUE(WaitForRequests(1));
  worker_->OnExamDetail(BatchDetail(22));  // out of order: position 0 is skipped
  ASSERT_TRUE(WaitForRequests(2));
  SdkResult failed{};
  failed.nCode = 7;
  // Carries the id that position 1 is waiting for, so the skip can only come from the failed
  // result and not from a mismatch.
  SdkStoreExamDetail answer = BatchDetail(22);
  // A failed answer, through the relay's hand-over: position 1 is skipped.
  ASSERT_TRUE(HandleInPlaceDialogRow(WM_HUB_EXAM_DETAILS2_RSP, reinterpret_cast<WPARAM>(&failed),
                                     reinterpret_cast<LPARAM>(&answer)));
  ASSERT_TRUE(WaitForRequests(3));
  worker_->OnExamDetail(BatchDetail(23));  // its report is there: left alone
  ASSERT_TRUE(WaitForRequests(4));
  worker_->OnExamDetail(BatchDetail(24));
  ASSERT_TRUE(WaitForProgress(4));
  EXPECT_EQ(Requests(), (std::vector<int32_t>{21, 22, 23, 24}));
  // Skipped positions advance the progress as well, so it reaches 4 of 4 with a single report
  // written.
  EXPECT_EQ(Progress(progressDlg_).back(), std::make_pair(4, 4));
  EXPECT_EQ(vextest::ReadFile(kept), "kept");
  const std::string text = ReportName(records[3], 24);
  // Store C sorts before store D, which puts the kept file first.
  EXPECT_EQ(Files(), (std::vector<std::string>{std::filesystem::path(kept).filename(),
                                               text.substr(0, text.size() - 5) + ".txt"}));
  const inspection::ExamExportTally tally = worker_->Tally();
  EXPECT_EQ(tally.written, 1);
  EXPECT_EQ(tally.skipped, 3);
  EXPECT_EQ(tally.failed, 0);
  EXPECT_EQ(SavedAnnouncements(), (std::vector<std::string>{folder_ + "/" + text.substr(0, text.size() - 5) + ".txt"}))
      << "the text report written, not the one left in place";
}

TEST_F(FrontdeskExamExportWorkerTest, AMissingFolderSkipsAndAnUnwritableReportFails) {
  // The folder "gone" is never created. Its position counts as skipped, not failed, because no
  // write is tried.
  worker_->SetFolder(vexbase::Utf8ToWide(scratch_.File("gone")));
  worker_->SetTasks({BatchRecord(31, "A")}, {});
  worker_->OnExamDetail(SdkStoreExamDetail{});
  ASSERT_TRUE(WaitForRequests(1));
  worker_->OnExamDetail(BatchDetail(31));
  ASSERT_TRUE(WaitForProgress(1));
  EXPECT_EQ(worker_->Tally().skipped, 1);
  EXPECT_TRUE(SavedAnnouncements().empty()) << "a batch that wrote nothing announces nothing";

  // Neither the workbook nor its text fallback can be written (folders
  // stand where the files would go): the failure is counted, not shown as
  // done.
  const SdkStoreExamInfo blocked = BatchRecord(32, "B");
  const std::string name = ReportName(blocked, 32);
  // The workbook is first written under a hidden name that holds the process id and ends in .part.
  // A folder of that name makes opening it fail.
  std::filesystem::create_directories(folder_ + "/." + name + "." + std::to_string(::getpid()) + ".part");
  // Blocks the text report that is tried after the workbook, so both ways out are closed.
  std::filesystem::create_directories(folder_ + "/" + name.substr(0, name.size() - 5) + ".txt");
  // The folder has to be set again, because the worker empties it at the end of a batch.
  worker_->SetFolder(vexbase::Utf8ToWide(folder_));
  worker_->SetTasks({blocked}, {});
  worker_->OnExamDetail(SdkStoreExamDetail{});
  // Two requests in all: one from the first batch and one from this one.
  ASSERT_TRUE(WaitForRequests(2));
  worker_->OnExamDetail(BatchDetail(32));
  ASSERT_TRUE(WaitForProgress(2));
  EXPECT_EQ(worker_->Tally().failed, 1);
  EXPECT_EQ(worker_->Tally().written, 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/" + name));
  EXPECT_TRUE(SavedAnnouncements().empty());
}

TEST_F(FrontdeskExamExportWorkerTest, ReportNamesFromServiceTextsAreOneSafeBoundedComponent) {
  SdkStoreExamInfo record = BatchRecord(41, "a/b:c<d>e?f\"g*h|i\\j");
  const std::string name = ReportName(record, 41);
  // Characters that are not allowed in file names are dropped, not replaced, so the ten letters
  // close up. The 41 seconds added for the id give 01:05:50.
  EXPECT_EQ(name, "assessment-Morning round-Template 1-abcdefghij-C301(20260101010550).xlsx");
  Put(record.achStoreName, "..");
  // Together with the mission title below, this asks for far more than the limit unless the fields
  // themselves cut the text.
  Put(record.achTitle, std::string(120, 'x'));
  SdkStoreExamDetail detail = BatchDetail(41);
  Put(detail.achMissionTitle, std::string(120, 'y'));
  const std::string longName = vexbase::WideToUtf8(ExamExportWorker::ReportFileName(record, detail));
  // The limit counts UTF-8 bytes and leaves 200 for the name before the five of ".xlsx".
  EXPECT_LE(longName.size(), 205u);
  EXPECT_EQ(longName.find('/'), std::string::npos);
  // The cut must fall before the extension, or the report would lose its type.
  EXPECT_EQ(longName.substr(longName.size() - 5), ".xlsx");
}

TEST_F(FrontdeskExamExportWorkerTest, TheProgressWindowShowsCountsTheFinishAndGuardsAnEmptyBatch) {
  // Takes out the recording target from SetUp, so that the handle checked below can only have been
  // set by the real window.
  inspection::ExportProgressDlgWindow() = nullptr;
  inspection::CExportExamProgressDlg* dialog = inspection::ShowExportProgress(vexbase::Utf8ToWide(folder_));
  ASSERT_NE(dialog, nullptr);
  HWND window = dialog->GetHWND();
  // Creating the window registers its handle, which is how progress messages find it. The handle
  // is read with load() because it is shared with the worker's thread.
  EXPECT_EQ(inspection::ExportProgressDlgWindow().load(), window);
  auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(dialog->GetPaintManager().FindControl(L"DownloadProgress"));
  DirectUICore::CControlUI* label = dialog->GetPaintManager().FindControl(L"LbProgress");
  DirectUICore::CControlUI* status = dialog->GetPaintManager().FindControl(L"LbStatus");
  DirectUICore::CControlUI* ok = dialog->GetPaintManager().FindControl(L"BtnOK");
  DirectUICore::CControlUI* view = dialog->GetPaintManager().FindControl(L"BtnViewReport");
  ASSERT_TRUE(bar && label && status && ok && view);
  ::SendMessageW(window, WM_UI_EXPORT_PROGRESS, 1, 3);
  EXPECT_EQ(label->GetText(), L"1/3");
  // 1 * 100 / 3 is 33 in whole numbers.
  EXPECT_EQ(bar->GetValue(), 33);
  EXPECT_EQ(status->GetText(), L"Exporting...");
  EXPECT_FALSE(ok->IsVisible());
  EXPECT_FALSE(view->IsVisible());
  ::SendMessageW(window, WM_UI_EXPORT_PROGRESS, 3, 3);
  EXPECT_EQ(bar->GetValue(), 100);
  EXPECT_EQ(status->GetText(), L"finish");
  // The two buttons appear only once the count has reached the total.
  EXPECT_TRUE(ok->IsVisible());
  EXPECT_TRUE(view->IsVisible());
  ::SendMessageW(window, WM_UI_EXPORT_PROGRESS, 0, 0);
  EXPECT_EQ(label->GetText(), L"0/0");
  // With a total of zero there is no ratio to work out, so the bar counts as full.
  EXPECT_EQ(bar->GetValue(), 100);
  // A second batch replaces the window.
  inspection::CExportExamProgressDlg* second = inspection::ShowExportProgress(vexbase::Utf8ToWide(folder_));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(inspection::ExportProgressDlgWindow().load(), second->GetHWND());
  ::SendMessageW(second->GetHWND(), WM_CLOSE, 0, 0);
  // Closing clears the registered handle, so later progress is not sent to a destroyed window.
  EXPECT_EQ(inspection::ExportProgressDlgWindow().load(), nullptr);
}

}  // namespace
