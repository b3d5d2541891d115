// The download manager page in the main window on the fake business layer:
// the initial load, the rows as the task notifications move them (record
// and URL tasks, the key rules, the 99% rules), selection, the button rule
// and the commands with the calls they make.
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/directui/progress.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/helpers/app_paths.h"
#include "tests/main_wnd_fixture.h"
#include "playback/downloads/download_page.h"
#include "playback/tests/download_rows.h"
#include "playback/downloads/download_record_init.h"
#include "testkit/layout_check.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

// Times in the fixtures are offsets from this midnight, so the expected row texts can be worked
// out by hand: an offset of 9000 seconds is 2 h 30 min and reads 02:30:00. The expected texts are
// UTC clock times.
constexpr int64_t kPageDay = 1765929600;  // 2025-12-17 00:00:00 UTC

// Builds a record task in the given state. As these tests use the numbers, 1 waits, 2 runs, 4 is
// finished, 5 lies in the dustbin, 6 is in the watermark pass and 7 failed it. The folder is made
// up, so a test that needs a real file must set folder and showName itself. The record's span is
// 01:00 to 02:00, and no finish time is set.
RecordTaskView PageTask(const std::string& id, int state, uint64_t size = 4000000, uint64_t done = 0) {
  RecordTaskView task;
  task.recordId = id;
  task.showName = id + ".mp4";
  task.folder = "/nowhere/";
  task.state = state;
  task.fileSize = size;
  task.downloaded = done;
  task.start = kPageDay + 3600;
  task.end = kPageDay + 7200;
  return task;
}

// The URL counterpart of PageTask. The record starts zeroed and each copy stops one byte short of
// its array, so key and file name stay terminated even when the text is cut. The times still fit
// the 32-bit fields.
SdkDownloadUrlRecord PageUrl(const std::string& key, int state, int64_t size = 1000, int64_t done = 0) {
  SdkDownloadUrlRecord record{};
  std::strncpy(record.achKey, key.c_str(), sizeof(record.achKey) - 1);
  std::strncpy(record.achFileName, (key + ".ogg").c_str(), sizeof(record.achFileName) - 1);
  record.nState = state;
  record.llFileSize = size;
  record.llDownloaded = done;
  record.nBeginTime = static_cast<int32_t>(kPageDay);
  record.nEndTime = static_cast<int32_t>(kPageDay + 60);
  return record;
}

// Shared base of the page tests. A test fills the fake stream and URL store, opens the page
// through Page(), sends it notifications as window messages and reads the rows back by key.
// Expectations are therefore on what the user would see and on the calls the fakes recorded, not
// on the page's inner state.
class FrontdeskDownloadPageTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    // The account holds its rights by default. A test takes one away through missingRights, which
    // wins over this scripted answer.
    hub().Script("HubletLogin.HasRight", 1);
  }
  // Opens the main window and its download tab on the first call and afterwards returns the same
  // page. The initial load happens in that first call, so tasks meant for it must be in the fakes
  // before; whatever is put there later reaches the rows through messages. Keys, RowPart and
  // ClickRow come through here too and would open the window just as well.
  CDownLoadPage& Page() {
    if (!CMainWnd::Current()) {
      Open();
      Send(WM_UI_SHOW_DOWNLOAD_TAB, 1);
    }
    return *CDownLoadPage::Current();
  }
  // Packs the view struct into the raw download record the message carries. The bytes live on this
  // stack frame, so the message has to be handled before Send returns; posting it instead would
  // leave the page with a dangling pointer.
  LRESULT SendTask(UINT msg, const RecordTaskView& task) {
    DownloadRecordBytes record;
    WriteRecordTask(task, InitDownloadRecord(record.record()));
    return Send(msg, reinterpret_cast<WPARAM>(record.record()));
  }
  LRESULT SendUrl(UINT msg, const SdkDownloadUrlRecord& record) {
    // The message takes a mutable pointer, hence the copy of the const argument; it lives until
    // Send has returned.
    SdkDownloadUrlRecord copy = record;
    return Send(msg, reinterpret_cast<WPARAM>(&copy));
  }
  // Row keys from top to bottom, so comparisons check the order as well as the content. A list
  // that isn't found gives an empty vector, the same as a list without rows.
  std::vector<std::wstring> Keys(CDownLoadPage::View view) {
    std::vector<std::wstring> keys;
    DirectUICore::CListUI* list = Page().List(view);
    for (int i = 0; list && i < list->GetCount(); ++i) keys.push_back(list->GetItemAt(i)->GetUserData());
    return keys;
  }
  // Finds a named control inside the row with this key. The result is null when the row or the
  // part is missing, so a test that dereferences it directly presupposes that the row is there.
  DirectUICore::CControlUI* RowPart(CDownLoadPage::View view, const std::wstring& key, const wchar_t* part) {
    DirectUICore::CListUI* list = Page().List(view);
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
      if (row && row->GetUserData() == key) return row->FindSubControl(part);
    }
    return nullptr;
  }
  std::wstring RowText(CDownLoadPage::View view, const std::wstring& key, const wchar_t* part) {
    DirectUICore::CControlUI* control = RowPart(view, key, part);
    // The marker keeps a missing row or control apart from one whose text is empty; without it an
    // expectation of empty text would also pass for a row that isn't there.
    return control ? control->GetText() : L"(none)";
  }
  bool ClickRow(CDownLoadPage::View view, const std::wstring& key) {
    return ClickDownloadRow(ui(), Page(), view, key);
  }
};

using View = CDownLoadPage::View;

TEST_F(FrontdeskDownloadPageTest, TheInitialLoadFillsTheThreeListsUrlRowsFirstAndRestartsTheWatermarkPass) {
  // State 9 belongs to none of the three lists, so u-odd must show up in none of the expectations
  // below.
  hub().main().downFiles = {PageUrl("u-wait", 1), PageUrl("u-done", 4), PageUrl("u-bin", 5), PageUrl("u-odd", 9)};
  RecordTaskView custom = PageTask("piece-1", 2);
  // With kind 1 the row is keyed by the group, so custom-A is expected in the list and piece-1 is
  // not.
  custom.kind = 1;
  custom.groupKey = "custom-A";
  hub().stream().downloadTasks = {PageTask("r-run", 2), PageTask("r-done", 4), PageTask("r-bin", 5),
                                  PageTask("r-mark", 6), PageTask("r-failed", 7), custom};
  CDownLoadPage& page = Page();
  EXPECT_EQ(Keys(View::kDownloading),
            (std::vector<std::wstring>{L"u-wait", L"r-run", L"r-mark", L"r-failed", L"custom-A"}));
  EXPECT_EQ(Keys(View::kFinished), (std::vector<std::wstring>{L"u-done", L"r-done"}));
  EXPECT_EQ(Keys(View::kDustbin), (std::vector<std::wstring>{L"u-bin", L"r-bin"}));
  EXPECT_EQ(page.UrlRowCount(View::kDownloading), 1);
  // The count takes in both sorts of task: one URL row and four record rows make 5.
  EXPECT_EQ(ui().Text(L"BtnDownLoading"), LangText("STRING_DOWNLOADING") + L" (5)");
  // The trailing 1 asks for the pass; an ordinary start of a download passes 0 there.
  EXPECT_TRUE(hub().Called("HubletAVStream.StartDownloadRecord r-mark 1")) << "the watermark pass runs again";
  // PageTask left downloaded at 0, so the 40% follows from state 6 and not from the byte counts:
  // the download's share counts as complete and the pass adds nothing yet.
  EXPECT_EQ(RowText(View::kDownloading, L"r-mark", L"LbPer"), L"40%") << "its download done, the pass not begun";
  EXPECT_EQ(RowText(View::kDownloading, L"r-mark", L"LbSpeed"), LangText("STRING_DOWNLOAD_STAT_COMPOSE"));
  // The state control's tag carries the task's state number.
  EXPECT_EQ(RowPart(View::kDownloading, L"r-failed", L"State")->GetTag(), 7u);
  EXPECT_EQ(RowText(View::kDustbin, L"r-bin", L"LbFinTime"), L"") << "a task that never finished";
  EXPECT_FALSE(ui().Enabled(L"BtnDownLoading")) << "the shown view's button is disabled";
  EXPECT_FALSE(ui().Visible(L"BtnDLLookVideo"));
}

TEST_F(FrontdeskDownloadPageTest, RecordNotificationsMoveTheRowsByTheKeyRules) {
  CDownLoadPage& page = Page();
  // A new task may not know its size yet. The percentage must then be 0 and not come from a
  // division by zero.
  RecordTaskView task = PageTask("r-1", 1, 0, 0);
  SendTask(WM_UI_DOWNLOAD_ADDED, task);
  EXPECT_EQ(Keys(View::kDownloading), (std::vector<std::wstring>{L"r-1"}));
  EXPECT_EQ(RowText(View::kDownloading, L"r-1", L"LbPer"), L"0%") << "a size still 0";
  EXPECT_EQ(RowText(View::kDownloading, L"r-1", L"LbSpeed"), L"0B/s");

  task.state = 2;
  task.fileSize = 1000;
  // 999 of 1000 bytes is 99.9%, the case where rounding to nearest would show 100% on an
  // unfinished task.
  task.downloaded = 999;
  task.speed = 2048;
  SendTask(WM_UI_DOWNLOAD_PROGRESS, task);
  EXPECT_EQ(RowText(View::kDownloading, L"r-1", L"LbPer"), L"99%") << "99.9 never reads 100";
  EXPECT_EQ(dynamic_cast<DirectUICore::CProgressUI*>(RowPart(View::kDownloading, L"r-1", L"Progress"))->GetValue(), 99);
  EXPECT_NE(RowText(View::kDownloading, L"r-1", L"LbSpeed"), L"0B/s");

  task.state = 4;
  task.finish = kPageDay + 9000;
  SendTask(WM_UI_DOWNLOAD_FINISHED, task);
  EXPECT_TRUE(Keys(View::kDownloading).empty());
  EXPECT_EQ(Keys(View::kFinished), (std::vector<std::wstring>{L"r-1"}));
  EXPECT_EQ(RowText(View::kFinished, L"r-1", L"LbFinTime"), L"2025-12-17 02:30:00");

  // The state is still 4 here and in the messages that follow. For record tasks it is the message
  // that decides which list the row goes to, so a restored task lands among the downloading ones
  // in spite of its state.
  SendTask(WM_UI_DOWNLOAD_TRASHED, task);
  EXPECT_TRUE(Keys(View::kFinished).empty());
  EXPECT_EQ(Keys(View::kDustbin), (std::vector<std::wstring>{L"r-1"}));
  SendTask(WM_UI_DOWNLOAD_RESTORED, task);
  EXPECT_EQ(Keys(View::kDownloading), (std::vector<std::wstring>{L"r-1"}));
  SendTask(WM_UI_DOWNLOAD_TRASHED, task);
  SendTask(WM_UI_DOWNLOAD_REMOVED, task);
  EXPECT_TRUE(Keys(View::kDustbin).empty());

  // A custom download: its rows go by the group key; an update uses the
  // group key only for the entry with no part span.
  RecordTaskView piece = PageTask("piece-2", 2, 1000, 500);
  piece.kind = 1;
  piece.groupKey = "custom-B";
  // The second of three entries, with a span of its own. The row's start time is taken from
  // partStart, 00:00:00, and not from the record's start, which PageTask puts at 01:00:00.
  piece.partIndex = 2;
  piece.partCount = 3;
  piece.partStart = static_cast<int32_t>(kPageDay);
  piece.partEnd = static_cast<int32_t>(kPageDay + 60);
  SendTask(WM_UI_DOWNLOAD_ADDED, piece);
  EXPECT_EQ(Keys(View::kDownloading), (std::vector<std::wstring>{L"custom-B"}));
  EXPECT_EQ(RowText(View::kDownloading, L"custom-B", L"LbStartTime"), L"2025-12-17 00:00:00");
  // 900 of 1000 bytes would read 90%. The row keeps the 50% it was added with, because this entry
  // still has a part span.
  piece.downloaded = 900;
  SendTask(WM_UI_DOWNLOAD_PROGRESS, piece);
  EXPECT_EQ(RowText(View::kDownloading, L"custom-B", L"LbPer"), L"50%") << "a part with a span is not the whole";
  // With both ends at 0 the entry stands for the whole download, so the same 900 bytes now count.
  piece.partStart = piece.partEnd = 0;
  SendTask(WM_UI_DOWNLOAD_PROGRESS, piece);
  EXPECT_EQ(RowText(View::kDownloading, L"custom-B", L"LbPer"), L"90%");
  SendTask(WM_UI_DOWNLOAD_FINISHED, piece);
  EXPECT_EQ(Keys(View::kDownloading), (std::vector<std::wstring>{L"custom-B"})) << "not its last entry";
  // Index 3 of 3 is the last entry. The finish message for index 2 left the row where it was; this
  // one moves it.
  piece.partIndex = 3;
  SendTask(WM_UI_DOWNLOAD_FINISHED, piece);
  EXPECT_EQ(Keys(View::kFinished), (std::vector<std::wstring>{L"custom-B"}));
  // The move emptied the downloading list, which is still the one on show, and a row arriving in a
  // hidden list doesn't take the selection.
  EXPECT_EQ(page.GetSelectedKey(), L"") << "the finished list is not shown";
}

// A watermarked task's percentage runs over its download and its
// watermark pass and never falls back between them (it went from 96 % of
// the download to 0 % of the pass); its state picture is the composing one.
TEST_F(FrontdeskDownloadPageTest, AWatermarkedTasksPercentageOnlyGrowsOverTheDownloadAndThePass) {
  Page();
  // The account's settings, as the service answers them after the sign-in,
  // say its downloads are watermarked.
  AccountSettings settings{};
  // The settings reach the page as a message to the main window, which is why the page was opened
  // first. They must arrive before the task is added, since the download's share of the bar
  // depends on them.
  settings.nIsWatermark = 1;
  std::filesystem::create_directories(vexbase::WideToUtf8(GetUserDataPath()));
  Send(WM_UI_PASSWORD_LEVEL, 0, reinterpret_cast<LPARAM>(&settings));
  RecordTaskView task = PageTask("r-p", 2, 1000, 0);
  SendTask(WM_UI_DOWNLOAD_ADDED, task);
  std::vector<int> shown;
  // Records the bar after each message. A missing bar is noted as -1, so it shows up as a wrong
  // entry in the comparison and doesn't crash the test.
  const auto progress = [&] {
    auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(RowPart(View::kDownloading, L"r-p", L"Progress"));
    shown.push_back(bar ? bar->GetValue() : -1);
  };
  for (uint64_t done : {100u, 500u, 960u, 1000u}) {
    task.downloaded = done;
    SendTask(WM_UI_DOWNLOAD_PROGRESS, task);
    progress();
  }
  task.state = 6;
  // In state 6 the speed field carries the progress of the pass, where 1000 is its end.
  for (uint32_t pass : {0u, 10u, 455u, 990u, 1000u}) {
    task.speed = pass;
    SendTask(WM_UI_DOWNLOAD_COMPOSED, task);
    progress();
  }
  // The first four figures are the download scaled to 40%: 100 of 1000 bytes gives 4, 500 gives
  // 20, 960 gives 38.4 cut to 38, and 1000 gives 40. The pass starts from that same 40, and its
  // end reads 99, because 100 is left to the finished task.
  EXPECT_EQ(shown, (std::vector<int>{4, 20, 38, 40, 40, 40, 66, 98, 99}));
  EXPECT_EQ(RowText(View::kDownloading, L"r-p", L"LbSpeed"), LangText("STRING_DOWNLOAD_STAT_COMPOSE"));
  EXPECT_NE(RowPart(View::kDownloading, L"r-p", L"State")->GetBkImage().find(L"COMPOSE_FAIL_BK.png"), std::wstring::npos);
  // A download report while it composes leaves the figure of the pass.
  task.speed = 0;
  // The task is still in state 6. If the page took this speed of 0 for progress of the pass, the
  // row would drop back to 40%.
  SendTask(WM_UI_DOWNLOAD_PROGRESS, task);
  EXPECT_EQ(RowText(View::kDownloading, L"r-p", L"LbPer"), L"99%");
}

TEST_F(FrontdeskDownloadPageTest, AWatermarkFailureOffersTheDownloadAgainOnlyWithTheRight) {
  Page();
  RecordTaskView task = PageTask("r-w", 6, 1000, 1000);
  // Set after the page has opened, so the row comes from the added message below and not from the
  // initial load.
  hub().stream().downloadTasks = {task};
  SendTask(WM_UI_DOWNLOAD_ADDED, task);
  task.speed = 455;
  SendTask(WM_UI_DOWNLOAD_COMPOSED, task);
  EXPECT_EQ(RowText(View::kDownloading, L"r-w", L"LbPer"), L"67%") << "the pass's share after the download's";
  // Nobody clicked the row: the first row in the shown list is selected by itself, and the button
  // rule then applies to it.
  EXPECT_FALSE(ui().Enabled(L"BtnDLDel")) << "a lone row in the pass is selected";
  task.state = 7;
  hub().login().missingRights = {16};
  // Boxes are counted as a difference, so any shown earlier don't matter.
  const int before = ui().ModalCount();
  SendTask(WM_UI_DOWNLOAD_COMPOSED, task);
  EXPECT_EQ(ui().ModalCount(), before) << "no box without the right";
  hub().login().missingRights.clear();
  // The answer has to be queued before the message is sent, because the box opens and closes while
  // the message is being handled.
  ui().AnswerModal(1);
  SendTask(WM_UI_DOWNLOAD_COMPOSED, task);
  EXPECT_EQ(ui().ModalCount(), before + 1);
  // Accepting starts the download over, without the pass argument. The row goes to state 2 at
  // once, while its speed text still tells of the failure.
  EXPECT_EQ(RowPart(View::kDownloading, L"r-w", L"State")->GetTag(), 2u);
  EXPECT_TRUE(hub().Called("HubletAVStream.StartDownloadRecord r-w 0"));
  EXPECT_EQ(RowText(View::kDownloading, L"r-w", L"LbSpeed"), LangText("STRING_COMPOSE_FAILD_TITLE"));
}

TEST_F(FrontdeskDownloadPageTest, UrlRowsStayAboveRecordRowsAndFollowTheirStates) {
  CDownLoadPage& page = Page();
  SendTask(WM_UI_DOWNLOAD_ADDED, PageTask("r-1", 1));
  SendUrl(WM_UI_DOWNLOAD_CREATED, PageUrl("u-1", 1, 1000, 1000));
  SendUrl(WM_UI_DOWNLOAD_CREATED, PageUrl("u-2", 1));
  SendTask(WM_UI_DOWNLOAD_ADDED, PageTask("r-2", 1));
  // r-1 was added first and still ends up third: a new URL row goes behind the last URL row, ahead
  // of the record rows.
  EXPECT_EQ(Keys(View::kDownloading), (std::vector<std::wstring>{L"u-1", L"u-2", L"r-1", L"r-2"}));
  // All 1000 bytes are there but the state is still 1, so the figure is held at 99%.
  EXPECT_EQ(RowText(View::kDownloading, L"u-1", L"LbPer"), L"99%");
  SdkDownloadUrlRecord running = PageUrl("u-2", 2, 1000, 250);
  running.nSpeed = 0;
  SendUrl(WM_UI_DOWNLOAD_STATE_CHANGED, running);
  EXPECT_EQ(RowText(View::kDownloading, L"u-2", L"LbPer"), L"25%");
  EXPECT_EQ(RowText(View::kDownloading, L"u-2", L"LbSpeed"), L"0B/s");
  // For URL tasks one message serves all moves and the state in the record picks the list: 4 is
  // finished, 5 the dustbin, 1 and 2 downloading.
  SendUrl(WM_UI_DOWNLOAD_STATE_CHANGED, PageUrl("u-1", 4, 1000, 1000));
  EXPECT_EQ(Keys(View::kFinished), (std::vector<std::wstring>{L"u-1"}));
  EXPECT_EQ(page.UrlRowCount(View::kDownloading), 1);
  // The first round moves the row back; the second repeats the same state and must find the
  // existing row and not add another. The row returns to the end of the URL rows, so u-1 now
  // follows u-2.
  for (int round = 0; round < 2; ++round) SendUrl(WM_UI_DOWNLOAD_STATE_CHANGED, PageUrl("u-1", 1));
  EXPECT_EQ(Keys(View::kDownloading), (std::vector<std::wstring>{L"u-2", L"u-1", L"r-1", L"r-2"}))
      << "back from the finished list exactly once";
  EXPECT_TRUE(Keys(View::kFinished).empty());
  SendUrl(WM_UI_DOWNLOAD_STATE_CHANGED, PageUrl("u-2", 5));
  EXPECT_EQ(Keys(View::kDustbin), (std::vector<std::wstring>{L"u-2"}));
  // The refresh message takes the row out of the list it is in, even though the record still says
  // 5.
  SendUrl(WM_UI_DOWNLOAD_LIST_REFRESH, PageUrl("u-2", 5));
  EXPECT_TRUE(Keys(View::kDustbin).empty());
}

TEST_F(FrontdeskDownloadPageTest, SelectionFollowsRemovalsAndTheButtonsFollowTheSelectedTask) {
  hub().stream().downloadTasks = {PageTask("r-1", 2), PageTask("r-2", 1), PageTask("r-3", 6)};
  CDownLoadPage& page = Page();
  ASSERT_TRUE(ClickRow(View::kDownloading, L"r-1"));
  EXPECT_FALSE(ui().Enabled(L"BtnDLStart"));
  EXPECT_TRUE(ui().Enabled(L"BtnDLPause"));
  ASSERT_TRUE(ClickRow(View::kDownloading, L"r-2"));
  EXPECT_TRUE(ui().Enabled(L"BtnDLStart"));
  EXPECT_FALSE(ui().Enabled(L"BtnDLPause"));
  ASSERT_TRUE(ClickRow(View::kDownloading, L"r-3"));
  EXPECT_FALSE(ui().Enabled(L"BtnDLStart"));
  EXPECT_FALSE(ui().Enabled(L"BtnDLDel")) << "a task in the watermark pass";
  // The kind tells the commands which store to address: 1 is a record task, 2 a URL task and 0
  // means nothing is selected.
  EXPECT_EQ(page.GetSelectedKind(), 1);

  page.RemoveDownloadingRow(L"r-3");
  EXPECT_EQ(page.GetSelectedKey(), L"r-2") << "the last row removed: the one before it";
  // r-2 moves up from the second place to the first, so the selection has to follow the key and
  // not the index.
  page.RemoveDownloadingRow(L"r-1");
  EXPECT_EQ(page.GetSelectedKey(), L"r-2");
  page.RemoveDownloadingRow(L"nothing");
  EXPECT_EQ(Keys(View::kDownloading), (std::vector<std::wstring>{L"r-2"}));
  page.RemoveDownloadingRow(L"r-2");
  EXPECT_EQ(page.GetSelectedKind(), 0);
  // An empty list shows the bare caption, without a count of 0.
  EXPECT_EQ(ui().Text(L"BtnDownLoading"), LangText("STRING_DOWNLOADING"));

  hub().main().downFiles = {PageUrl("u-done", 4)};
  // Neither this task nor r-done had a downloading row. A finish message for an unknown key still
  // has to add the finished row.
  SendUrl(WM_UI_DOWNLOAD_STATE_CHANGED, PageUrl("u-done", 4));
  SendTask(WM_UI_DOWNLOAD_FINISHED, PageTask("r-done", 4));
  ASSERT_TRUE(ui().Click(L"BtnDownLoadFin"));
  ASSERT_TRUE(ClickRow(View::kFinished, L"u-done"));
  EXPECT_FALSE(ui().Visible(L"BtnDLLookVideo")) << "a URL task selected in the finished view";
  ASSERT_TRUE(ClickRow(View::kFinished, L"r-done"));
  EXPECT_TRUE(ui().Visible(L"BtnDLLookVideo"));
  ASSERT_TRUE(ui().Click(L"BtnDustbin"));
  EXPECT_TRUE(ui().Visible(L"BtnDLClear"));
  EXPECT_FALSE(ui().Visible(L"BtnDLStart"));
  EXPECT_FALSE(ui().Visible(L"TitleState"));
}

TEST_F(FrontdeskDownloadPageTest, AClickOnARowSelectsItsTaskByItsKind) {
  hub().main().downFiles = {PageUrl("u-1", 2)};
  hub().stream().downloadTasks = {PageTask("r-1", 1), PageTask("r-2", 2)};
  CDownLoadPage& page = Page();
  DirectUICore::CListUI* list = page.List(View::kDownloading);
  ASSERT_EQ(list->GetCount(), 3);
  const struct {
    int row;
    const wchar_t* key;
    int kind;
  } clicks[] = {{2, L"r-2", 1}, {0, L"u-1", 2}, {1, L"r-1", 1}};
  // Clicked in the order last, first, middle, so each click has to change the selection. The
  // middle one comes last because the button checks after the loop need r-1, which waits, to be
  // selected.
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.row);
    const RECT pos = list->GetItemAt(click.row)->GetPos();
    ASSERT_TRUE(ui().ClickAt(*ui().ManagerOf(L"DownLoadingList"), POINT{pos.left + 100, (pos.top + pos.bottom) / 2}));
    EXPECT_EQ(page.GetSelectedKey(), click.key);
    EXPECT_EQ(page.GetSelectedKind(), click.kind);
  }
  EXPECT_TRUE(ui().Enabled(L"BtnDLStart")) << "a waiting task may start";
  EXPECT_FALSE(ui().Enabled(L"BtnDLPause"));
}

// One command on one task. A null call or urlUpdate means that nothing is expected on that side;
// the update text is the key followed by the new state, so u-1 2 means running and u-2 3 paused.
struct DownloadCommandCase {
  const char* name;
  View view;            // the list the task is picked in
  const char* key;      // the task's row
  const wchar_t* button;
  std::vector<int> missingRights;
  const char* call;       // expected on the stream, or null
  const char* urlUpdate;  // expected update of the URL store, or null
};

TEST_F(FrontdeskDownloadPageTest, EachCommandMakesItsCallOnTheSelectedTask) {
  hub().stream().downloadTasks = {PageTask("r-1", 1), PageTask("r-2", 2), PageTask("r-bin", 5)};
  hub().main().downFiles = {PageUrl("u-1", 1), PageUrl("u-2", 2), PageUrl("u-bin", 5)};
  const DownloadCommandCase cases[] = {
      {"start record", View::kDownloading, "r-1", L"BtnDLStart", {}, "HubletAVStream.StartDownloadRecord r-1 0",
       nullptr},
      {"start url", View::kDownloading, "u-1", L"BtnDLStart", {}, nullptr, "u-1 2"},
      {"start without right", View::kDownloading, "u-1", L"BtnDLStart", {16}, nullptr, nullptr},
      {"pause record", View::kDownloading, "r-2", L"BtnDLPause", {16}, "HubletAVStream.PauseDownloadRecord r-2",
       nullptr},
      {"pause url", View::kDownloading, "u-2", L"BtnDLPause", {}, nullptr, "u-2 3"},
      {"restore record", View::kDustbin, "r-bin", L"BtnDLReduction", {}, "HubletAVStream.ReductionDownloadRecord r-bin",
       nullptr},
      {"restore url", View::kDustbin, "u-bin", L"BtnDLReduction", {}, nullptr, "u-bin 3"},
  };
  Page();
  for (const DownloadCommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The updates are cleared for each case, while the stream's calls pile up over the whole test
    // and are compared with the count taken just before the click.
    hub().main().downFileUpdates.clear();
    hub().login().missingRights = c.missingRights;
    const int calls = c.call ? hub().CallCount(c.call) : 0;
    ASSERT_TRUE(ui().Click(c.view == View::kDustbin ? L"BtnDustbin" : L"BtnDownLoading"));
    ASSERT_TRUE(ClickRow(c.view, vexbase::Utf8ToWide(c.key)));
    // This holds for the case without the right as well: the button stays enabled and the right is
    // tested at the click. Pausing works without right 16.
    ASSERT_TRUE(ui().Enabled(c.button));
    ASSERT_TRUE(ui().Click(c.button));
    if (c.call) {
      EXPECT_EQ(hub().CallCount(c.call), calls + 1);
    }
    // Compared in the record cases too, where the list must be empty, so a command that reached
    // both stores would be caught.
    EXPECT_EQ(hub().main().downFileUpdates,
              c.urlUpdate ? std::vector<std::string>{c.urlUpdate} : std::vector<std::string>{});
  }
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_DOWNLOAD_RIGHT_TIP_DEP")) << "the right is tested for URL tasks";
}

TEST_F(FrontdeskDownloadPageTest, TheDustbinIsEmptiedOnlyOnTheFirstButtonAndDeleteAsksByView) {
  hub().main().downFiles = {PageUrl("u-bin", 5)};
  hub().stream().downloadTasks = {PageTask("r-bin", 5), PageTask("r-run", 2)};
  Page();
  ASSERT_TRUE(ui().Click(L"BtnDustbin"));
  // Taken before the first click, so the later checks count only the removals made by this test's
  // own commands.
  const int emptied = hub().CallCount("HubletAVStream.RemoveDownloadRecord r-bin");
  for (UINT answer : {2u, 0u}) {
    ui().AnswerModal(answer);
    ASSERT_TRUE(ui().Click(L"BtnDLClear"));
  }
  EXPECT_EQ(hub().CallCount("HubletAVStream.RemoveDownloadRecord r-bin"), emptied) << "cancel or the frame";
  EXPECT_TRUE(hub().main().downFileUpdates.empty());
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"BtnDLClear"));
  EXPECT_EQ(hub().CallCount("HubletAVStream.RemoveDownloadRecord r-bin"), emptied + 1);
  // Emptying reaches both stores: the record task by a removal call, the URL task by an update
  // with state 5.
  EXPECT_EQ(hub().main().downFileUpdates, (std::vector<std::string>{"u-bin 5"}));

  ASSERT_TRUE(ui().Click(L"BtnDownLoading"));
  ASSERT_TRUE(ClickRow(View::kDownloading, L"r-run"));
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"BtnDLDel"));
  EXPECT_TRUE(hub().Called("HubletAVStream.DustbinDownloadRecord r-run")) << "outside the bin: into it";
  // Makes sure the bin has an r-bin row to pick again after it was emptied.
  SendTask(WM_UI_DOWNLOAD_TRASHED, PageTask("r-bin", 5));
  ASSERT_TRUE(ui().Click(L"BtnDustbin"));
  ASSERT_TRUE(ClickRow(View::kDustbin, L"r-bin"));
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"BtnDLDel"));
  // One removal came from emptying the bin and one from this delete. Inside the bin the delete
  // button is final, outside it the task is merely moved there.
  EXPECT_EQ(hub().CallCount("HubletAVStream.RemoveDownloadRecord r-bin"), emptied + 2);
}

// A finished download opens in the desktop's player when it is the
// client's own MP4 in the user's download folder; a file the task names
// elsewhere, or under another extension, starts nothing.
TEST_F(FrontdeskDownloadPageTest, PlayingAFinishedFileOpensItOnlyInsideTheDownloadFolder) {
  const std::string downloads = DataFolder() + "dl/";
  const std::string elsewhere = DataFolder() + "elsewhere/";
  for (const std::string& folder : {downloads, elsewhere}) ASSERT_TRUE(vexbase::EnsureFolder(folder));
  hub().config().recordSavePath = downloads;
  // Makes the finished task and a real, empty file for it, so that r-away and r-script are turned
  // down for their folder and extension and not because the file is missing.
  const auto finished = [&](const std::string& id, const std::string& folder, const std::string& name) {
    RecordTaskView task = PageTask(id, 4);
    task.folder = folder;
    task.showName = name;
    FILE* file = std::fopen((folder + name).c_str(), "wb");
    EXPECT_NE(file, nullptr) << folder + name;
    if (file) std::fclose(file);
    return task;
  };
  // Has the right folder and extension, but no file is ever made for it, which leads to the note
  // about a missing file.
  RecordTaskView lost = PageTask("r-lost", 4);
  lost.folder = downloads;
  hub().stream().downloadTasks = {finished("r-done", downloads, "r-done.mp4"),
                                  finished("r-away", elsewhere, "r-away.mp4"),
                                  finished("r-script", downloads, "r-script.sh"), lost, PageTask("r-run", 2)};
  Page();
  ASSERT_TRUE(ui().Click(L"BtnDownLoadFin"));
  struct Case {
    const wchar_t* key;
    std::string opened;  // empty: nothing starts
  } const cases[] = {
      {L"r-done", "launch xdg-open " + downloads + "r-done.mp4"},
      {L"r-away", ""},
      {L"r-script", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.key));
    // Launches are counted as a difference, so a refused file is shown by a count that doesn't
    // change.
    const size_t before = shell().Calls().size();
    ASSERT_TRUE(ClickRow(View::kFinished, c.key));
    ASSERT_TRUE(ui().Click(L"BtnDLLookVideo"));
    const std::vector<std::string> calls = shell().Calls();
    ASSERT_EQ(calls.size(), before + (c.opened.empty() ? 0 : 1));
    if (!c.opened.empty()) {
      EXPECT_EQ(calls.back(), c.opened) << "the file itself, not its folder";
    }
  }
  ASSERT_TRUE(ClickRow(View::kFinished, L"r-lost"));
  ASSERT_TRUE(ui().Click(L"BtnDLLookVideo"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_PLAY_FILE_EXIST_DEP"));
  // A row listed as finished whose task has gone back to downloading.
  for (RecordTaskView& task : hub().stream().downloadTasks) {
    // Changes the stream's list without telling the page, so the row stays in the finished view.
    // The note expected below shows that the state is looked up in the stream at the click and not
    // taken from the row.
    if (task.recordId == "r-done") task.state = 2;
  }
  ASSERT_TRUE(ClickRow(View::kFinished, L"r-done"));
  ASSERT_TRUE(ui().Click(L"BtnDLLookVideo"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_DOWNLOAD_FILE_PLAY_DEP"));
  ASSERT_TRUE(ClickRow(View::kFinished, L"r-done"));
  ASSERT_TRUE(ui().Click(L"BtnDLLookFile"));
  // Showing the file opens its folder and doesn't mind that the task is running again.
  EXPECT_EQ(shell().Calls().back(), "launch xdg-open " + downloads);
}

}  // namespace

namespace {

// Every control the playback files look up (the download page's rows
// included) is in a layout they name, with the class they cast it to.
TEST_F(FrontdeskDownloadPageTest, ThePlaybackLayoutsHoldEveryControlTheirCodeLooksUp) {
  const std::string source = FRONTDESK_SOURCE_DIR;
  LayoutCheckInput input;
  input.resourceFolder = source + "/ResCfg/";
  input.languageFolder = source + "/I18N/";
  // The page's area with its sub-folders, the date helpers and the timeline.
  input.sourceFolders = CodeFolders(source + "/playback/");
  input.sourceFolders.push_back(source + "/base/helpers/");
  input.sourceFolders.push_back(source + "/ui/controls/");
  // Each finding is a failure of its own that doesn't stop the test, so one run reports them all.
  for (const std::string& finding : CheckLayoutsAndTexts(input)) ADD_FAILURE() << finding;
}

}  // namespace
