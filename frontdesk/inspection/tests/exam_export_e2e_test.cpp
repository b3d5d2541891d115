// End to end: the simulator's finished inspections exported as a batch by
// the worker through hublet's second detail request, the relay and
// apigate; their pictures downloaded from the simulator's storage; every
// report opens in an independent reader with its pictures in place; and
// the same batch started from the batch export dialog.
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cloudsim/services.h"
#include "inspection/export/batch_export_dlg.h"
#include "inspection/export/exam_export_worker.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "base/wm_ui_ids.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"
#include "inspection/tests/exam_export_fixture.h"
#include "ui/lang_text.h"

namespace {

// Runs the batch export of finished inspections against a simulator, from sign-in to the workbooks
// on disk. One test drives the worker directly with records taken from the SDK and recording
// windows in place of the two dialogs; the other starts from the batch dialog and its export-all
// button. In both, the save folder has to be set before the export starts, and PumpUntilRealTime
// keeps messages moving until the results are in. The worker and the two window slots outlive a
// test, so TearDown resets them.
constexpr int kExportWaitMs = 15000;
constexpr int kExportStoreId = 301;

// Cuts the scheme and host off an address and turns %20 into a space, to match the path the
// simulator is scripted with: /pics/a%20b.jpg after the host gives /pics/a b.jpg. Without a
// scheme, or without a slash after the host, the result is empty. Other escapes and a query stay
// as they are.
std::string ExportUrlPath(const std::string& url) {
  const size_t host = url.find("://");
  const size_t slash = host == std::string::npos ? std::string::npos : url.find('/', host + 3);
  std::string path = slash == std::string::npos ? std::string() : url.substr(slash);
  for (size_t at = path.find("%20"); at != std::string::npos; at = path.find("%20")) path.replace(at, 3, " ");
  return path;
}

// The list record of an inspection as the app centre's page holds it.
SdkStoreExamInfo ExportListRecord(const SdkStoreExamDetail& detail) {
  SdkStoreExamInfo exam{};
  exam.nType = 0;
  exam.nStoreId = detail.nStoreId;
  exam.nExamineId = detail.nExamineId;
  exam.fScore = detail.fScore;
  exam.fTotalScore = detail.fTotalScore;
  exam.nItemCount = detail.nItemCount;
  exam.nFullMark = detail.nItemCount;
  exam.nPicItemCount = detail.nPicItemCount;
  exam.nStartExamine = detail.nStartExamine;
  exam.nEndExamine = detail.nEndExamine;
  exam.nCreateTime = detail.nCreateTime;
  // The sizes are those of the target arrays, so the arrays in the detail have to be at least as
  // long. Whole arrays are copied, terminators included.
  std::memcpy(exam.achStoreName, detail.achStoreName, sizeof(exam.achStoreName));
  std::memcpy(exam.achStoreCode, detail.achStoreCode, sizeof(exam.achStoreCode));
  std::memcpy(exam.achTitle, detail.achTitle, sizeof(exam.achTitle));
  return exam;
}

class FrontdeskExamExportE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
    options.examPicturesInStorage = true;
    ASSERT_NO_FATAL_FAILURE(StartSimulator(options));
    StartUi();
  }
  void TearDown() override {
    // The worker goes first, while the simulator is still up. The slots are then set to null, as
    // the windows named in them may be gone with the test that put them there.
    inspection::ExamExportWorker::ReleaseInstance();
    inspection::BatchExportDlgWindow() = nullptr;
    inspection::ExportProgressDlgWindow() = nullptr;
    SimWorldTest::TearDown();
  }
};

TEST_F(FrontdeskExamExportE2eTest, ABatchOfFinishedInspectionsIsWrittenAsWorkbooksWithTheirPictures) {
  const cloudsim::World world = sim_->WorldCopy();
  const cloudsim::Account account = world.accounts.front();
  // Done before signing in, so the app meets a world that already has the store. A slash used as
  // it stands in a file name would be read as a folder, and the report would be missing from the
  // flat listing further down.
  sim_->EditWorld([&](cloudsim::World& edited) {
    cloudsim::Store store = edited.stores.front();
    store.id = kExportStoreId;
    store.name = "North/One";  // a separator in a service text
    store.code = "C301";
    edited.stores.push_back(store);
  });
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kExportWaitMs));
  HubletQzSdk* sdk = GetQzSdkPtr();
  ASSERT_NE(sdk, nullptr);

  // The page's records of the two finished inspections.
  std::vector<SdkStoreExamInfo> records;
  for (int id : {7001, 7002}) {
    // The query only asks; the detail is there once GetExamDetail returns 1, so the wait polls it
    // while messages are pumped.
    sdk->SendQueryExamDetails(id, 1);
    SdkStoreExamDetail detail;
    ASSERT_TRUE(PumpUntilRealTime([&] { return sdk->GetExamDetail(&detail, id) == 1; }, kExportWaitMs)) << id;
    records.push_back(ExportListRecord(detail));
  }
  // The storage serves every picture as a real JPEG.
  vextest::TempDir scratch;
  ASSERT_TRUE(vexgfx::Picture(320, 180, 0xFF3355AA).SaveJpeg(scratch.File("source.jpg")));
  const std::string jpeg = vextest::ReadFile(scratch.File("source.jpg"));
  int pictures = 0;
  for (int id : {7001, 7002}) {
    SdkStoreExamDetail detail;
    sdk->GetExamDetail(&detail, id);
    for (const SdkExamCategory& group : detail.lstCategories)
      for (const SdkExamResultItem& item : group.lstItems)
        for (const SdkExamItemPicture& picture : item.lstPictures) {
          // Every picture address gets the same JPEG, and the count kept here is what the placed
          // pictures are compared with at the end.
          sim_->Script({cloudsim::kStorageService, "GET", ExportUrlPath(picture.achUrl)},
                       cloudsim::Answer::Text(200, jpeg, "image/jpeg"));
          ++pictures;
        }
  }
  // Without this, a world with no pictures would pass the last check as 0 equal to 0.
  ASSERT_GT(pictures, 0);

  RecordingTarget batchDlg;
  RecordingTarget progressDlg;
  inspection::BatchExportDlgWindow() = batchDlg.hwnd();
  inspection::ExportProgressDlgWindow() = progressDlg.hwnd();
  const std::string folder = scratch.File("reports");
  std::filesystem::create_directories(folder);
  inspection::ExamExportWorker* worker = inspection::ExamExportWorker::GetInstance();
  worker->SetFolder(vexbase::Utf8ToWide(folder));
  worker->SetTasks(records, {});
  // Folder and tasks have to be set by now. The detail passed here is an empty one without any
  // inspection's data; the answers for the two records come while the pump runs below.
  ASSERT_TRUE(worker->OnExamDetail(SdkStoreExamDetail{}));
  const auto finished = [&] {
    for (const auto& message : progressDlg.received())
      if (message.msg == WM_UI_EXPORT_PROGRESS && message.wParam == 2 && message.lParam == 2) return true;
    return false;
  };
  ASSERT_TRUE(PumpUntilRealTime(finished, kExportWaitMs)) << "both inspections answered and written";
  EXPECT_EQ(worker->Tally().written, 2);
  EXPECT_EQ(worker->Tally().skipped, 0);

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
  ASSERT_EQ(files.size(), 2u);
  int placed = 0;
  for (const std::string& file : files) {
    EXPECT_EQ(file.substr(file.size() - 5), ".xlsx");
    EXPECT_EQ(file.find("North/One"), std::string::npos);
    const auto lines = examexport::ReadWorkbook(folder + "/" + file, scratch, "report");
    ASSERT_EQ(lines.count("unreadable"), 0u) << file;
    EXPECT_EQ(lines.count("v A1 " + vexbase::WideToUtf8(LangText("STRING_ELAV_INFO_AEP"))), 1u) << file;
    // Adds 1 for each line that starts with an i entry and holds the expected pair of numbers, and
    // 0 for the rest; the sum runs over both workbooks.
    for (const std::string& line : lines) placed += line.rfind("i ", 0) == 0 && line.find(" 1524000 889000") != std::string::npos;
  }
  EXPECT_EQ(placed, pictures) << "every picture downloaded and placed";
}

}  // namespace

namespace {

// From the batch dialog: its first page comes from the simulator through
// hublet, the relay hands the page to the dialog, "export all" asks for
// every finished inspection at page size 1000 and the worker writes each;
// the main window's saved-file box then announces the last report.
TEST_F(FrontdeskExamExportE2eTest, TheBatchDialogExportsEveryFinishedInspection) {
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kExportWaitMs));
  ASSERT_NE(inspection::OpenBatchExportDlg(nullptr), nullptr);
  inspection::CBatchExportDlg* dialog = inspection::CBatchExportDlg::Current();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->TotalCount() > 0; }, kExportWaitMs)) << "the first page";
  const int total = dialog->TotalCount();
  // The list shows one page, so its row count equals the total only while everything fits. With
  // more than 16 the check below would fail for the wrong reason.
  ASSERT_LE(total, 16) << "the small world's inspections fit one page";
  EXPECT_EQ(static_cast<DirectUICore::CListUI*>(ui().Find(L"CkExamCompleteList"))->GetCount(), total);

  vextest::TempDir scratch;
  const std::string folder = scratch.File("reports");
  std::filesystem::create_directories(folder);
  ui().Find(L"EditSaveDir")->SetText(vexbase::Utf8ToWide(folder));
  ASSERT_TRUE(ui().Click(L"BtnExportAll"));
  inspection::ExamExportWorker* worker = inspection::ExamExportWorker::GetInstance();
  const auto ended = [&] {
    const inspection::ExamExportTally tally = worker->Tally();
    // All three outcomes are summed, so a failed report ends the wait too: with 5 inspections, 4
    // written and 1 failed stop here, and the next check reports 4 against 5 instead of a timeout.
    // The worker must also be idle before its files are read.
    return tally.written + tally.skipped + tally.failed == total && !worker->IsBusy();
  };
  ASSERT_TRUE(PumpUntilRealTime(ended, kExportWaitMs * 2)) << "every inspection answered";
  EXPECT_EQ(worker->Tally().written, total);
  EXPECT_NE(inspection::ExportProgressDlgWindow().load(), nullptr) << "the progress window took over";
  // The worker tells the main window of the batch's last report; the app
  // centre shows it in the saved-file box of other exports.
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hRecordSusDlg != nullptr; }, kExportWaitMs))
      << "the saved-file box";
  EXPECT_EQ(ui().Text(L"suctip"), LangText("STRING_EXPORT_SUCC"));

  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    const auto lines = examexport::ReadWorkbook(entry.path().string(), scratch, "batch");
    EXPECT_EQ(lines.count("unreadable"), 0u) << entry.path();
  }
  // Equal counts also show that no report overwrote another, since two under the same name would
  // leave one file fewer.
  EXPECT_EQ(files, total);
  // Closes what is still open before the tear-down. Each slot is read right before its send, and
  // an empty one is skipped.
  if (HWND progress = inspection::ExportProgressDlgWindow().load()) ::SendMessageW(progress, WM_CLOSE, 0, 0);
  if (HWND open = inspection::BatchExportDlgWindow().load()) ::SendMessageW(open, WM_CLOSE, 0, 0);
}

}  // namespace
