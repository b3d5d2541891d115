// The video-alarm page on the fake player module: paging of the cached
// alarms (41 give three pages, 40 a full last page), the rows of the page
// asked, cell texts, ticks, marking processed, both modes, the page-number
// edit and opening the alarm video pop-up.
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>
#include <vector>

#include "alarms/interview_alarm_page.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "video/overlays/dlg_video_alarm.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Drives the alarm page in a hidden test window through the same messages and clicks it gets in
// the application. A test puts alarms and a total into the fake player module, sends
// WM_UI_ALARM_LIST as the answer, and reads the rows and buttons the page then shows. The other
// direction is read from the hub's call log, where each click leaves a line with its arguments.
// Filling the cache changes nothing on the page until a message or a mode switch makes it read
// again, so the cache has to be set first.
SdkAlarmInfoItem DutyAlarm(int id, int type, int status, int times) {
  SdkAlarmInfoItem alarm{};
  alarm.nId = id;
  alarm.nType = type;
  alarm.nStatus = status;
  alarm.nTimes = times;
  vexbase::CopyToField("msg " + std::to_string(id), alarm.achMsg, sizeof(alarm.achMsg));
  vexbase::CopyToField("alias <" + std::to_string(id) + ">", alarm.achAlias, sizeof(alarm.achAlias));
  vexbase::CopyToField("2026-12-15 22:00:00", alarm.achCreateTime, sizeof(alarm.achCreateTime));
  vexbase::CopyToField("2026-12-16 08:00:00", alarm.achLastUpdateTime, sizeof(alarm.achLastUpdateTime));
  vexbase::CopyToField("North entrance", alarm.achLocation, sizeof(alarm.achLocation));
  return alarm;
}

// The ids run on from first, so DutyAlarms(41, 1) is the single alarm 41 and DutyAlarms(1, 20)
// holds 1 to 20. Each is of type 1 with a count of one.
std::vector<SdkAlarmInfoItem> DutyAlarms(int first, int count, int status = 0) {
  std::vector<SdkAlarmInfoItem> alarms;
  for (int i = 0; i < count; ++i) alarms.push_back(DutyAlarm(first + i, 1, status, 1));
  return alarms;
}

class FrontdeskVideoAlarmPageTest : public FrontdeskUiTest {
 protected:
  // The window is built from the page's own layout and pumped before the page is attached, because
  // HostPage needs the finished AlarmPage container and the paint manager. The base fixture comes
  // first, since it supplies ui() and hub().
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    host_ = new DirectUICore::CAppWindow(CInterviewAlarm_AppPage::kLayout);
    ASSERT_TRUE(host_->Create(nullptr, L"alarm page", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"AlarmPage"));
    ASSERT_NE(root, nullptr);
    page_ = std::make_unique<CInterviewAlarm_AppPage>();
    HostPage(*page_, root, host_, host_->GetPaintManager());
    list_ = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"AlarmList"));
    ASSERT_NE(list_, nullptr);
  }
  // Taken down in the reverse order: the page is detached while the window's paint manager still
  // exists, then freed, and only then is the window destroyed. The base fixture goes last.
  void TearDown() override {
    UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    // The list of alarm windows is a singleton, so entries left in it would be seen by the next
    // test.
    AlarmWndList::GetInstance()->windows.clear();
    DestroyWindow(host_->GetHWND());
    FrontdeskUiTest::TearDown();
  }
  // The total and the rows are set apart from each other, so a total of 41 can stand beside a
  // cache of only 20 rows, as when one page has been fetched. Status 0 holds the untreated alarms
  // and 1 the treated ones.
  void Cache(int status, int total, std::vector<SdkAlarmInfoItem> alarms) {
    hub().qzsdk().dutyAlarmTotals[status] = total;
    hub().qzsdk().dutyAlarms[status] = std::move(alarms);
  }
  // The message is handled before SendMessageW returns. The layout is then brought up to date
  // between two pumps, because ClickRowAt reads row positions that are only right after it.
  LRESULT Send(UINT msg, WPARAM wParam = 0) {
    const LRESULT result = SendMessageW(host_->GetHWND(), msg, wParam, 0);
    ui().Pump();
    host_->GetPaintManager().UpdateLayout();
    ui().Pump();
    return result;
  }
  int Rows() const { return list_->GetCount(); }
  // A row that does not exist gives an empty text instead of a crash; the column must exist, as it
  // is not checked.
  std::wstring Cell(int row, int column) {
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list_->GetItemAt(row));
    return item ? item->GetItemAt(column)->GetText() : std::wstring();
  }
  // x counts from the row's left edge, and the click lands at half the row's height.
  void ClickRowAt(int row, int x) {
    const RECT rc = list_->GetItemAt(row)->GetPos();
    ui().ClickAt(host_->GetPaintManager(), POINT{rc.left + x, (rc.top + rc.bottom) / 2});
  }
  // A page number typed into the page box over what it held, and Return
  // pressed there.
  void TypePageNumber(const std::wstring& number) {
    DirectUICore::CControlUI* box = host_->FindControl(L"EdPageNum");
    ASSERT_TRUE(RetypeControl(box, number));
    ASSERT_TRUE(PressKeyIn(box, VK_RETURN));
  }

  // The window and the list are plain pointers into the window's control tree; only the page is
  // owned here.
  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<CInterviewAlarm_AppPage> page_;
  DirectUICore::CListUI* list_ = nullptr;
};

// 41 alarms at 20 a page fill two pages and leave one over, hence three. On page 1 the buttons
// that lead back are off.
TEST_F(FrontdeskVideoAlarmPageTest, FortyOneAlarmsGiveThreePagesAndTheLastShowsOneRow) {
  Cache(0, 41, DutyAlarms(1, 20));
  Send(WM_UI_ALARM_LIST);
  EXPECT_EQ(page_->TotalPages(), 3);
  EXPECT_TRUE(ui().Visible(L"HtPageCount"));
  EXPECT_EQ(ui().Text(L"LbPageCount1"), LangFormat("STRING_COUNT_DATA_AEP", 41));
  EXPECT_EQ(ui().Text(L"LbPageCount2"), L"/3");
  EXPECT_EQ(Rows(), 20);
  EXPECT_FALSE(ui().Enabled(L"BtnBeginPage"));
  EXPECT_FALSE(ui().Enabled(L"BtnPrePage"));
  EXPECT_TRUE(ui().Enabled(L"BtnNextPage"));

  ASSERT_TRUE(ui().Click(L"BtnEndPage"));
  // The second number is the status asked for, the brackets hold the search fields, and the last
  // two numbers are the page and the page size.
  EXPECT_TRUE(hub().Called("HubletQzSdk.SendQueryAlarmNights 0 0 [] [] [] 3 20"));
  EXPECT_FALSE(ui().Enabled(L"BtnAlarmSearch")) << "disabled until the answer";
  EXPECT_EQ(ui().Text(L"EdPageNum"), L"3");
  // The answer to page 3 replaces the cache with the one alarm left, number 41, while the total
  // stays 41.
  Cache(0, 41, DutyAlarms(41, 1));
  Send(WM_UI_ALARM_LIST);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 1), L"41");
  EXPECT_TRUE(ui().Enabled(L"BtnAlarmSearch"));
  EXPECT_TRUE(ui().Enabled(L"BtnBeginPage"));
  EXPECT_FALSE(ui().Enabled(L"BtnEndPage"));
  EXPECT_FALSE(ui().Enabled(L"BtnNextPage"));
}

// One case: what the module reports and holds, the page asked for, and the rows and pager expected
// from that.
struct PagerCase {
  int total;
  int page;
  int cached;  // rows in the player module's cache
  int firstCachedId;
  int rows;
  int firstId;
  bool pager;
};

TEST_F(FrontdeskVideoAlarmPageTest, RowsFollowThePageAskedAndTheTotal) {
  // The page has to tell two kinds of cache apart. With 41 rows cached, page 3 skips (3 - 1) * 20
  // = 40 of them and shows id 41. With 20 of 40 cached, page 2 must not skip 20, or nothing would
  // be left; the rows are the page itself, ids 21 to 40.
  const PagerCase cases[] = {
      {40, 2, 20, 21, 20, 21, true},   // a full last page
      {41, 3, 41, 1, 1, 41, true},     // a cache holding every page: the asked page's rows
      {7, 1, 7, 1, 7, 1, false},       // one page: no pager
      {0, 1, 0, 1, 0, 0, false},
  };
  for (const PagerCase& c : cases) {
    SCOPED_TRACE(c.total);
    Cache(0, c.total, DutyAlarms(c.firstCachedId, c.cached));
    Send(WM_UI_ALARM_LIST);
    // The total has to be known before a number is typed, because the page checks it against the
    // number of pages. That is why the list message is sent once before and once after.
    if (c.page > 1) {
      ASSERT_NO_FATAL_FAILURE(TypePageNumber(std::to_wstring(c.page)));
      Send(WM_UI_ALARM_LIST);
    }
    EXPECT_EQ(page_->CurrentPage(), c.page);
    ASSERT_EQ(Rows(), c.rows);
    // With no rows there is no first item to read a tag from.
    if (c.rows) {
      EXPECT_EQ(list_->GetItemAt(0)->GetTag(), static_cast<uint64_t>(c.firstId));
    }
    EXPECT_EQ(ui().Visible(L"HtPageCount"), c.pager);
    // The cases share one page object, and the search starts it over. The third case expects page
    // 1 although the second ended on page 3.
    ASSERT_TRUE(ui().Click(L"BtnAlarmSearch"));
  }
}

TEST_F(FrontdeskVideoAlarmPageTest, CellsShowTypeInformationCountAndOperation) {
  // Types 1, 2 and 3 each have a text of their own and 5 has none. Alarm 2 also has status 1 and a
  // count of zero.
  Cache(0, 4, {DutyAlarm(1, 1, 0, 3), DutyAlarm(2, 2, 1, 0), DutyAlarm(3, 3, 0, 1), DutyAlarm(4, 5, 0, 1)});
  Send(WM_UI_ALARM_LIST);
  ASSERT_EQ(Rows(), 4);
  // The last number in the picture markup is the tick: 0 here, 1 once the row is ticked.
  EXPECT_EQ(page_->GetItemText(0, 0), L"<i CHECK_BOX.png 6 0>");
  EXPECT_EQ(Cell(0, 2), LangText("STRING_MOTION_AEP"));
  // The alias holds angle brackets, so a cell that read it as markup would not give this text
  // back.
  EXPECT_EQ(Cell(0, 4), L"alias <1>") << "motion: the alias, as plain text";
  EXPECT_EQ(Cell(0, 5), L"3");
  EXPECT_EQ(Cell(1, 2), LangText("STRING_DEV_AEP"));
  EXPECT_EQ(Cell(1, 4), L"msg 2");
  // A count of zero is shown as a word, not as 0.
  EXPECT_EQ(Cell(1, 5), LangText("STRING_NONE_ARP"));
  // The operation offered depends on the alarm's status: alarm 2 is already processed and gets the
  // undo text, alarm 1 the other.
  EXPECT_EQ(page_->GetItemText(1, 7), LangText("STRING_MARK_UNDO_AEP"));
  EXPECT_EQ(page_->GetItemText(0, 7), LangText("STRING_MARK_DO_AEP"));
  EXPECT_EQ(Cell(2, 2), LangText("STRING_KEEP_AEP"));
  EXPECT_EQ(Cell(3, 2), LangText("STRING_MOTION_AEP")) << "an unknown type reads as motion";
  EXPECT_EQ(Cell(0, 3), L"North entrance");
  EXPECT_EQ(Cell(0, 6), L"2026-12-15 22:00:00");
  EXPECT_EQ(page_->GetItemText(9, 1), L"") << "outside the page";
}

TEST_F(FrontdeskVideoAlarmPageTest, TicksAndMarkingGoToThePlayerModule) {
  Cache(0, 2, {DutyAlarm(11, 1, 0, 1), DutyAlarm(12, 1, 0, 1)});
  Send(WM_UI_ALARM_LIST);
  // 20 pixels in from the left falls on the tick column; a second click there takes the tick off
  // again.
  ClickRowAt(0, 20);
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetSelectAlarmNights 11 1"));
  EXPECT_EQ(page_->GetItemText(0, 0), L"<i CHECK_BOX.png 6 1>");
  ClickRowAt(0, 20);
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetSelectAlarmNights 11 0"));
  const RECT operation = host_->FindControl(L"listheaderOP")->GetPos();
  const RECT row = list_->GetItemAt(1)->GetPos();
  // The middle of the operation column is taken from its header. The row's left edge is subtracted
  // because ClickRowAt adds it back.
  ClickRowAt(1, (operation.left + operation.right) / 2 - row.left);
  // The new status comes first, then the alarm's id. The button for all ticked alarms sends 0 in
  // place of an id.
  EXPECT_TRUE(hub().Called("HubletQzSdk.SendStatusAlarmNights 1 12"));

  ASSERT_TRUE(ui().Click(L"listheaderSEL"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetSelectAlarmNights 11 1"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetSelectAlarmNights 12 1"));
  ASSERT_TRUE(ui().Click(L"BtnTreatedAll"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SendStatusAlarmNights 1 0"));

  // The message carries a pointer to the result. A local object is enough, because Send returns
  // only after the page has handled it. Code 0 reads as success and 7 as a failure.
  SdkResult ok{};
  Send(WM_UI_ALARM_TREATED, reinterpret_cast<WPARAM>(&ok));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ALARM_MSG_SUCESS"));
  SdkResult refused{};
  refused.nCode = 7;
  Send(WM_UI_ALARM_TREATED, reinterpret_cast<WPARAM>(&refused));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ALARM_MSG_FAILED"));
}

TEST_F(FrontdeskVideoAlarmPageTest, ModesQueryTreatedAlarmsAndShowTheCachedUntreatedOnes) {
  Cache(0, 1, {DutyAlarm(1, 1, 0, 1)});
  Cache(1, 2, {DutyAlarm(7, 1, 1, 1), DutyAlarm(8, 2, 1, 1)});
  Send(WM_UI_ALARM_LIST);
  EXPECT_FALSE(ui().Enabled(L"BtnUntreated"));
  EXPECT_FALSE(ui().Visible(L"EditStoreName"));
  ASSERT_TRUE(ui().Click(L"BtnTreated"));
  EXPECT_TRUE(page_->TreatedMode());
  EXPECT_TRUE(hub().Called("HubletQzSdk.SendQueryAlarmNights 0 1 [] [] [] 1 20"));
  EXPECT_TRUE(ui().Visible(L"EditStoreName"));
  EXPECT_FALSE(ui().Visible(L"BtnTreatedAll"));
  EXPECT_EQ(ui().Text(L"listheaderOP"), LangText("STRING_TREATED_TIMEEX_MD"));
  // No list message was sent after the click, so these two rows come straight from what is cached
  // for status 1.
  ASSERT_EQ(Rows(), 2);
  // In treated mode the operation column turns into the time of the last update, under a new
  // heading.
  EXPECT_EQ(Cell(0, 7), L"2026-12-16 08:00:00");
  host_->FindControl(L"EditStoreName")->SetText(L"North");
  ASSERT_TRUE(ui().Click(L"BtnAlarmSearch"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.SendQueryAlarmNights 0 1 [North] [] [] 1 20"));

  // The count is taken before switching back, so that a repeat of the last query would show as one
  // more.
  const int queries = hub().CallCount("HubletQzSdk.SendQueryAlarmNights 0 1 [North] [] [] 1 20");
  ASSERT_TRUE(ui().Click(L"BtnUntreated"));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.SendQueryAlarmNights 0 1 [North] [] [] 1 20"), queries);
  EXPECT_FALSE(hub().Called("HubletQzSdk.SendQueryAlarmNights 0 0 [] [] [] 1 20")) << "no query";
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(list_->GetItemAt(0)->GetTag(), 1u);
}

TEST_F(FrontdeskVideoAlarmPageTest, AnOutOfRangePageNumberIsRefusedAndAHiddenPageIgnoresAnswers) {
  Cache(0, 41, DutyAlarms(1, 20));
  Send(WM_UI_ALARM_LIST);
  // 41 alarms make three pages, so 9 is refused: the box goes back to the current page and no
  // query leaves.
  ASSERT_NO_FATAL_FAILURE(TypePageNumber(L"9"));
  EXPECT_EQ(ui().Text(L"EdPageNum"), L"1");
  EXPECT_FALSE(hub().Called("HubletQzSdk.SendQueryAlarmNights 0 0 [] [] [] 9 20"));
  host_->FindControl(L"AlarmPage")->SetVisible(false);
  // The cache now holds one alarm, so a hidden page that did read the answer would drop from 20
  // rows to 1.
  Cache(0, 1, DutyAlarms(100, 1));
  Send(WM_UI_ALARM_LIST);
  EXPECT_EQ(Rows(), 20) << "unchanged while hidden";
}

TEST_F(FrontdeskVideoAlarmPageTest, OpenVideoQueuesTheTickedAlarmsAndShowsThePopup) {
  ASSERT_NE(page_->VideoDialog(), nullptr);
  // The pop-up is made along with the page and stays hidden; other code finds its window through
  // the application context.
  EXPECT_EQ(GetAppContext()->hInterviewAlarmPage, page_->VideoDialog()->GetHWND());
  EXPECT_FALSE(IsWindowVisible(page_->VideoDialog()->GetHWND()));
  ASSERT_TRUE(ui().Click(L"BtnOpenVedio"));
  // No row is ticked in this test, so the list in the call is empty, and the pop-up opens all the
  // same.
  EXPECT_TRUE(hub().Called("HubletQzSdk.AddAlartPlayerData 0 []"));
  EXPECT_TRUE(IsWindowVisible(page_->VideoDialog()->GetHWND()));
  page_->VideoDialog()->ShowWindow(false, false);
  Send(WM_UI_ALARM_PLAY);
  EXPECT_TRUE(IsWindowVisible(page_->VideoDialog()->GetHWND())) << "a play notice brings it up";
}

}  // namespace
