// The batch export dialog on the fake business layer, driven by the UI
// driver under the manual clock (TZ=UTC): the page request and its
// answer's rows, ticks and the select-all box, paging, the export of the
// ticked rows and of all records up to 1000, dates limited to the present
// and ordered, a failed answer, and every control of its event table.
#include <gtest/gtest.h>
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/testsupport/temp_dir.h>

#include <filesystem>
#include <mutex>

#include "inspection/export/batch_export_dlg.h"
#include "inspection/export/exam_export_worker.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "inspection/tests/exam_export_fixture.h"
#include "ui/lang_text.h"

namespace {

using inspection::CBatchExportDlg;
using inspection::ExamPageQuery;

// The id also goes into the store name, so records of different pages differ in more than their
// number.
SdkStoreExamInfo BatchDlgRecord(int id) {
  SdkStoreExamInfo record = examexport::Record(0, 3, 4, 5, 1);
  record.nExamineId = id;
  examexport::Put(record.achStoreName, "Store " + std::to_string(id));
  return record;
}

// total counts the whole result, while count is the number of rows on this page. The page count
// rounds up: 20 records at 16 a page give 35 / 16 = 2. A page size of 0 gives 0 pages instead of a
// division by zero.
SdkStoreExamPage BatchDlgPage(int total, int first, int count, int pageSize, int current) {
  SdkStoreExamPage page;
  page.nTotalCount = total;
  page.nCurrentPage = current;
  page.nPageCount = pageSize;
  page.nPages = pageSize > 0 ? (total + pageSize - 1) / pageSize : 0;
  for (int i = 0; i < count; ++i) page.vecItems.push_back(BatchDlgRecord(first + i));
  return page;
}

SdkUserInfo BatchDlgUser(int id, const std::string& name) {
  SdkUserInfo user = examexport::User(name);
  user.dwUserId = id;
  return user;
}

// Stands in for the service: page requests are collected in queries_ and the worker's requests for
// single inspections in details_, and nothing is answered until a test calls Answer. details_ has
// a lock because the worker's requester fills it while the test polls it.
class FrontdeskBatchExportDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    CBatchExportDlg::SetExamPageRequester([this](const ExamPageQuery& query) { queries_.push_back(query); });
    inspection::ExamExportWorker::GetInstance()->SetDetailRequester([this](int32_t id) {
      std::lock_guard<std::mutex> hold(detailLock_);
      details_.push_back(id);
    });
    folder_ = scratch_.File("out");
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // A test may leave the dialog open, so it is closed and its messages are pumped before the
    // worker is released. The page requester captures this fixture and is therefore cleared before
    // the fixture goes.
    if (HWND open = inspection::BatchExportDlgWindow().load()) ::SendMessageW(open, WM_CLOSE, 0, 0);
    ui().Pump();
    inspection::ExamExportWorker::ReleaseInstance();
    CBatchExportDlg::SetExamPageRequester(nullptr);
    FrontdeskUiTest::TearDown();
  }
  HWND Open(inspection::BatchExportFilter filter = {}) {
    HWND window = inspection::ShowBatchExportDlg(nullptr, std::move(filter));
    ui().Pump();
    // Points the dialog at the scratch folder, so an export started by a test has an existing
    // directory to save to.
    if (auto* edit = ui().Find(L"EditSaveDir")) edit->SetText(vexbase::Utf8ToWide(folder_));
    return window;
  }
  CBatchExportDlg* Dialog() {
    return CBatchExportDlg::Current();
  }
  // Plays the service's reply; a nonzero code makes it a failed one. The message is sent and not
  // posted because it carries pointers to result and page, which need to live only until the
  // handler returns.
  void Answer(const SdkStoreExamPage& page, int code = 0) {
    SdkResult result{};
    result.nCode = code;
    ::SendMessageW(inspection::BatchExportDlgWindow(), WM_UI_EXAM_EXPORT_LIST, reinterpret_cast<WPARAM>(&result),
                   reinterpret_cast<LPARAM>(&page));
    ui().Pump();
  }
  DirectUICore::CListUI* List() { return static_cast<DirectUICore::CListUI*>(ui().Find(L"CkExamCompleteList")); }
  DirectUICore::COptionUI* RowBox(int row) {
    // The row must already exist, so tests fill the list with Answer first. The box is looked up
    // inside its row because each row has a control of the same name.
    auto* item = static_cast<DirectUICore::CContainerUI*>(List()->GetItemAt(row));
    return static_cast<DirectUICore::COptionUI*>(item->FindSubControl(L"BtnChoose"));
  }
  void ClickControl(DirectUICore::CControlUI* control) {
    // Freshly added rows need a layout pass before their positions can be used for the click in
    // the middle. A failed assertion here ends only this helper, not the test that called it.
    control->GetManager()->UpdateLayout();
    const RECT place = control->GetPos();
    ASSERT_TRUE(ui().ClickAt(*control->GetManager(), {(place.left + place.right) / 2, (place.top + place.bottom) / 2}));
  }
  void PickDay(const wchar_t* calendarName, int year, int month, int day) {
    auto* calendar = static_cast<DirectUICore::CCalendarUI*>(ui().Find(calendarName));
    ASSERT_TRUE(ui().PickDate(*calendar, DirectUICore::UIDate{year, month, day}));
  }
  std::vector<int32_t> Details() {
    std::lock_guard<std::mutex> hold(detailLock_);
    return details_;
  }
  std::wstring Notice() { return ui().Text(L"note"); }

  vextest::TempDir scratch_;
  std::string folder_;
  std::vector<ExamPageQuery> queries_;
  std::mutex detailLock_;
  std::vector<int32_t> details_;
};

TEST_F(FrontdeskBatchExportDlgTest, OpensWithTheFilterAndFillsSixteenRowsWithTicksAndPaging) {
  inspection::BatchExportFilter filter;
  filter.storeIds = {31, 32};
  filter.creators = {BatchDlgUser(7, "Ann"), BatchDlgUser(9, "Cid")};
  filter.auditors = {BatchDlgUser(4, "Bob")};
  filter.startText = "2023-11-01 00:00:00";
  // The day is the fourth value, as the button text 2023-11-01 checked below shows; the third is
  // left at 0.
  filter.startDate = {2023, 11, 0, 1, 0, 0, 0, 0};
  filter.endText = "2023-11-05 23:59:59";
  filter.endDate = {2023, 11, 0, 5, 0, 0, 0, 0};
  ASSERT_NE(Open(filter), nullptr);
  ASSERT_EQ(queries_.size(), 1u) << "the dialog queries page 1 when it opens";
  EXPECT_EQ(queries_[0].page, 1);
  EXPECT_EQ(queries_[0].pageSize, 16);
  EXPECT_EQ(queries_[0].storeIds, "31,32");
  EXPECT_EQ(queries_[0].creatorIds, "7,9");
  EXPECT_EQ(queries_[0].auditorIds, "4");
  EXPECT_EQ(queries_[0].startTime, "2023-11-01 00:00:00");
  EXPECT_EQ(queries_[0].endTime, "2023-11-05 23:59:59");
  EXPECT_EQ(ui().Text(L"BtnCreatorName"), L"Ann,Cid");
  EXPECT_EQ(ui().Text(L"BtnCldarFrom"), L"2023-11-01");
  EXPECT_EQ(ui().Text(L"BtnStoreName"), LangText("STRING_STORE_EXAMQUERY")) << "stores unknown to the tree";

  // The first of two pages, with ids 100 to 115, so row 3 is inspection 103.
  Answer(BatchDlgPage(20, 100, 16, 16, 1));
  ASSERT_EQ(List()->GetCount(), 16);
  EXPECT_TRUE(ui().Visible(L"ExamPagingQuery"));
  EXPECT_EQ(ui().Text(L"LblExamTotalPage"), L"2");
  EXPECT_EQ(ui().Text(L"LblExamQueryCount"), L"total20 each page 16");
  EXPECT_EQ(Dialog()->TotalCount(), 20);

  ClickControl(RowBox(0));
  ClickControl(RowBox(3));
  EXPECT_EQ(Dialog()->TickedIds(), (std::vector<int32_t>{100, 103}));
  ClickControl(RowBox(0));
  EXPECT_EQ(Dialog()->TickedIds(), (std::vector<int32_t>{103})) << "unticking removes the id";
  // Row 3 is still ticked at this point, so the expected 16 also shows that its id is not added
  // twice.
  ClickControl(ui().Find(L"BtnChooseAll"));
  EXPECT_EQ(Dialog()->TickedIds().size(), 16u);
  EXPECT_TRUE(RowBox(15)->IsSelected());
  ClickControl(ui().Find(L"BtnChooseAll"));
  EXPECT_TRUE(Dialog()->TickedIds().empty());
  EXPECT_FALSE(RowBox(3)->IsSelected());

  ClickControl(ui().Find(L"BtnExamQueryPre"));
  EXPECT_EQ(queries_.size(), 1u) << "no previous page before page 1";
  ClickControl(ui().Find(L"BtnExamQueryNext"));
  ASSERT_EQ(queries_.size(), 2u);
  EXPECT_EQ(queries_[1].page, 2);
  // This tick is made while page 2 is still unanswered and the old rows are listed; the answer
  // must drop it together with them.
  ClickControl(RowBox(1));
  Answer(BatchDlgPage(20, 116, 4, 16, 2));
  EXPECT_EQ(List()->GetCount(), 4);
  EXPECT_TRUE(Dialog()->TickedIds().empty()) << "ticks do not survive a page";
  // Page 2 is the last of two, so the request stays at 2 and does not move on to 3.
  ClickControl(ui().Find(L"BtnExamQueryNext"));
  ASSERT_EQ(queries_.size(), 3u);
  EXPECT_EQ(queries_[2].page, 2) << "next on the last page asks for it again";
}

TEST_F(FrontdeskBatchExportDlgTest, TheTickedRowsOfThePageGoToTheWorker) {
  ASSERT_NE(Open(), nullptr);
  Answer(BatchDlgPage(3, 200, 3, 16, 1));
  ClickControl(ui().Find(L"BtnExport"));
  EXPECT_TRUE(ui().Enabled(L"BtnExport")) << "nothing ticked: nothing happens";
  // Row 2 is ticked before row 0, so finding 202 first below shows that the ids go out in the
  // order of ticking, not of the rows.
  ClickControl(RowBox(2));
  ClickControl(RowBox(0));
  ClickControl(ui().Find(L"BtnExport"));
  EXPECT_FALSE(ui().Enabled(L"BtnExport"));
  // The worker does not follow the manual clock, so the test pumps messages in real time, for at
  // most 20 seconds.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Details().empty(); }, 20000));
  EXPECT_EQ(Details().front(), 202) << "the worker asks for the first ticked inspection";
  ASSERT_TRUE(PumpUntilRealTime([&] { return inspection::ExportProgressDlgWindow().load() != nullptr; }, 20000))
      << "the worker's first step opens the progress window";
  EXPECT_TRUE(ui().Enabled(L"BtnClose")) << "the dialog may be closed while the export goes on";
  EXPECT_FALSE(ui().Enabled(L"BtnExportAll"));
  ::SendMessageW(inspection::ExportProgressDlgWindow().load(), WM_CLOSE, 0, 0);
  // No inspection detail was ever answered, so the batch cannot have ended; closing the progress
  // window must not end it either.
  EXPECT_TRUE(inspection::ExamExportWorker::GetInstance()->IsBusy());
}

// "Download all" is told by the request's page size, never by a count.
TEST_F(FrontdeskBatchExportDlgTest, DownloadAllTakesAtMostAThousandRecords) {
  struct Case {
    int total;
    bool requested;
  };
  // The case that starts an export comes last, because it leaves the worker with a batch that no
  // answer finishes.
  for (const Case c : {Case{1001, false}, Case{0, false}, Case{1000, true}}) {
    SCOPED_TRACE(c.total);
    queries_.clear();
    ASSERT_NE(Open(), nullptr);
    Answer(BatchDlgPage(c.total, 1, c.total > 0 ? 16 : 0, 16, 1));
    // Drops the query made on opening, so the count below belongs to the button alone.
    queries_.clear();
    ClickControl(ui().Find(L"BtnExportAll"));
    ASSERT_EQ(queries_.size(), c.requested ? 1u : 0u);
    if (c.total > 1000) {
      EXPECT_EQ(Notice(), LangText("STRING_EXPORT_AT_MOST_1000_TIP"));
    }
    if (!c.requested) continue;
    EXPECT_EQ(queries_[0].page, 1);
    EXPECT_EQ(queries_[0].pageSize, 1000);
    EXPECT_FALSE(ui().Enabled(L"BtnExportAll"));
    // The page size of 1000, unlike the list's 16, marks this as the reply to download all: its
    // ids from 5000 on go to the worker and the 16 listed rows stay.
    Answer(BatchDlgPage(1000, 5000, 1000, 1000, 1));
    EXPECT_EQ(List()->GetCount(), 16) << "the answer of download all is no list page";
    ASSERT_TRUE(PumpUntilRealTime([&] { return !Details().empty(); }, 20000));
    EXPECT_EQ(Details().front(), 5000);
  }
}

TEST_F(FrontdeskBatchExportDlgTest, DatesAreLimitedToThePresentAndTheStartMayNotPassTheEnd) {
  // The manual clock stands at 2023-11-14 22:13:20 UTC.
  ASSERT_NE(Open(), nullptr);
  // The 20th lies after the clock's 14th, so the start becomes the present moment with its time of
  // day and not midnight.
  PickDay(L"BtnCldarFrom", 2023, 11, 20);
  EXPECT_EQ(Dialog()->Filter().startText, "2023-11-14 22:13:20") << "a future start is now";
  EXPECT_EQ(ui().Text(L"BtnCldarFrom"), L"2023-11-14");
  // A future end is cut to the present day but keeps 23:59:59, which is later than the clock's
  // 22:13:20.
  PickDay(L"BtnCldarTo", 2023, 12, 2);
  EXPECT_EQ(Dialog()->Filter().endText, "2023-11-14 23:59:59");
  PickDay(L"BtnCldarFrom", 2023, 11, 3);
  EXPECT_EQ(Dialog()->Filter().startText, "2023-11-03 00:00:00");
  // An end on the 1st would come before the start on the 3rd, so the pick is refused with a notice
  // and the earlier end remains.
  PickDay(L"BtnCldarTo", 2023, 11, 1);
  EXPECT_EQ(Notice(), LangText("STRING_START_BEFORE_END_TIP"));
  EXPECT_EQ(Dialog()->Filter().endText, "2023-11-14 23:59:59") << "the dates stay";
  // Opening the dialog has already made a query, so the search is checked against the count so
  // far.
  const size_t before = queries_.size();
  ClickControl(ui().Find(L"BtnSerachExamination"));
  ASSERT_EQ(queries_.size(), before + 1) << "a date pick does not query; the search does";
  EXPECT_EQ(queries_.back().startTime, "2023-11-03 00:00:00");
  EXPECT_EQ(queries_.back().endTime, "2023-11-14 23:59:59");
}

TEST_F(FrontdeskBatchExportDlgTest, AStartAfterTheEndIsDroppedAndAFailedAnswerFreesTheButtons) {
  inspection::BatchExportFilter filter;
  filter.startText = "2023-11-09 00:00:00";
  // The end is a week before the start; the checks below expect both times to be sent empty, not
  // just the start.
  filter.endText = "2023-11-02 23:59:59";
  ASSERT_NE(Open(filter), nullptr);
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0].startTime, "");
  EXPECT_EQ(queries_[0].endTime, "");
  EXPECT_EQ(Dialog()->Filter().startText, "");
  Answer(BatchDlgPage(5, 1, 5, 16, 1));
  ClickControl(ui().Find(L"BtnExportAll"));
  // A failed reply with an empty page: the buttons come back and the total falls from 5 to 0,
  // while the five rows remain.
  Answer(SdkStoreExamPage{}, 11);
  EXPECT_TRUE(ui().Enabled(L"BtnExportAll"));
  EXPECT_TRUE(ui().Enabled(L"BtnClose"));
  EXPECT_EQ(Dialog()->TotalCount(), 0) << "download all does nothing until a query succeeds";
  EXPECT_EQ(List()->GetCount(), 5) << "the list stays";
}

TEST_F(FrontdeskBatchExportDlgTest, RowTextsFollowTheKindOfScore) {
  struct Case {
    int type;
    int judgeTotal;
    int auditStatus;
    std::wstring score;
    std::wstring time;
  };
  // Type 1 shows a percentage. Type 3 shows the judged score over its total even when that total
  // is 0, as in 2/0. Type 0 does so only when the total is above 0, as in 2/6, and otherwise shows
  // 3.00/4.00. The second row, with type 3 and audit status 3, has a single time where the others
  // have a span.
  const Case cases[] = {
      {1, 0, 0, L"3.00%", L"20260101 00:00:00-20260101 00:11:01"},
      {3, 0, 3, L"3.00 2/0", L"20260101 01:05:09"},
      {0, 6, 1, L"3.00 2/6", L"20260101 00:00:00-20260101 00:11:01"},
      {0, 0, 2, L"3.00/4.00", L"20260101 00:00:00-20260101 00:11:01"},
  };
  for (const Case& c : cases) {
    SdkStoreExamInfo record = examexport::Record(c.type, 3, 4, 5, 1);
    record.nJudgeScore = 2;
    record.nJudgeTotalScore = c.judgeTotal;
    record.nAuditStatus = c.auditStatus;
    EXPECT_EQ(inspection::BatchRowScoreText(record), c.score);
    EXPECT_EQ(inspection::BatchRowTimeText(record), c.time);
  }
}

// The progress hand-over and timer 5342: the buttons come back once the
// worker's batch has ended.
TEST_F(FrontdeskBatchExportDlgTest, ProgressOpensTheProgressWindowAndTheTimerFreesTheButtons) {
  ASSERT_NE(Open(), nullptr);
  Answer(BatchDlgPage(1, 300, 1, 16, 1));
  ClickControl(RowBox(0));
  // Starts the export so that the buttons are disabled. The progress message is then sent by hand,
  // which spares the test a wait in real time for the worker's first step.
  ClickControl(ui().Find(L"BtnExport"));
  ::SendMessageW(inspection::BatchExportDlgWindow(), WM_UI_EXPORT_PROGRESS, 0, 1);
  ui().Pump();
  EXPECT_NE(inspection::ExportProgressDlgWindow().load(), nullptr);
  EXPECT_TRUE(ui().Enabled(L"BtnClose"));
  EXPECT_FALSE(ui().Enabled(L"BtnExport"));
  // Clear and an empty task list leave the worker with nothing to do, which stands for a batch
  // that has ended.
  inspection::ExamExportWorker::GetInstance()->Clear();
  inspection::ExamExportWorker::GetInstance()->SetTasks({}, {});
  // Moves only the manual clock; timer 5342 has to fire within these 1100 milliseconds and find
  // the worker idle.
  ui().Advance(1100);
  EXPECT_TRUE(ui().Enabled(L"BtnExport"));
  EXPECT_TRUE(ui().Enabled(L"BtnExportAll"));
  // The progress window is separate from the dialog that TearDown closes, so the test closes it
  // itself.
  if (HWND progress = inspection::ExportProgressDlgWindow().load()) ::SendMessageW(progress, WM_CLOSE, 0, 0);
}

}  // namespace
