// The human-alarm page on the fake business layer: the date helpers on
// fixed dates, the statistics header, the alarm list's query, rows and
// paging, typed-date correction, the detail seam, the offline dialog, the
// link tab's delayed host start, the plan list's rows and batch buttons,
// and the operation log's first query.
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/gfx/picture.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "alarms/human_alarms/human_alarm_dates.h"
#include "alarms/human_alarms/human_alarm_detail_show.h"
#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_deal_dlgs.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/picture_tiles.h"
#include "video/snapshots/event_dlg.h"
#include "video/snapshots/snap_shot_dlg.h"
#include "tests/store_picker_answer.h"

namespace {

using human_alarm::QuickRange;

// Noon of a UTC date (the tests run with TZ=UTC).
int64_t HumanNoon(int year, int month, int day) {
  // The calendar structure counts years from 1900 and months from 0, so 15 March 2024 goes in as
  // 124, 2 and 15. Noon leaves twelve hours on either side, which keeps steps of whole days well
  // inside the intended date.
  std::tm broken{};
  broken.tm_year = year - 1900;
  broken.tm_mon = month - 1;
  broken.tm_mday = day;
  broken.tm_hour = 12;
  return static_cast<int64_t>(timegm(&broken));
}

// Computes each quick range at a fixed moment, then feeds the result back into the matcher that
// picks the button to highlight.
TEST(FrontdeskHumanAlarmDates, QuickRangesOnFixedDates) {
  struct Case {
    int y, m, d;
    QuickRange range;
    // The distance from the first day to the last, not the number of days covered: the seven-day
    // range has 6 and today alone has 0.
    int32_t days;
    const wchar_t* startDate;
    // Can differ from the range asked for, since two buttons may stand for the same days on some
    // dates.
    QuickRange highlighted;
  };
  // Last month ends on its own last day: seen from 15 March 2024 it runs from 1 to 29 February, 28
  // days apart. Three months begin on the first of the month before last and end today: 1 January
  // to 15 March is 31 + 29 + 14 = 74. The January and February rows check that both step back over
  // the turn of the year.
  const Case cases[] = {
      {2024, 3, 15, QuickRange::kThreeMonths, 74, L"2024-01-01", QuickRange::kThreeMonths},
      {2024, 3, 15, QuickRange::kLastMonth, 28, L"2024-02-01", QuickRange::kLastMonth},
      {2024, 1, 31, QuickRange::kLastMonth, 30, L"2023-12-01", QuickRange::kLastMonth},
      {2024, 1, 31, QuickRange::kThreeMonths, 91, L"2023-11-01", QuickRange::kThreeMonths},
      {2024, 2, 10, QuickRange::kThreeMonths, 71, L"2023-12-01", QuickRange::kThreeMonths},
      {2024, 3, 15, QuickRange::kSevenDays, 6, L"2024-03-09", QuickRange::kSevenDays},
      {2024, 3, 15, QuickRange::kThisMonth, 14, L"2024-03-01", QuickRange::kThisMonth},
      {2024, 3, 15, QuickRange::kThisWeek, 5, L"2024-03-10", QuickRange::kThisWeek},
      // A Sunday: "this week" is today, and today's button is found first.
      {2024, 3, 17, QuickRange::kThisWeek, 0, L"2024-03-17", QuickRange::kToday},
      // The first of a month: "this month" is today as well.
      {2024, 3, 1, QuickRange::kThisMonth, 0, L"2024-03-01", QuickRange::kToday},
  };
  for (const Case& c : cases) {
    const int64_t now = HumanNoon(c.y, c.m, c.d);
    const human_alarm::DayRange range = human_alarm::QuickRangeAt(c.range, now);
    EXPECT_EQ(range.days, c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(human_alarm::LocalDateText(range.start), c.startDate) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(human_alarm::MatchQuickRange(range.start, range.days, now), c.highlighted) << c.y << "-" << c.m << "-" << c.d;
  }
  const int64_t now = HumanNoon(2024, 3, 15);
  // From 12 to 14 March. Last month ends before today as well, but it has to begin on the first of
  // its month.
  EXPECT_EQ(human_alarm::MatchQuickRange(now - 3 * 86400, 2, now), QuickRange::kNone) << "ends before today";
  // From 12 to 15 March, three days apart, whereas on this date this week is 5 long and the seven
  // days are 6.
  EXPECT_EQ(human_alarm::MatchQuickRange(now - 3 * 86400, 3, now), QuickRange::kNone) << "today, no button's length";
}

TEST(FrontdeskHumanAlarmDates, TypedDatesAreCorrectedAgainstToday) {
  const int64_t now = HumanNoon(2024, 8, 20);
  struct Case {
    const wchar_t* typed;
    const wchar_t* corrected;
  };
  // Each part is corrected by itself: for 2024-11-03 the month drops to 8 and the day stays 3. An
  // empty text has no part to keep and becomes today.
  const Case cases[] = {
      {L"2016-05-10", L"2024-05-10"},  // before 2017: this year
      {L"2030-01-01", L"2024-01-01"},  // a future year
      {L"2024-11-03", L"2024-08-03"},  // a future month of this year
      {L"2024-08-25", L"2024-08-20"},  // a future day of this month
      {L"2019-00-00", L"2019-08-20"},  // nothing below 1
      {L"", L"2024-08-20"},
      {L"2022-07-31", L"2022-07-31"},
      {L"2018-13-40", L"2018-13-40"},  // past years are not corrected beyond that
  };
  // Compared as text because a result need not be a real date: 2018-13-40 comes through unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(human_alarm::TypedDateText(human_alarm::CorrectTypedDate(c.typed, now)), c.corrected) << c.typed;
  int64_t read = 0;
  // A text without a day is refused instead of being completed from today.
  EXPECT_FALSE(human_alarm::ReadLocalDate(L"2024-08", now, &read));
  ASSERT_TRUE(human_alarm::ReadLocalDate(L"2024-08-01", now, &read));
  EXPECT_EQ(read, HumanNoon(2024, 8, 1)) << "the date at the current time of day";
}

// Builds an alarm as the service would report it. The two rectangles are what the picture's frame
// count is checked against, and the id also names the picture in the address.
SdkHumanAlarmInfo HumanAlarmRecord(int id, int isDeal) {
  SdkHumanAlarmInfo alarm{};
  alarm.id = id;
  alarm.store_id = 2001;
  alarm.device_auto_id = 50001;
  alarm.channel_id = 1;
  alarm.is_deal = isDeal;
  vexbase::CopyToField("North store", alarm.store_name, sizeof(alarm.store_name));
  vexbase::CopyToField("Back door", alarm.alias, sizeof(alarm.alias));
  vexbase::CopyToField("2023-11-14 21:00:00", alarm.alarm_time, sizeof(alarm.alarm_time));
  vexbase::CopyToField("https://127.0.0.1:1/pics/" + std::to_string(id) + ".jpg", alarm.pic, sizeof(alarm.pic));
  alarm.rect_count = 2;
  alarm.rects[0] = {10, 20, 30, 40};
  alarm.rects[1] = {50, 60, 70, 80};
  return alarm;
}

// Builds a plan with two time spans. In these tests status 0 is a protecting plan and 1 one that
// is not, and the notice text lists the ways of notification by number, empty for none.
SdkHumanAlarmSet HumanPlanRecord(int id, int status, const char* notice) {
  SdkHumanAlarmSet plan{};
  plan.id = id;
  plan.store_id = 3000 + id;
  plan.plan_status = status;
  plan.time_count = 2;
  // A span is start hour, start minute, end hour and end minute, so this one is shown as
  // 08:00-12:00.
  plan.times[0] = {8, 0, 12, 0};
  plan.times[1] = {13, 30, 18, 0};
  // The first and last camera name of the plan, counted from 1 in the separate list of names that
  // comes with the answer. With "Door" and "Till", 1 to 2 means both.
  plan.alias_first = 1;
  plan.alias_last = 2;
  vexbase::CopyToField("Store " + std::to_string(id), plan.store_name, sizeof(plan.store_name));
  vexbase::CopyToField(notice, plan.sms_phone_notice, sizeof(plan.sms_phone_notice));
  return plan;
}

// Kept outside the fixture because the detail hook is a plain function and the launcher captures
// nothing, so neither can reach a test object. SetUp empties both lists.
std::vector<std::pair<int, CEventDlg*>> g_humanLaunches;
std::vector<int> g_humanDetails;

void RecordHumanDetail(HWND, const SdkHumanAlarmInfo& alarm) { g_humanDetails.push_back(alarm.id); }

// Hosts the page in a window of its own over the fake business layer. A test drives the page by
// mouse and keys, reads the recorded queries from the fake, and plays the service by filling the
// fake and sending the window the message that announces an answer.
class FrontdeskHumanAlarmPageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    g_humanLaunches.clear();
    g_humanDetails.clear();
    // Pictures are fetched by the loader thread; here it fetches nothing.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    // Stands in for the download and writes no file; a test that needs a picture on disk has to
    // create it.
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
    // The hook is global to the program, so the previous one is kept and put back in TearDown.
    previousDetail_ = human_alarm::SetDetailShow(&RecordHumanDetail);
    host_ = new DirectUICore::CAppWindow(L"<Window size=\"1400,900\"><VerticalLayout name=\"PageHolder\"/></Window>");
    ASSERT_TRUE(host_->Create(nullptr, L"human alarm page", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    auto* holder = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"PageHolder"));
    ASSERT_NE(holder, nullptr);
    page_ = OpenHumanAlarmPage(holder, host_);
    ASSERT_NE(page_, nullptr);
    // Set before the page is shown, so every start of the web host is recorded here instead of
    // launching anything.
    page_->SetHostLauncher([](int page, CEventDlg* control) {
      g_humanLaunches.emplace_back(page, control);
      return 1;
    });
    page_->OnShow();
    Layout();
  }
  void TearDown() override {
    human_alarm::SetDetailShow(previousDetail_);
    // The page is taken out of the window while both still exist; it is then deleted, and the
    // window is destroyed last.
    UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    DestroyWindow(host_->GetHWND());
    PicLoadQueue::Get().StopLoader();
    // The loader is stopped first, so its thread cannot be using the downloader while it is taken
    // away.
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    FrontdeskUiTest::TearDown();
  }
  // The first pump handles what the last action left in the queue, the second what the new layout
  // brings up. Without the layout, controls of freshly filled rows have no place yet where a click
  // could reach them.
  void Layout() {
    ui().Pump();
    host_->GetPaintManager().UpdateLayout();
    ui().Pump();
  }
  // The message is handled before SendMessageW returns, so a caller may pass pointers to its local
  // variables.
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = SendMessageW(host_->GetHWND(), msg, wParam, lParam);
    Layout();
    return result;
  }
  // Clears a field, types into it and presses Enter.
  void TypeAndEnter(const wchar_t* name, const std::wstring& text) {
    host_->FindControl(name)->SetText(L"");
    ASSERT_TRUE(ui().Type(name, text));
    ASSERT_TRUE(ui().Key(VK_RETURN));
    Layout();
  }
  // Ticks or unticks a plan row's box with the mouse.
  void TickPlan(int row, bool on) {
    auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(RowControl(L"listFaceAlarmSet", row, L"BtnHumanSetChoose"));
    ASSERT_NE(box, nullptr);
    // A click toggles the box, so it is clicked only when its state differs from the one wanted.
    if (box->GetCheck() != on) {
      ASSERT_TRUE(ClickControl(box));
    }
    ASSERT_EQ(box->GetCheck(), on);
  }
  DirectUICore::CListUI* List(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(name));
  }
  DirectUICore::CControlUI* RowControl(const wchar_t* list, int row, const wchar_t* name) {
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(List(list)->GetItemAt(row));
    return item ? item->FindSubControl(name) : nullptr;
  }
  // The message carries just a result code, 0 for success. The page reads the paging and the rows
  // from the fake, so both have to be set before it is sent.
  void AnswerAlarms(int pageNo, int total, std::vector<SdkHumanAlarmInfo> alarms) {
    hub().main().humanAlarmPaging = HumanAlarmPage{pageNo, 20, total, 0, nullptr};
    hub().main().humanAlarms = std::move(alarms);
    Send(WM_UI_HUMAN_ALARM_LIST, 0);
  }
  // The answer the service gives when the app centre shows the page: the
  // stores with a plan, which set the filters to their defaults and ask
  // for the first page of the alarms; that query is answered with `total`
  // and `alarms`, and what the test asks afterwards is recorded from there.
  void ThePlanStoresAnswered(int total = 0, std::vector<SdkHumanAlarmInfo> alarms = {}) {
    const char* planStores = "3001,3002,";
    // The store ids travel as one text with a comma after each id, the last one included.
    Send(WM_UI_HUMAN_STATE_STORES, 0, reinterpret_cast<LPARAM>(planStores));
    ASSERT_EQ(hub().main().humanAlarmQueries.size(), 1u) << "the answer asks for the alarms";
    EXPECT_EQ(hub().main().humanAlarmQueries[0].page_num, 1);
    AnswerAlarms(1, total, std::move(alarms));
    // Emptied so that a test can count its own queries from zero.
    hub().main().humanAlarmQueries.clear();
    hub().main().humanAlarmStoreTexts.clear();
  }
  std::vector<SdkHumanAlarmInfo> Alarms(int first, int count, int isDeal = 0) {
    std::vector<SdkHumanAlarmInfo> alarms;
    for (int i = 0; i < count; ++i) alarms.push_back(HumanAlarmRecord(first + i, isDeal));
    return alarms;
  }

  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<CHumanAlarm_AppPage> page_;
  human_alarm::DetailShow previousDetail_ = nullptr;
};

TEST_F(FrontdeskHumanAlarmPageTest, StatisticsHeaderShowsRatesWithoutDividingByZero) {
  SdkHumanAlarmCount counts{};
  // 3 guarded stores out of 8 give the expected 37.5%.
  counts.open_store = 3;
  counts.count_store = 8;
  counts.online_device = 5;
  counts.open_device = 0;
  counts.alarm_count = 41;
  counts.alarm_device = 4;
  vexbase::CopyToField("21:00-06:00", counts.alarm_time_during, sizeof(counts.alarm_time_during));
  // A zeroed result means success. The refused one below differs in its code alone.
  SdkResult done{};
  Send(WM_UI_HUMAN_ALARM_COUNT, reinterpret_cast<WPARAM>(&done), reinterpret_cast<LPARAM>(&counts));
  EXPECT_EQ(ui().Text(L"lbOpenRateSto"), L"37.5%");
  EXPECT_EQ(ui().Text(L"lbOpenRateDev"), L"0%") << "no guarded device: no division";
  EXPECT_EQ(ui().Text(L"lbOpeningStore"), L"3");
  EXPECT_EQ(ui().Text(L"lbAlarmCount"), L"41");
  EXPECT_EQ(ui().Text(L"ctlAlarmStatis"), LangFormatText("STRING_ALARM_STATIS_AE", L"21:00-06:00"));

  // The refused answer carries a different store count, so a page that took it would show 1
  // instead of 3.
  SdkHumanAlarmCount other = counts;
  other.open_store = 1;
  SdkResult refused{};
  refused.nCode = 5;
  Send(WM_UI_HUMAN_ALARM_COUNT, reinterpret_cast<WPARAM>(&refused), reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(ui().Text(L"lbOpeningStore"), L"3") << "a failed answer changes nothing";
  counts.count_store = 0;
  Send(WM_UI_HUMAN_ALARM_COUNT, reinterpret_cast<WPARAM>(&done), reinterpret_cast<LPARAM>(&counts));
  EXPECT_EQ(ui().Text(L"lbOpenRateSto"), L"0%");
  // 2 guarded devices of 26 online ones make 7.7%; the other way round it would be 1300%.
  counts.online_device = 26;
  counts.open_device = 2;
  Send(WM_UI_HUMAN_ALARM_COUNT, reinterpret_cast<WPARAM>(&done), reinterpret_cast<LPARAM>(&counts));
  EXPECT_EQ(ui().Text(L"lbOpenRateDev"), L"7.7%") << "the armed share of the online devices, never above 100 %";
}

// Follows the alarm query through its filters: default range, chosen stores, another range and the
// processed state. Each query has to be answered before the next click, because the filters are
// locked while one is open.
TEST_F(FrontdeskHumanAlarmPageTest, QueryCarriesRangeStoresAndStateAndTheDefaultRangeIsHighlighted) {
  ASSERT_NO_FATAL_FAILURE(ThePlanStoresAnswered());
  EXPECT_FALSE(ui().Enabled(L"btnHumanSeven")) << "the current range's button shows selected";
  EXPECT_EQ(host_->FindControl(L"btnHumanSeven")->GetBkImage(), CHumanAlarm_AppPage::kSelectedDate);
  SeedPickerStores({11, 12});
  // The ticks are arranged before the click on the stores button, which is what brings up the
  // picker.
  TickStoresInPicker(ui(), {11, 12});
  ASSERT_TRUE(ui().Click(L"btnHumanStores"));
  Layout();
  EXPECT_EQ(ui().Text(L"lbHumanStores"), LangFormat("STRING_HUMAN_SEL_STORE_AE", 2));
  ASSERT_EQ(hub().main().humanAlarmQueries.size(), 1u);
  const SdkHumanAlarmQueryParam query = hub().main().humanAlarmQueries.back();
  // Seven days counted with today, hence 6.
  EXPECT_EQ(query.days, 6);
  EXPECT_EQ(query.page_size, 20);
  EXPECT_EQ(query.page_num, 1);
  EXPECT_EQ(query.is_deal, 0);
  EXPECT_EQ(hub().main().humanAlarmStoreTexts.back(), "11,12");
  EXPECT_FALSE(ui().Enabled(L"btnQueryAlarm")) << "filters wait for the answer";

  AnswerAlarms(1, 0, {});
  EXPECT_TRUE(ui().Enabled(L"btnQueryAlarm"));
  EXPECT_TRUE(ui().Visible(L"htNoneHuman"));
  // The plan stores are 3001 and 3002 and the chosen ones 11 and 12, so the empty list is
  // explained by the missing plans instead of the general text.
  EXPECT_EQ(ui().Text(L"lbNoneHumanTip"), LangText("STRING_HUMAN_ALARM_TIP_AE")) << "no chosen store has a plan";

  ASSERT_TRUE(ui().Click(L"btnHumanOne"));
  Layout();
  EXPECT_EQ(hub().main().humanAlarmQueries.back().days, 0);
  EXPECT_FALSE(ui().Enabled(L"btnHumanOne"));
  AnswerAlarms(1, 0, {});
  EXPECT_TRUE(ui().Enabled(L"btnHumanSeven")) << "the old highlight is given back";

  ASSERT_TRUE(ui().Click(L"chkProcess"));
  Layout();
  EXPECT_EQ(hub().main().humanAlarmQueries.back().is_deal, 1);
}

TEST_F(FrontdeskHumanAlarmPageTest, ChosenStoresNameTheCountAndGoWithTheQuery) {
  ASSERT_NO_FATAL_FAILURE(ThePlanStoresAnswered());
  hub().main().humanAlarmPaging = HumanAlarmPage{};
  // Only store 2002 has an alarm plan (its answer queries the alarms
  // again): the picker marks the others.
  Send(WM_UI_HUMAN_STATE_STORES, 0, reinterpret_cast<LPARAM>("2002,"));
  AnswerAlarms(1, 0, {});
  SeedPickerStores({2001, 2002, 2003});
  // Receives the text of each picker row by store id, to be compared once the picker has closed.
  std::map<int, std::wstring> rows;
  TickStoresInPicker(ui(), {2001, 2003}, {}, L"BtnSave", nullptr, &rows);
  ASSERT_TRUE(ui().Click(L"btnHumanStores"));
  Layout();
  const std::wstring notArmed = L"    " + LangText("STRING_STORE_NOT_ARMED");
  EXPECT_EQ(rows[2001], L"Store 2001" + notArmed);
  EXPECT_EQ(rows[2002], L"Store 2002") << "the store with a plan";
  EXPECT_EQ(rows[2003], L"Store 2003" + notArmed);
  EXPECT_EQ(ui().Text(L"lbHumanStores"), LangFormat("STRING_HUMAN_SEL_STORE_AE", 2));
  ASSERT_FALSE(hub().main().humanAlarmStoreTexts.empty());
  // Stores without a plan are marked in the picker but can still be chosen and are sent with the
  // query.
  EXPECT_EQ(hub().main().humanAlarmStoreTexts.back(), "2001,2003");
  EXPECT_EQ(hub().main().humanAlarmQueries.back().page_num, 1);
}

// Checks paging with 41 alarms at 20 a page, which makes two full pages and a third with one row,
// and then the row actions and hints that depend on the kind of answer.
TEST_F(FrontdeskHumanAlarmPageTest, FortyOneAlarmsGiveThreePagesAndATypedPageIsReduced) {
  std::vector<SdkHumanAlarmInfo> first = Alarms(100, 20);
  // Texts of the service never name the local picture.
  vexbase::CopyToField("https://127.0.0.1:1/../../etc/passwd", first[0].pic, sizeof(first[0].pic));
  vexbase::CopyToField("../../North/store", first[0].store_name, sizeof(first[0].store_name));
  ASSERT_NO_FATAL_FAILURE(ThePlanStoresAnswered(41, first));
  ASSERT_EQ(List(L"listFaceAlarm")->GetCount(), 20);
  EXPECT_EQ(ui().Text(L"lbFaceAlarmTotalPage"), L"3");
  EXPECT_FALSE(ui().Enabled(L"btnFaceAlarmBegin"));
  EXPECT_FALSE(ui().Enabled(L"btnFaceAlarmPre"));
  EXPECT_TRUE(ui().Enabled(L"btnFaceAlarmNext"));
  EXPECT_TRUE(ui().Enabled(L"btnFaceBatch"));
  EXPECT_EQ(RowControl(L"listFaceAlarm", 0, L"LbIndex")->GetText(), L"1");
  // The store name is shown exactly as it came. The local picture path is built from the
  // configured folder and the alarm id, here "100.jpg", so neither text of the record finds its
  // way into it.
  EXPECT_EQ(RowControl(L"listFaceAlarm", 0, L"LbStoreName")->GetText(), L"../../North/store");
  EXPECT_EQ(RowControl(L"listFaceAlarm", 0, L"LbProcessState")->GetText(), LangText("STRING_UNTREATED_MD"));
  EXPECT_FALSE(RowControl(L"listFaceAlarm", 0, L"btnLookUp")->IsVisible());
  auto* picture = dynamic_cast<CHumanPicUI*>(RowControl(L"listFaceAlarm", 0, L"hpicInvosion"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->FrameCount(), 2);
  EXPECT_EQ(picture->GetLocalPath(), hub().config().GetHumanPicPath() + "100.jpg");

  ASSERT_NO_FATAL_FAILURE(TypeAndEnter(L"edFaceAlarmNum", L"7"));
  EXPECT_EQ(hub().main().humanAlarmQueries.back().page_num, 3) << "reduced to the last page";
  AnswerAlarms(3, 41, Alarms(140, 1));
  EXPECT_EQ(List(L"listFaceAlarm")->GetCount(), 1);
  // Row numbers run on across pages: the first row of page 3 is 2 * 20 + 1 = 41.
  EXPECT_EQ(RowControl(L"listFaceAlarm", 0, L"LbIndex")->GetText(), L"41");
  EXPECT_FALSE(ui().Enabled(L"btnFaceAlarmNext"));
  EXPECT_TRUE(ui().Enabled(L"btnFaceAlarmPre"));

  // Switches to processed alarms. Their rows offer the look-up, while dealing and creating an
  // event are hidden.
  ASSERT_TRUE(ui().Click(L"chkProcess"));
  AnswerAlarms(1, 2, Alarms(200, 2, 1));
  EXPECT_FALSE(ui().Enabled(L"btnFaceBatch")) << "processed alarms are not dealt with again";
  EXPECT_TRUE(RowControl(L"listFaceAlarm", 0, L"btnLookUp")->IsVisible());
  EXPECT_FALSE(RowControl(L"listFaceAlarm", 0, L"btnDeal")->IsVisible());
  EXPECT_FALSE(RowControl(L"listFaceAlarm", 0, L"btnCreateEvent")->IsVisible());

  AnswerAlarms(1, 0, {});
  EXPECT_TRUE(ui().Visible(L"htNoneHuman"));
  // No store is chosen here and stores with plans exist, so the general text for an empty result
  // appears.
  EXPECT_EQ(ui().Text(L"lbNoneHumanTip"), LangText("STRING_HUMAN_NONE_DATA"));
  EXPECT_NE(ui().Text(L"lbNoneHumanTip"), LangText("STRING_OVERLAY_NONE_DATA_SY")) << "not the overlay's text";
  // A negative code reports a failed query. The fake's rows are left as they were, so only the
  // code can cause the change of text.
  Send(WM_UI_HUMAN_ALARM_LIST, static_cast<WPARAM>(-1));
  EXPECT_TRUE(ui().Visible(L"htNoneHuman"));
  EXPECT_EQ(ui().Text(L"lbNoneHumanTip"), LangText("STRING_ERR_RSP")) << "a failure is no empty list";
}

// A click on a date box opens its month grid, which takes a typed date and
// Return as a picked day.
TEST_F(FrontdeskHumanAlarmPageTest, TypedDatesAreCorrectedWhenTakenWithoutAQuery) {
  ASSERT_NO_FATAL_FAILURE(ThePlanStoresAnswered());
  // The assertions need a function without a result, and they leave only the lambda. That is why
  // each call is checked for a fatal failure.
  const auto typeDate = [&](const wchar_t* box, const std::wstring& date) {
    ASSERT_TRUE(ui().Type(box, date));
    ASSERT_TRUE(ui().Key(VK_RETURN));
  };
  // Only the year is replaced, by the clock's 2023; 10 May is already past in that year and stays.
  ASSERT_NO_FATAL_FAILURE(typeDate(L"editHumanTimeS", L"2016-05-10"));
  // The fixture's clock stands at 2023-11-14.
  EXPECT_EQ(ui().Text(L"editHumanTimeS"), L"2023-05-10");
  EXPECT_TRUE(hub().main().humanAlarmQueries.empty());
  EXPECT_TRUE(ui().Enabled(L"btnHumanSeven")) << "no quick range matches the typed range";
  // From 8 to 14 November is 6 days, the length of the seven-day range, and it ends today.
  ASSERT_NO_FATAL_FAILURE(typeDate(L"editHumanTimeS", L"2023-11-08"));
  EXPECT_FALSE(ui().Enabled(L"btnHumanSeven")) << "the matching quick range is highlighted again";
  // A past date needs no correction, so the end is taken although it now lies before the start.
  // The order is checked when the query is asked for.
  ASSERT_NO_FATAL_FAILURE(typeDate(L"editHumanTimeE", L"2023-10-01"));
  EXPECT_EQ(ui().Text(L"editHumanTimeE"), L"2023-10-01");
  ASSERT_TRUE(ui().Click(L"btnQueryAlarm"));
  EXPECT_TRUE(hub().main().humanAlarmQueries.empty()) << "a reversed range sends nothing";
}

// Row actions have to work on the alarm of their own row: with ids from 300, row 1 is alarm 301
// and row 2 is 302.
TEST_F(FrontdeskHumanAlarmPageTest, RowActionsOpenTheDetailDealAndLookUp) {
  ASSERT_NO_FATAL_FAILURE(ThePlanStoresAnswered(3, Alarms(300, 3)));
  ASSERT_TRUE(ClickControl(RowControl(L"listFaceAlarm", 1, L"btnVideoOk")));
  EXPECT_EQ(g_humanDetails, std::vector<int>{301});
  // Makes the fake report the play state of a touring channel, for which the detail must not open.
  hub().Script("HubletQzSdk.GetChannelPlayState", 3);
  ASSERT_TRUE(ClickControl(RowControl(L"listFaceAlarm", 1, L"btnVideoOk")));
  EXPECT_EQ(g_humanDetails.size(), 1u) << "a touring channel gets the notice instead";
  EXPECT_NE(GetAppContext()->hNotifyMsg, nullptr);

  // Creating an event first asks whether the store's widget is usable. The rest happens when that
  // answer arrives, which the message further down supplies.
  ASSERT_TRUE(ClickControl(RowControl(L"listFaceAlarm", 2, L"btnCreateEvent")));
  EXPECT_TRUE(hub().Called("HubletQzSdk.CheckStoreWidget"));

  // The widget is usable: the event's picture gets the alarm's frames.
  const std::string folder = hub().config().GetHumanPicPath();
  // The downloader is replaced, so the alarm's picture is put where the page looks for it.
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(vexgfx::Picture(64, 48, 0xFF808080).SaveJpeg(folder + "302.jpg"));
  SdkStoreWidgetParam usable{};
  usable.nStoreId = 2001;
  // The answer carries the alarm id back, which is how the page finds the alarm the event was
  // asked for.
  usable.nCaller2 = 302;
  Send(WM_UI_WIDGET_STATE_HUMAN_PAGE, 0, reinterpret_cast<LPARAM>(&usable));
  // The picture with the frames is a second file, so the fetched original stays as it is.
  EXPECT_TRUE(std::filesystem::exists(folder + "302_1.jpg"));
  EXPECT_NE(CSnapShotDlg::Get(), nullptr) << "the snapshot dialog is made ready";
  // The dialog is a shared instance and is removed here so that it does not outlast the test.
  CSnapShotDlg::Destroy();
}

// The offline dialog opens for the ticked alarms (the batch button) or for
// one row's alarm; a second opening closes the first, its buttons close it,
// and a successful answer closes it while a failed one keeps it.
TEST_F(FrontdeskHumanAlarmPageTest, TheOfflineDialogDealsWithTheTickedAlarmsOrOneRowsAndSendsTheNoteTrimmed) {
  ASSERT_NO_FATAL_FAILURE(
      ThePlanStoresAnswered(3, {HumanAlarmRecord(12, 0), HumanAlarmRecord(15, 0), HumanAlarmRecord(31, 0)}));
  for (int row = 0; row < 3; ++row) ASSERT_TRUE(ClickControl(RowControl(L"listFaceAlarm", row, L"BtnChoose")));
  ASSERT_TRUE(ui().Click(L"btnFaceBatch"));
  COfflineProcessDlg* first = COfflineProcessDlg::Open();
  ASSERT_NE(first, nullptr) << "the batch button opens the offline dialog";
  // The window handle is kept because the dialog object may be gone after closing, while IsWindow
  // can still be asked about the handle.
  const HWND firstWindow = first->GetHWND();
  DirectUICore::CControlUI* note = first->FindControl(L"EditProcessInfo");
  DirectUICore::CControlUI* submit = first->FindControl(L"BtnSubmit");
  ASSERT_TRUE(note && submit);
  EXPECT_FALSE(submit->IsEnabled());
  ASSERT_TRUE(TypeInto(note, L"   "));
  EXPECT_FALSE(submit->IsEnabled()) << "spaces only";
  ASSERT_TRUE(RetypeControl(note, L" called the guard "));
  EXPECT_EQ(note->GetText(), L" called the guard ") << "spaces between words stay";
  ASSERT_TRUE(submit->IsEnabled());
  ASSERT_TRUE(ClickControl(submit));
  ASSERT_EQ(hub().main().humanAlarmDeals.size(), 1u);
  EXPECT_EQ(hub().main().humanAlarmDeals[0], "12,15,31 0 0") << "the ticked alarms, no single alarm id";
  EXPECT_EQ(hub().main().humanAlarmDealTexts[0], "called the guard") << "sent trimmed";
  // Any code but 0 is a failure; the answer carries no record then.
  Send(WM_UI_HUMAN_ALARM_DEALT, 20001, 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_HUAMN_OFFLINEPRO_TIP_DTL"));
  EXPECT_TRUE(::IsWindow(firstWindow)) << "a failed deal keeps the dialog";
  // The failure brought up a notice window, which is removed before the clicks that follow.
  if (IsWindow(GetAppContext()->hNotifyMsg)) DestroyWindow(GetAppContext()->hNotifyMsg);

  ASSERT_TRUE(ClickControl(RowControl(L"listFaceAlarm", 1, L"btnDeal")));
  // Closing the first dialog finishes through the message queue, so the queue is run before its
  // window is checked.
  ui().Pump();
  EXPECT_FALSE(::IsWindow(firstWindow)) << "opening another closes the first";
  COfflineProcessDlg* second = COfflineProcessDlg::Open();
  ASSERT_NE(second, nullptr);
  // The note holds 60 characters; Chinese ones go as three bytes each.
  ASSERT_TRUE(TypeInto(second->FindControl(L"EditProcessInfo"), std::wstring(70, L'中')));
  ASSERT_TRUE(ClickControl(second->FindControl(L"BtnSubmit")));
  ASSERT_EQ(hub().main().humanAlarmDeals.size(), 2u);
  EXPECT_EQ(hub().main().humanAlarmDeals[1], "15 0 15") << "one alarm: its id in the record as well";
  // Of the 70 characters typed 60 arrive whole, which as UTF-8 is 180 bytes. The limit thus counts
  // characters, and the text is not cut inside one.
  EXPECT_EQ(vexbase::Utf8ToWide(hub().main().humanAlarmDealTexts[1]), std::wstring(60, L'中'));
  const size_t queries = hub().main().humanAlarmQueries.size();
  SdkHumanAlarmDeal answer{};
  answer.alarm_id = 15;
  Send(WM_UI_HUMAN_ALARM_DEALT, 0, reinterpret_cast<LPARAM>(&answer));
  EXPECT_EQ(COfflineProcessDlg::Open(), nullptr) << "a successful offline deal closes the dialog";
  EXPECT_EQ(hub().main().humanAlarmQueries.size(), queries + 1) << "and the alarms are asked again";
  // Answers the query the successful deal set off, so the rows are usable again for the clicks
  // below. Row 0 is still untreated and keeps its deal button.
  AnswerAlarms(1, 3, {HumanAlarmRecord(12, 0), HumanAlarmRecord(15, 1), HumanAlarmRecord(31, 0)});

  for (const wchar_t* button : {L"BtnClose", L"BtnCancel"}) {
    ASSERT_TRUE(ClickControl(RowControl(L"listFaceAlarm", 0, L"btnDeal")));
    COfflineProcessDlg* open = COfflineProcessDlg::Open();
    ASSERT_NE(open, nullptr);
    const HWND window = open->GetHWND();
    ASSERT_TRUE(ClickControl(open->FindControl(button))) << vexbase::WideToUtf8(button);
    ui().Pump();
    EXPECT_FALSE(::IsWindow(window)) << vexbase::WideToUtf8(button);
    EXPECT_EQ(COfflineProcessDlg::Open(), nullptr) << vexbase::WideToUtf8(button);
  }
  EXPECT_EQ(hub().main().humanAlarmDeals.size(), 2u) << "closing sends nothing";
}

// Starting the web host is put off so that passing over the tab does not launch it. The fixture's
// clock is moved by hand, which lets the half second be checked to the millisecond.
TEST_F(FrontdeskHumanAlarmPageTest, LinkTabStartsTheHostOnceHalfASecondAfterTheLastClick) {
  ASSERT_TRUE(ui().Click(L"BtnAlarmLinkPage"));
  EXPECT_EQ(page_->PendingWebPage(), 8);
  ui().Advance(300);
  EXPECT_TRUE(g_humanLaunches.empty());
  ASSERT_TRUE(ui().Click(L"BtnFaceAlarmPage"));
  // 300 + 600 ms is well past the delay, so a start that was merely put off would show here.
  ui().Advance(600);
  EXPECT_TRUE(g_humanLaunches.empty()) << "leaving the tab cancels the start";
  EXPECT_FALSE(ui().Visible(L"FaceAlarmLinkPage"));

  ASSERT_TRUE(ui().Click(L"BtnAlarmLinkPage"));
  ui().Advance(499);
  EXPECT_TRUE(g_humanLaunches.empty());
  // 499 ms was too early; this one completes the 500 counted from the latest click.
  ui().Advance(1);
  ASSERT_EQ(g_humanLaunches.size(), 1u);
  EXPECT_EQ(g_humanLaunches[0].first, 8);
  EXPECT_EQ(g_humanLaunches[0].second, dynamic_cast<CEventDlg*>(host_->FindControl(L"FaceAlarmWeb")));
  EXPECT_TRUE(ui().Visible(L"FaceAlarmLinkPage"));
  // The delay runs out once and does not repeat.
  ui().Advance(2000);
  EXPECT_EQ(g_humanLaunches.size(), 1u);
}

// Checks how a plan's record turns into row texts, and how the batch buttons follow the ticked
// plans, using one protecting plan and one that is not.
TEST_F(FrontdeskHumanAlarmPageTest, PlanRowsAndBatchButtonsFollowTheCheckedPlans) {
  ASSERT_TRUE(ui().Click(L"BtnAlarmSetPage"));
  Layout();
  ASSERT_FALSE(hub().main().humanPlanQueries.empty());
  EXPECT_EQ(hub().main().humanPlanQueries.back().status, 2);
  EXPECT_STREQ(hub().main().humanPlanQueries.back().store_name, "") << "the placeholder is no filter";
  // The total is 20 although two records are given: the page number comes from the paging data,
  // not from the rows. 20 at 20 a page is the edge at which no second page may appear.
  hub().main().humanPlanPaging = HumanAlarmPage{1, 20, 20, 0, nullptr};
  hub().main().humanPlans = {HumanPlanRecord(1, 0, "1,2"), HumanPlanRecord(2, 1, "")};
  hub().main().humanAliases = {"Door", "Till"};
  Send(WM_UI_HUMAN_SET_LIST, 0);
  ASSERT_EQ(List(L"listFaceAlarmSet")->GetCount(), 2);
  EXPECT_EQ(ui().Text(L"lbFaceSetTotalPage"), L"1");
  EXPECT_FALSE(ui().Enabled(L"btnFaceSetNext")) << "20 plans are one page";
  // Several spans are put one below the other in the cell, and the tool tip joins them with
  // commas.
  EXPECT_EQ(RowControl(L"listFaceAlarmSet", 0, L"LbStoreTime")->GetText(), L"<f 0>08:00-12:00<n>13:30-18:00</f>");
  EXPECT_EQ(RowControl(L"listFaceAlarmSet", 0, L"LbStoreTime")->GetToolTip(), L"08:00-12:00, 13:30-18:00");
  EXPECT_EQ(RowControl(L"listFaceAlarmSet", 0, L"LbDeviceAddr")->GetText(),
            L"Door" + LangText("STRING_LIST_SEPARATOR") + L"Till");
  // "1,2" becomes the message and the telephone, each on its own line.
  EXPECT_EQ(RowControl(L"listFaceAlarmSet", 0, L"LbNotifyType")->GetText(),
            L"<f 0>" + LangText("STRING_NOTIFY_MESSAGE") + L"<n>" + LangText("STRING_NOTIFY_TELEPHONE") + L"</f>");
  EXPECT_EQ(RowControl(L"listFaceAlarmSet", 1, L"LbNotifyType")->GetText(), LangText("STRING_NONE"));
  EXPECT_FALSE(RowControl(L"listFaceAlarmSet", 0, L"btnHumanSetDel")->IsEnabled()) << "a protecting plan";
  EXPECT_TRUE(RowControl(L"listFaceAlarmSet", 1, L"btnHumanSetDel")->IsEnabled());

  // A button is enabled as soon as one ticked plan suits it. Plan 1 is protecting and can be
  // released but not deleted; plan 2 can be protected or deleted; with both ticked every button is
  // on.
  struct Case {
    bool first, second;
    bool protect, remove, more, remove2;
  };
  const Case cases[] = {{true, false, false, true, true, false},
                        {false, true, true, false, true, true},
                        {true, true, true, true, true, true},
                        {false, false, false, false, false, false}};
  for (const Case& c : cases) {
    // Both boxes are set in every case, so no case depends on the ticks left by the one before.
    ASSERT_NO_FATAL_FAILURE(TickPlan(0, c.first));
    ASSERT_NO_FATAL_FAILURE(TickPlan(1, c.second));
    EXPECT_EQ(ui().Enabled(L"btnHumanBatchProtect"), c.protect) << c.first << c.second;
    EXPECT_EQ(ui().Enabled(L"btnHumanBatchRemove"), c.remove) << c.first << c.second;
    EXPECT_EQ(ui().Enabled(L"btnHumanBatchMore"), c.more) << c.first << c.second;
    EXPECT_EQ(ui().Enabled(L"btnHumanBatchDelete"), c.remove2) << c.first << c.second;
  }
  // The last case left both boxes empty, and the batch button needs ticked plans.
  ASSERT_NO_FATAL_FAILURE(TickPlan(0, true));
  ASSERT_NO_FATAL_FAILURE(TickPlan(1, true));
  ASSERT_TRUE(ui().Click(L"btnHumanBatchRemove"));
  // Both ids go out, although plan 2 has the state 1 already: the ticked plans are not filtered.
  EXPECT_EQ(hub().main().humanPlanChanges.back(), "State 1,2 1");
  EXPECT_FALSE(ui().Enabled(L"btnHumanBatchMore")) << "batch buttons wait for the next check";

  host_->FindControl(L"EditHumanStoreSearch")->SetText(L"");
  ASSERT_TRUE(ui().Type(L"EditHumanStoreSearch", L"50% #1 & 2"));
  // The three refused characters vanish while the blanks around them stay, which leaves two blanks
  // before the 2.
  EXPECT_EQ(ui().Text(L"EditHumanStoreSearch"), L"50 1  2") << "the search refuses & # %";
  host_->FindControl(L"EditHumanStoreSearch")->SetText(L"");
  ASSERT_TRUE(ui().Type(L"EditHumanStoreSearch", L"North South"));
  ASSERT_TRUE(ui().Click(L"BtnHumanStoreSearch"));
  Layout();
  EXPECT_STREQ(hub().main().humanPlanQueries.back().store_name, "North South");
  // A new search begins at the first page again.
  EXPECT_EQ(hub().main().humanPlanQueries.back().page_num, 1);
}

TEST_F(FrontdeskHumanAlarmPageTest, TheLogOpensOnTheLastSevenDaysAndAPlaceholderIsNoFilter) {
  ASSERT_TRUE(ui().Click(L"BtnAlarmSetPage"));
  ASSERT_TRUE(ui().Click(L"btnHumanOpGo"));
  Layout();
  ASSERT_EQ(hub().main().humanOpQueries.size(), 1u);
  const SdkHumanAlarmOpQueryParam query = hub().main().humanOpQueries.back();
  // The log's query gives its span in seconds, 6 * 86400 = 518400, where the alarm query counts
  // days.
  EXPECT_EQ(query.span, 518400);
  EXPECT_EQ(query.page_num, 1);
  EXPECT_STREQ(query.user_name, "");
  EXPECT_FALSE(ui().Enabled(L"btnHumanOpSeven")) << "the default range is highlighted";
  EXPECT_TRUE(ui().Visible(L"FaceAlarmRecordPage"));

  hub().main().humanOpPaging = HumanAlarmPage{1, 20, 1, 0, nullptr};
  SdkHumanAlarmOp entry{};
  entry.id = 7;
  vexbase::CopyToField("amy", entry.user_name, sizeof(entry.user_name));
  vexbase::CopyToField("Amy Lee", entry.real_name, sizeof(entry.real_name));
  // Longer than the field: the copy is cut so that the closing zero still fits, which leaves 511
  // characters in the row.
  vexbase::CopyToField(std::string(600, 'x'), entry.contents, sizeof(entry.contents));
  hub().main().humanOps = {entry};
  Send(WM_UI_HUMAN_OPERATIONS, 0);
  ASSERT_EQ(List(L"listHumanOp")->GetCount(), 1);
  EXPECT_EQ(RowControl(L"listHumanOp", 0, L"LbOpUser")->GetText(), L"amy(Amy Lee)");
  EXPECT_EQ(RowControl(L"listHumanOp", 0, L"LbOpContent")->GetText().size(), 511u);

  ASSERT_EQ(ui().Text(L"EditHumanOpSearch"), LangText("STRING_HUUMAN_OP_SEARCH")) << "the untouched field's placeholder";
  ASSERT_TRUE(ui().Click(L"BtnHumanOpSearch"));
  Layout();
  // The field really holds the placeholder's text, so the page has to recognise it and send an
  // empty name.
  EXPECT_STREQ(hub().main().humanOpQueries.back().user_name, "") << "the placeholder's own text is no filter";
  // Answers the search just made before the next one is typed.
  Send(WM_UI_HUMAN_OPERATIONS, 0);
  ASSERT_NO_FATAL_FAILURE(TypeAndEnter(L"EditHumanOpSearch", L"amy"));
  EXPECT_STREQ(hub().main().humanOpQueries.back().user_name, "amy");
}

}  // namespace
