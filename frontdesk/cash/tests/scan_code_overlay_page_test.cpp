// The scan-code overlay page on the fake business layer: the quick dates,
// the search and its answers (count, chain ratio, chart, store rows with
// filter and sort), the goods pages with their cache, the undo window of a
// day, and the export written where the user chose.
#include <apigate/sdk_result.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cash/scan_code/scan_code_overlay_page.h"
#include "cash/scan_code/scan_report_ui.h"
#include "base/helpers/local_date.h"
#include "base/app_context.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "vexor/testsupport/temp_dir.h"
#include "tests/main_wnd_fixture.h"
#include "tests/store_picker_answer.h"

namespace {

// Builds epoch seconds from a local date and time, so the result depends on the process time zone.
// Noon as the default keeps a date-only case well away from midnight, where a day could tip over.
int64_t ScanTestMoment(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  LocalSystemTime t;
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  return static_cast<int64_t>(LocalTimeToUnixTime(t));
}

// Replaces the points where the page would stop for the user or pass goods on to playback. The
// test sets the answers beforehand and reads afterwards what the page asked or handed over.
class RecordingScanPage : public CScanCodeOverlay_AppPage {
 public:
  std::vector<std::wstring> confirmations;
  bool confirm = true;
  std::wstring chosenFolder;
  std::wstring chosenName;  // empty: the offered name is kept
  bool chooserCancels = false;
  std::vector<std::string> handedGoods;

 protected:
  // Each text is recorded before the answer is given, so refused questions show up too. With
  // askOnly the answer is no, whatever `confirm` says.
  bool ConfirmUndo(const std::wstring& text, bool askOnly) override {
    confirmations.push_back(text);
    return !askOnly && confirm;
  }
  bool ChooseExportPath(std::wstring* folder, std::wstring* fileName) override {
    // A cancel leaves both outputs as the page passed them in.
    if (chooserCancels) return false;
    *folder = chosenFolder;
    // The page passes its offered name in through fileName, so leaving it untouched accepts that
    // name.
    if (!chosenName.empty()) *fileName = chosenName;
    return true;
  }
  void HandGoodsToPlayback(const SdkScanCommodityListInfo& goods, const SdkScanStoreItem& store, bool) override {
    // Recorded as the number of goods and the store's name, for example "1 North".
    handedGoods.push_back(std::to_string(goods.items.size()) + " " + store.store_name);
  }
};

// A bare window around the page under test, built from the page's own layout. Custom control
// classes named in that layout are created by the page, which is why CreateControl is passed on to
// it. The page is a member, so it must be unhosted while the window still exists.
class ScanPageHost : public DirectUICore::CAppWindow {
 public:
  ScanPageHost() : CAppWindow(CScanCodeOverlay_AppPage::kLayout) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return page.CreateControl(className); }
  RecordingScanPage page;
};

// Derives the texts from the numbers, so a row can be traced back to its record: id 7 of store
// 2001 becomes goods "T-7", "Tyre 7", in "Store 2001". `created` is in epoch seconds, and a
// couldDestroy of 0 hides the undo button of the row.
ScanCodeRecord ScanTestRecord(int id, int store, int64_t created, int couldDestroy = 1) {
  ScanCodeRecord r;
  r.id = std::to_string(id);
  r.store_id = std::to_string(store);
  r.store_name = "Store " + std::to_string(store);
  r.commodity_id = "T-" + std::to_string(id);
  r.commodity_name = "Tyre " + std::to_string(id);
  r.create_time = std::to_string(created);
  r.could_destroy = couldDestroy;
  return r;
}

class FrontdeskScanCodePageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The clock is set before the page is shown, because OnShow takes today's date for the first
    // range and the year and month boxes.
    SetNow(ScanTestMoment(2026, 12, 16, 10, 30));
    host_ = new ScanPageHost();
    ASSERT_TRUE(host_->Create(nullptr, L"scan code", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"ScanCodeOverlayPage"));
    ASSERT_NE(root, nullptr);
    // The page has to be tied to its root control and window before OnShow fills the controls.
    HostPage(page(), root, host_, host_->GetPaintManager());
    stores_ = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"scanList"));
    goods_ = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"detailList"));
    ASSERT_TRUE(stores_ && goods_);
    page().OnShow();
  }
  void TearDown() override {
    // Unhosted first, while the window and its paint manager are still there; the shared store
    // tree is emptied so that seeded stores do not reach the next test.
    UnhostPage(page(), host_->GetPaintManager());
    OrgTreeCache::GetInstance()->Clear();
    DestroyWindow(host_->GetHWND());
    FrontdeskUiTest::TearDown();
  }
  // Moves the fake clock forward to `t`, in epoch seconds. `t` must not lie before the clock's
  // present time: the step is cast to unsigned, and a negative one would turn into a huge jump.
  void SetNow(int64_t t) { clock().AdvanceMs(static_cast<uint64_t>(t * 1000 - clock().WallTimeMs())); }
  RecordingScanPage& page() { return host_->page; }
  HWND Owner() const { return host_->GetHWND(); }
  // Returns the recorded calls with this prefix in their order. "HubletMain.Scan" does not cover
  // DestroyScanCommodityInfo, whose name starts differently, so the undo test asks for that one by
  // its own prefix.
  std::vector<std::string> CallsStarting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : FakeHublet::Get().Calls())
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
  // Buttons inside list rows share one name across the rows, so a caller passes the row's own
  // control as sender; the name is then not used.
  void Click(const wchar_t* name, DirectUICore::CControlUI* sender = nullptr) {
    ASSERT_TRUE(ClickControl(sender ? sender : host_->FindControl(name)));
    ui().Pump();
  }
  // Delivers an answer the way the page receives it, with the result in wParam and the data in
  // lParam. SendMessageW returns only after the handler has run, so locals may be passed. The
  // pointer carries no type, so the caller must match it to the message: store items for the list,
  // a string of bytes for the export, an int32_t page number for the undo.
  void Send(UINT message, int code, const void* answer) {
    SdkResult result{};
    result.nCode = code;
    SendMessageW(Owner(), message, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(answer));
    // Lets whatever the handler queued take effect before the test looks at the controls.
    ui().Pump();
  }
  // Reads the names from the rows on screen, in their order, so filter and sort are judged by what
  // the user sees.
  std::vector<std::wstring> StoreRowNames() {
    std::vector<std::wstring> names;
    for (int i = 0; i < stores_->GetCount(); ++i)
      names.push_back(host_->GetPaintManager().FindSubControlByName(stores_->GetItemAt(i), L"LbStoreName")->GetText());
    return names;
  }
  DirectUICore::CControlUI* GoodsRowControl(int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(goods_->GetItemAt(row), name);
  }
  // A page-form answer of `count` records of store 2001, ids from `firstId`.
  void SendGoodsPage(int pageNumber, int total, int count, int firstId, int64_t created) {
    SdkScanCommodityListInfo answer;
    answer.mode = 0;
    answer.page = pageNumber;
    // The total is independent of the records sent here: 16 records with a total of 17 make the
    // first of two pages.
    answer.total_count = total;
    for (int i = 0; i < count; ++i) answer.items.push_back(ScanTestRecord(firstId + i, 2001, created));
    Send(WM_UI_SCAN_PAGE, 0, &answer);
  }

  ScanPageHost* host_ = nullptr;
  DirectUICore::CListUI* stores_ = nullptr;
  DirectUICore::CListUI* goods_ = nullptr;
};

TEST(FrontdeskScanCodeRules, QuickDateButtonsGiveTheirRanges) {
  // These tests run without the fixture, so the zone is set here; the moments and the ranges are
  // both in local time.
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    const wchar_t* button;
    int year, month, day;
    const char* from;
    const char* to;
  };
  // Seven days include today, so the 16th goes back to the 10th. Weeks start on Sunday. Three
  // months mean the current month and the two before it, so 10 February starts on 1 December of
  // the previous year. Last month runs to its own last day, also across a new year.
  const Case cases[] = {
      {L"BtnToday", 2026, 12, 16, "2026-12-16", "2026-12-16"},
      {L"BtnSevenDays", 2026, 12, 16, "2026-12-10", "2026-12-16"},
      {L"BtnThisWeek", 2026, 12, 13, "2026-12-13", "2026-12-13"},  // a Sunday: today only
      {L"BtnThisWeek", 2026, 12, 19, "2026-12-13", "2026-12-19"},  // a Saturday: from the Sunday before
      {L"BtnThisMonth", 2026, 12, 16, "2026-12-01", "2026-12-16"},
      {L"BtnLastMonth", 2028, 3, 15, "2028-02-01", "2028-02-29"},  // a leap February
      {L"BtnLastMonth", 2027, 1, 20, "2026-12-01", "2026-12-31"},
      {L"BtnThreeMonths", 2027, 2, 10, "2026-12-01", "2027-02-10"},
      {L"BtnThreeMonths", 2027, 1, 5, "2026-11-01", "2027-01-05"},
  };
  for (const Case& c : cases) {
    std::string from, to;
    ASSERT_TRUE(scancode::QuickDateRange(c.button, ScanTestMoment(c.year, c.month, c.day), &from, &to));
    EXPECT_EQ(from, c.from) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(to, c.to) << c.year << "-" << c.month << "-" << c.day;
  }
  std::string from, to;
  // A button that is no quick date is refused, whatever the moment.
  EXPECT_FALSE(scancode::QuickDateRange(L"BtnSearch", 0, &from, &to));
}

TEST(FrontdeskScanCodeRules, TheChainRatioComparesWithThePeriodBefore) {
  // The ratio is (current - previous) / previous: (150 - 120) / 120 gives 25.00%. With a previous
  // count of 0 there is nothing to divide by and dashes are shown. A current count of 0 gives a
  // plain -100% without decimals, and "x" is read as 0. "12abc" is read as 12, so against 8 it
  // gives 50.00%.
  const struct {
    const char* current;
    const char* previous;
    const wchar_t* text;
  } cases[] = {{"150", "120", L"25.00%"}, {"90", "120", L"-25.00%"}, {"7", "0", L"- -"}, {"0", "0", L"- -"},
               {"0", "12", L"-100%"},     {"x", "4", L"-100%"},     {"12abc", "8", L"50.00%"}};
  for (const auto& c : cases)
    EXPECT_EQ(scancode::ChainRatioText(c.current, c.previous), c.text) << c.current << " / " << c.previous;
}

TEST(FrontdeskScanCodeRules, TheExchangeSortMovesEveryLaterSmallerCountAtOnce) {
  // Ascending, the first place is compared with each later one: A2 and C2 are equal and stay, then
  // B1 is smaller and changes places with A2. That leaves B, C, A, with C now before A.
  std::vector<SdkScanStoreItem> stores = {{"1", "A", "2"}, {"2", "C", "2"}, {"3", "B", "1"}};
  scancode::ExchangeSortByCount(stores, true);
  EXPECT_EQ(stores[0].store_name + stores[1].store_name + stores[2].store_name, "BCA") << "equal counts not kept in order";
  // Descending from B1, C2, A2: C2 takes the first place, then A2 passes B1, which gives the
  // counts 2, 2, 1.
  scancode::ExchangeSortByCount(stores, false);
  EXPECT_EQ(stores[0].count + stores[1].count + stores[2].count, "221");
  // Pages hold 16 records and a partly filled one counts, so 17 records need two; no records means
  // no page.
  EXPECT_EQ(scancode::PageCountOf(0), 0);
  EXPECT_EQ(scancode::PageCountOf(16), 1);
  EXPECT_EQ(scancode::PageCountOf(17), 2);
}

TEST(FrontdeskScanCodeRules, DailyCountsBecomeYearsMonthsAndDaysInTheirOrder) {
  // Covers a change of year, a change of month, a count that is no number and a date that cannot
  // be read. The last is left out altogether, so only two years come back.
  const std::vector<ReportYearSeries> series = scancode::DailySeries(
      {{"2026-12-30", "4"}, {"2026-12-31", "x"}, {"2027-01-02", "9"}, {"2027-02-01", "1"}, {"bad", "3"}});
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].year, 2026);
  // Months without any day in the answer are not added: 2026 has December alone.
  ASSERT_EQ(series[0].months.size(), 1u);
  ASSERT_EQ(series[0].months[0].days.size(), 2u);
  EXPECT_EQ(series[0].months[0].days[1].count, 0) << "no number counts 0";
  EXPECT_EQ(series[1].year, 2027);
  ASSERT_EQ(series[1].months.size(), 2u);
  EXPECT_EQ(series[1].months[0].month, 1);
  EXPECT_EQ(series[1].months[0].days[0].day, 2);
  EXPECT_EQ(series[1].months[0].days[0].count, 9);
  EXPECT_EQ(series[1].months[1].month, 2);
}

TEST_F(FrontdeskScanCodePageTest, ShowingThePageOffersTodayAndThreeYears) {
  // The chosen quick date is shown as a disabled button with a highlight picture, so Enabled()
  // doubles as the check for which one is active.
  EXPECT_FALSE(ui().Enabled(L"BtnToday"));
  EXPECT_EQ(host_->FindControl(L"BtnToday")->GetBkImage(), L"file='Human_Alarm/BTN_SELECTDATE.png'");
  EXPECT_EQ(page().FromDate(), "2026-12-16");
  EXPECT_EQ(page().ToDate(), "2026-12-16");
  EXPECT_EQ(ui().Text(L"CldarFrom"), L"2026-12-16");
  auto* years = dynamic_cast<DirectUICore::CComboUI*>(host_->FindControl(L"CbYear"));
  auto* months = dynamic_cast<DirectUICore::CComboUI*>(host_->FindControl(L"CbMonth"));
  ASSERT_TRUE(years && months);
  ASSERT_EQ(years->GetCount(), 3);
  // The years run backwards from the current one: 2026, 2025, 2024.
  EXPECT_EQ(years->GetItemAt(2)->GetText(), LangFormat("STRING_SCAN_YEAR_N", 2024));
  EXPECT_EQ(months->GetCount(), 12);
  EXPECT_EQ(years->GetCurSel(), 0) << "the current year shown";
  EXPECT_EQ(months->GetCurSel(), 11) << "December shown in December";
  // Selecting entries while filling the boxes must not count as the user's choice, or the range
  // would already be the whole of December.
  EXPECT_EQ(page().FromDate(), "2026-12-16") << "filling the boxes is no month choice";

  // Index 1 is February, and the range covers the whole month, 28 days in 2026.
  ASSERT_TRUE(PickComboItem(months, 1));  // February of the current year
  EXPECT_EQ(page().FromDate(), "2026-02-01");
  EXPECT_EQ(page().ToDate(), "2026-02-28");
  EXPECT_EQ(ui().Text(L"CldarFrom"), L"2026-12-16") << "the calendars keep what they show";
  EXPECT_TRUE(ui().Enabled(L"BtnToday")) << "the highlight is gone";
  EXPECT_EQ(host_->FindControl(L"BtnToday")->GetBkImage(), L"");

  // A quick date, unlike a month choice, also writes its range into the calendars.
  Click(L"BtnThisMonth");
  EXPECT_EQ(page().FromDate(), "2026-12-01");
  EXPECT_EQ(ui().Text(L"CldarFrom"), L"2026-12-01");
  EXPECT_FALSE(ui().Enabled(L"BtnThisMonth"));
}

TEST_F(FrontdeskScanCodePageTest, AFuturePickedDayBecomesTodayAndTheOtherCalendarIsReRead) {
  // Puts the range at 10 to 16 December, so a start that was lost or reset to today would show
  // after the pick.
  Click(L"BtnSevenDays");
  auto* to = dynamic_cast<DirectUICore::CCalendarUI*>(host_->FindControl(L"CldarTo"));
  ASSERT_NE(to, nullptr);
  // The 24th lies eight days after the clock's today.
  ASSERT_TRUE(ui().PickDate(*to, DirectUICore::UIDate{2026, 12, 24}));
  EXPECT_EQ(page().ToDate(), "2026-12-16");
  EXPECT_EQ(ui().Text(L"CldarTo"), L"2026-12-16");
  EXPECT_EQ(page().FromDate(), "2026-12-10");
  // A date picked by hand ends the quick choice, even though the range is the same as before.
  EXPECT_TRUE(ui().Enabled(L"BtnSevenDays"));
}

// The page lives hidden in the main window beside the live view, whose
// device list has a search button of the same name.
class FrontdeskScanCodeInMainWindowTest : public MainWndFixture {};

TEST_F(FrontdeskScanCodeInMainWindowTest, TheLiveDeviceListsSearchLeavesTheHiddenPageAlone) {
  // The right is scripted before the window opens, so it is already granted when the window asks
  // for it.
  hub().Script("HubletLogin.HasRight", 1);
  Open();
  DirectUICore::CControlUI* search = ui().Find(L"BtnSearch");
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(search->IsVisible()) << "the live device list's button";
  ui().Find(L"EditSearch")->SetText(L"Lakeside");
  ASSERT_TRUE(ClickControl(search));
  ui().Pump();
  EXPECT_NE(ui().Text(L"note"), LangText("STRING_NONE_SELECT_STORE_SY")) << "no scan-code notice over the live view";
  // Going through all calls also catches a scan request that leaves no trace in the controls.
  for (const std::string& call : hub().Calls()) EXPECT_NE(call.rfind("HubletMain.Scan", 0), 0u) << call;
}

TEST_F(FrontdeskScanCodePageTest, ASearchAsksTheDayOrThePeriodAndThenTheStores) {
  Click(L"BtnSearch");
  EXPECT_TRUE(CallsStarting("HubletMain.Scan").empty()) << "no stores: nothing asked";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NONE_SELECT_STORE_SY")) << "and the user is told why";
  // The picker offers only stores that are in the seeded tree, so seeding comes before ticking.
  SeedPickerStores({2001, 2002});
  TickStoresInPicker(ui(), {2001, 2002});
  ASSERT_TRUE(ui().Click(L"BtnSelect"));
  Click(L"BtnSearch");
  // The range is still the single day from OnShow, so the trend is asked by the hour; the store
  // statistics take a start and an end even for one day.
  EXPECT_EQ(CallsStarting("HubletMain.Scan"),
            (std::vector<std::string>{"HubletMain.ScanGetStatisticsHourly 2001,2002 2026-12-16",
                                      "HubletMain.ScanGetStoreStatistics 2001,2002 2026-12-16 2026-12-16"}));
  // The button stays off while the store answer is pending, which keeps a second search from
  // overlapping the first.
  EXPECT_FALSE(ui().Enabled(L"BtnSearch"));
  Send(WM_UI_SCAN_LIST, 2, nullptr);
  EXPECT_TRUE(ui().Enabled(L"BtnSearch")) << "a failed store answer gives the button back";

  // Forgets the recorded calls, so the next comparison sees the second search alone.
  hub().Reset();
  Click(L"BtnSevenDays");
  Click(L"BtnSearch");
  // A range of more than one day asks the trend by day instead of by hour.
  EXPECT_EQ(CallsStarting("HubletMain.Scan"),
            (std::vector<std::string>{"HubletMain.ScanGetStatisticsDaily 2001,2002 2026-12-10 2026-12-16",
                                      "HubletMain.ScanGetStoreStatistics 2001,2002 2026-12-10 2026-12-16"}));
  SdkScanDailyInfo daily;
  daily.current_cycle_count = "150";
  daily.previous_cycle_count = "120";
  daily.days = {{"2026-12-30", "4"}, {"2027-01-02", "9"}};
  Send(WM_UI_SCAN_TREND, 0, &daily);
  EXPECT_EQ(ui().Text(L"LblOverlayNum"), L"150");
  EXPECT_EQ(ui().Text(L"LblChain"), L"25.00%");
  auto* chart = dynamic_cast<CScanReportUI*>(host_->FindControl(L"ScanReport"));
  ASSERT_NE(chart, nullptr);
  // A daily answer switches the chart away from its hourly view.
  EXPECT_FALSE(chart->HourlyView());

  // Store 2004 was not ticked, yet it gets a row: the list shows what the answer holds.
  const std::vector<SdkScanStoreItem> answer = {{"2001", "North", "5"}, {"2002", "South", "12"}, {"2004", "East", "1"}};
  Send(WM_UI_SCAN_LIST, 0, &answer);
  EXPECT_TRUE(ui().Enabled(L"BtnSearch"));
  EXPECT_EQ(StoreRowNames(), (std::vector<std::wstring>{L"North", L"South", L"East"}));
  // The row's button carries the store id as its tag, so a click can be traced to its store after
  // sorting or filtering.
  EXPECT_EQ(host_->GetPaintManager().FindSubControlByName(stores_->GetItemAt(1), L"BtnViewDetail")->GetTag(), 2002u);

  // The number is a lower limit that includes itself: 5 and 12 stay, 1 goes.
  ASSERT_TRUE(RetypeControl(host_->FindControl(L"EdtInputNum"), L"5"));
  Click(L"BtnOk");
  EXPECT_EQ(StoreRowNames(), (std::vector<std::wstring>{L"North", L"South"}));
  ASSERT_TRUE(RetypeControl(host_->FindControl(L"EdtInputNum"), L"100"));
  Click(L"BtnOk");
  EXPECT_TRUE(StoreRowNames().empty());
  // The box still holds 100 at this point, so the sort shows that it ignores the limit and starts
  // from the full answer.
  Click(L"BtnDS");
  EXPECT_EQ(StoreRowNames(), (std::vector<std::wstring>{L"South", L"North", L"East"})) << "a sort shows every store";
  // An empty box means no limit. The filter works on the list as last sorted and does not go back
  // to the order of the answer.
  ASSERT_TRUE(RetypeControl(host_->FindControl(L"EdtInputNum"), L""));
  Click(L"BtnOk");
  EXPECT_EQ(StoreRowNames(), (std::vector<std::wstring>{L"South", L"North", L"East"})) << "the sorted order stays";

  // A new search clears the old results before its answers arrive. The range is still seven days,
  // so the hourly chart here is the cleared state and not a result.
  Click(L"BtnSearch");
  EXPECT_TRUE(StoreRowNames().empty());
  EXPECT_EQ(ui().Text(L"LblChain"), L"");
  EXPECT_TRUE(chart->HourlyView());
}

TEST_F(FrontdeskScanCodePageTest, GoodsPagesComeFromTheCacheOrTheServiceAndAreCountedBySixteen) {
  SeedPickerStores({2001});
  TickStoresInPicker(ui(), {2001});
  ASSERT_TRUE(ui().Click(L"BtnSelect"));
  Click(L"BtnSevenDays");
  Click(L"BtnSearch");
  const std::vector<SdkScanStoreItem> stores = {{"2001", "North", "17"}};
  Send(WM_UI_SCAN_LIST, 0, &stores);
  hub().Reset();
  Click(L"BtnViewDetail", host_->GetPaintManager().FindSubControlByName(stores_->GetItemAt(0), L"BtnViewDetail"));
  // Page 1 with 16 a page, for the one store of the clicked row, over the range of the search.
  EXPECT_EQ(CallsStarting("HubletMain.ScanGetCommodityList2"),
            std::vector<std::string>{"HubletMain.ScanGetCommodityList2 0 1 16 2001 2026-12-10 2026-12-16 0"});
  const int64_t created = ScanTestMoment(2026, 12, 15, 9, 12);
  // The detail view replaces the store view once the answer is there.
  SendGoodsPage(1, 17, 16, 100, created);
  EXPECT_FALSE(host_->FindControl(L"overlay")->IsVisible());
  EXPECT_TRUE(host_->FindControl(L"overlayDetail")->IsVisible());
  EXPECT_EQ(goods_->GetCount(), 16);
  EXPECT_EQ(ui().Text(L"LbTotalPageNum"), L"2");
  EXPECT_EQ(ui().Text(L"LbTotalCount"), L"17 in all, 16 a page");
  EXPECT_EQ(GoodsRowControl(3, L"LbSubmitTime")->GetText(), L"2026-12-15 09:12:00");
  EXPECT_TRUE(GoodsRowControl(3, L"BtnDestroyInfo")->IsVisible());

  hub().Reset();
  // Page 2 is not cached yet, so it has to be asked for with the same store and dates.
  Click(L"BtnNextPage");
  EXPECT_EQ(CallsStarting("HubletMain.ScanGetCommodityList2"),
            std::vector<std::string>{"HubletMain.ScanGetCommodityList2 0 2 16 2001 2026-12-10 2026-12-16 0"});
  SdkScanCommodityListInfo second;
  second.page = 2;
  second.total_count = 17;
  // The single record left over from 17, marked as one that cannot be undone.
  second.items = {ScanTestRecord(200, 2001, created, 0)};
  Send(WM_UI_SCAN_PAGE, 0, &second);
  EXPECT_EQ(page().CurrentPage(), 2);
  EXPECT_EQ(goods_->GetCount(), 1);
  EXPECT_FALSE(GoodsRowControl(0, L"BtnDestroyInfo")->IsVisible()) << "this scan cannot be undone";
  EXPECT_EQ(ui().Text(L"EditPageNum"), L"2");

  hub().Reset();
  Click(L"BtnNextPage");
  EXPECT_TRUE(CallsStarting("HubletMain.ScanGetCommodityList2").empty()) << "no page after the last";
  // Going back must not ask again; the 16 rows are rebuilt from the cached answer.
  Click(L"BtnPrePage");
  EXPECT_TRUE(CallsStarting("HubletMain.ScanGetCommodityList2").empty()) << "page 1 is cached";
  EXPECT_EQ(goods_->GetCount(), 16);
  // Already on the first page, so the number must not fall below 1.
  Click(L"BtnPrePage");
  EXPECT_EQ(page().CurrentPage(), 1);

  Click(L"BtnEndPage");
  EXPECT_EQ(page().CurrentPage(), 2);
  // Page 1 arrives with 15 records while page 2 is on screen. It takes the place of the cached
  // page 1, as the size check shows, and the view stays on page 2.
  SendGoodsPage(1, 17, 15, 300, created);
  EXPECT_EQ(page().CurrentPage(), 2) << "an answer for a page not asked for is cached, not shown";
  EXPECT_EQ(page().PageCache().front().items.size(), 15u);

  Click(L"BtnDetailBack");
  EXPECT_TRUE(host_->FindControl(L"overlay")->IsVisible());
  // Going back to the stores keeps both pages in the cache.
  EXPECT_EQ(page().PageCache().size(), 2u);
}

TEST_F(FrontdeskScanCodePageTest, AScanCanBeUndoneForADayAndTheUndoRefreshesItsPage) {
  SeedPickerStores({2001});
  TickStoresInPicker(ui(), {2001});
  ASSERT_TRUE(ui().Click(L"BtnSelect"));
  Click(L"BtnSearch");
  // The same moment SetUp gives the clock, so the ages of the two records are exact to the second.
  const int64_t now = ScanTestMoment(2026, 12, 16, 10, 30);
  SdkScanCommodityListInfo answer;
  answer.page = 1;
  answer.total_count = 2;
  // Id 7 is exactly 86400 seconds old and still within the limit, id 8 is one second past it. Both
  // have could_destroy set, so only the age tells them apart.
  answer.items = {ScanTestRecord(7, 2001, now - 86400), ScanTestRecord(8, 2001, now - 86401)};
  Send(WM_UI_SCAN_PAGE, 0, &answer);
  ASSERT_EQ(goods_->GetCount(), 2);

  Click(L"BtnDestroyInfo", GoodsRowControl(1, L"BtnDestroyInfo"));
  // The whole list is compared: the late scan brings one notice and no question after it.
  EXPECT_EQ(page().confirmations, std::vector<std::wstring>{LangText("STRING_SCAN_UNDO_OUTDATE_TIP")});
  EXPECT_TRUE(CallsStarting("HubletMain.DestroyScanCommodityInfo").empty()) << "a day and a second is too late";

  page().confirm = false;
  Click(L"BtnDestroyInfo", GoodsRowControl(0, L"BtnDestroyInfo"));
  EXPECT_TRUE(CallsStarting("HubletMain.DestroyScanCommodityInfo").empty()) << "the user said no";
  page().confirm = true;
  Click(L"BtnDestroyInfo", GoodsRowControl(0, L"BtnDestroyInfo"));
  EXPECT_EQ(page().confirmations.back(), LangText("STRING_SCAN_UNDO_TIP"));
  // The request carries the record id and the page it was on, so that the answer can name the page
  // to refresh.
  EXPECT_EQ(CallsStarting("HubletMain.DestroyScanCommodityInfo"),
            std::vector<std::string>{"HubletMain.DestroyScanCommodityInfo 7 1"});

  hub().Reset();
  const int32_t pageOfTheUndo = 1;
  // Any data is the same as in a successful answer; only the result code differs, and it alone
  // must hold back the refresh.
  Send(WM_UI_SCAN_UNDONE, 300003, &pageOfTheUndo);
  EXPECT_TRUE(CallsStarting("HubletMain.ScanGetCommodityList2").empty()) << "a refused undo refreshes nothing";
  Send(WM_UI_SCAN_UNDONE, 0, &pageOfTheUndo);
  // Page 1 is already cached from the first answer, so a request here shows that the undo goes
  // past the cache.
  EXPECT_EQ(CallsStarting("HubletMain.ScanGetCommodityList2").size(), 1u);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SCAN_UNDO_SUCC"));
}

TEST_F(FrontdeskScanCodePageTest, TheVideoOfAScanAsksItsNextDayAndTheStoresDevices) {
  SeedPickerStores({2001});
  TickStoresInPicker(ui(), {2001});
  ASSERT_TRUE(ui().Click(L"BtnSelect"));
  Click(L"BtnSearch");
  const std::vector<SdkScanStoreItem> stores = {{"2001", "North", "1"}};
  Send(WM_UI_SCAN_LIST, 0, &stores);
  SdkScanCommodityListInfo answer;
  answer.page = 1;
  answer.total_count = 1;
  // At 23:00 the following 24 hours cross midnight, which tells them apart from the calendar day
  // of the scan.
  answer.items = {ScanTestRecord(9, 2001, ScanTestMoment(2026, 12, 15, 23, 0))};
  Send(WM_UI_SCAN_PAGE, 0, &answer);
  hub().Reset();
  Click(L"BtnScanVideo", GoodsRowControl(0, L"BtnScanVideo"));
  // Here the range has times of day and up to 500 records in one go, unlike the goods pages with
  // their whole days and 16 records.
  EXPECT_EQ(CallsStarting("HubletMain.Scan"),
            (std::vector<std::string>{
                "HubletMain.ScanGetCommodityList 1 1 500 0 2001 2026-12-15 23:00:00 2026-12-16 23:00:00 0",
                "HubletMain.ScanCodeGetDeviceList 2001"}));
  // The same record comes back as the day's answer, with mode 1 where a goods page has 0.
  SdkScanCommodityListInfo day = answer;
  day.mode = 1;
  Send(WM_UI_SCAN_STORES, 0, &day);
  // The record's own store name is "Store 2001", so "North" shows that the name comes from the
  // store list answered earlier.
  EXPECT_EQ(page().handedGoods, std::vector<std::string>{"1 North"});
}

TEST_F(FrontdeskScanCodePageTest, TheExportIsWrittenUnchangedWhereTheUserChose) {
  vextest::TempDir folder;
  // The length is given because the text holds a zero byte, at which a plain C string would end: 4
  // + 6 + 1 + 11 = 22 bytes.
  const std::string bytes("PK\x03\x04 sheet\0with a zero", 22);
  SeedPickerStores({2001});
  TickStoresInPicker(ui(), {2001});
  ASSERT_TRUE(ui().Click(L"BtnSelect"));
  Click(L"BtnExport");
  // Held off until the answer, whether that is a workbook or a failure.
  EXPECT_FALSE(ui().Enabled(L"BtnExport"));
  EXPECT_EQ(CallsStarting("HubletMain.ScanGetStatisticsExport"),
            std::vector<std::string>{"HubletMain.ScanGetStatisticsExport 2001 2026-12-16 2026-12-16"});
  EXPECT_TRUE(hub().Called("HubletMain.ReportLogOperation"));

  // The folder's path ends with a separator; it is cut off so that the page has to add one when it
  // joins folder and name.
  const std::string bare = folder.path().substr(0, folder.path().size() - 1);
  page().chosenFolder = std::wstring(bare.begin(), bare.end());  // no trailing separator
  page().chosenName = L"mine.xlsx";
  Send(WM_UI_SCAN_EXPORT, 2, nullptr);
  EXPECT_TRUE(ui().Enabled(L"BtnExport")) << "a failed export gives the button back";
  Click(L"BtnExport");
  Send(WM_UI_SCAN_EXPORT, 0, &bytes);
  EXPECT_TRUE(ui().Enabled(L"BtnExport"));
  // Read in binary mode, so the comparison covers every byte, including the zero in the middle.
  std::ifstream written(folder.File("mine.xlsx"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), bytes);
  // The saved box is known by this window handle. It is destroyed before the next step, so that a
  // later box is not mistaken for this one.
  EXPECT_NE(GetAppContext()->hRecordSusDlg, nullptr);
  DestroyWindow(GetAppContext()->hRecordSusDlg);
  ui().Pump();

  page().chosenName = L"notes.txt";
  Send(WM_UI_SCAN_EXPORT, 0, &bytes);
  // The default name ends in the clock's moment, 2026-12-16 10:30:00, in brackets. Only this part
  // is searched for, so whatever stands before it is left open.
  const std::string defaultName = "(20261216103000).xlsx";
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    found = found || entry.path().filename().string().find(defaultName) != std::string::npos;
  EXPECT_TRUE(found) << "a name without .xls takes the default name in the chosen folder";
  DestroyWindow(GetAppContext()->hRecordSusDlg);
  ui().Pump();

  // The folder does not exist and is not created for the export, so opening the file fails.
  page().chosenFolder = std::wstring(bare.begin(), bare.end()) + L"/missing/";
  page().chosenName = L"mine.xlsx";
  Send(WM_UI_SCAN_EXPORT, 0, &bytes);
  // The handle was cleared when the previous box was destroyed, so null here means that no new box
  // was opened.
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr) << "nothing written, nothing saved";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_WRITE_FILE_ERR_AEP"));
}

}  // namespace
