// The cash-overlay page on the fake business layer: the chosen day and its
// title, the three-step statistics chain with the comparison, the most and
// fewest stores with their camera tiles, paging and the order rows, the
// clipboard, the receipt and video of an order and the device choice.
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "cash/overlay/cash_overlay_page.h"
#include "cash/overlay/cash_pic_ui.h"
#include "cash/overlay/cash_report_ui.h"
#include "cash/overlay/report_chart_frame.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/local_date.h"
#include "base/wm_ui_ids.h"
#include "tests/north_store.h"
#include "tests/store_picker_answer.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// 2026-12-16 10:30:00 local (the fixture's time zone).
LocalSystemTime OverlayTestDay(int day, int hour = 10, int minute = 30) {
  LocalSystemTime t;
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  return t;
}

// Unix seconds of that local time. The default 10:30 is the hour the fixture sets its clock to, so
// yesterday reached from the current time is OverlayTestSeconds(15), while a day picked in the
// date field starts at midnight and is written with 0, 0.
int64_t OverlayTestSeconds(int day, int hour = 10, int minute = 30) {
  return static_cast<int64_t>(LocalTimeToUnixTime(OverlayTestDay(day, hour, minute)));
}

// The page with its opened windows recorded instead of shown.
class RecordingOverlayPage : public CCashOverlay_AppPage {
 public:
  // One text for each window the page would have opened, such as "receipt ONE", "choice ONE",
  // "play day" or "stores 0 41".
  std::vector<std::string> opened;
  // The full query of each "play" entry in opened, in the same order.
  std::vector<SdkTradeListParam> playbacks;

 protected:
  void OpenStoreList(int listNumber, const std::vector<int32_t>& ids) override {
    // Keeps the list number and how many ids came, not the ids themselves.
    opened.push_back("stores " + std::to_string(listNumber) + " " + std::to_string(ids.size()));
  }
  void OpenReceipt(const TradeInfo& trade) override {
    opened.push_back("receipt " + vexbase::FieldText(trade.achTradeNo, sizeof(trade.achTradeNo)));
  }
  void OpenDeviceChoice(const TradeInfo& trade) override {
    opened.push_back("choice " + vexbase::FieldText(trade.achTradeNo, sizeof(trade.achTradeNo)));
  }
  void OpenPlayback(const SdkTradeListParam& query, const TradeInfo* trade) override {
    playbacks.push_back(query);
    // A null trade means the camera's whole day rather than one order, and is recorded as "play
    // day".
    opened.push_back(std::string("play ") +
                     (trade ? vexbase::FieldText(trade->achTradeNo, sizeof(trade->achTradeNo)) : "day"));
  }
};

// The page is a member, so it lives exactly as long as the host object. CreateControl hands class
// names to the page, which lets the layout build the page's own controls, such as the chart.
class OverlayPageHost : public DirectUICore::CAppWindow {
 public:
  OverlayPageHost() : CAppWindow(CCashOverlay_AppPage::kLayout) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return page.CreateControl(className); }
  RecordingOverlayPage page;
};

// Fields not set here stay zero, among them the store name, which makes the page look it up in the
// store record. The till's id is stored as text.
TradeInfo OverlayTrade(int store, const std::string& id, const std::string& number, const std::string& time,
                       int posDevice) {
  TradeInfo trade{};
  trade.nStoreId = store;
  vexbase::CopyToField(id, trade.achTradeId, sizeof(trade.achTradeId));
  vexbase::CopyToField(number, trade.achTradeNo, sizeof(trade.achTradeNo));
  vexbase::CopyToField(time, trade.achTradeTime, sizeof(trade.achTradeTime));
  vexbase::CopyToField(std::to_string(posDevice), trade.achDeviceAutoId, sizeof(trade.achDeviceAutoId));
  vexbase::CopyToField("Till 1", trade.achAlias, sizeof(trade.achAlias));
  trade.dTotalPayment = 12.5;
  return trade;
}

// An entry of store 101. Device id and channel together identify the camera in the bindings; the
// serial gives the name of its snapshot file and the alias the caption of its tile.
SdkChannelInfo OverlayCamera(int deviceId, int channel, const char* serial, const char* alias) {
  SdkChannelInfo c{};
  c.nStoreId = 101;
  c.nDeviceAutoId = deviceId;
  c.nChannelId = channel;
  c.nChannelStatus = 1;
  vexbase::CopyToField(serial, c.achSerial, sizeof(c.achSerial));
  vexbase::CopyToField(alias, c.achAlias, sizeof(c.achAlias));
  return c;
}

class FrontdeskCashOverlayPageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Moves the fake clock to 16 December 2026, 10:30, which makes the 15th yesterday. The
    // difference is cast to unsigned, so the clock has to stand earlier than that before this
    // line.
    clock().AdvanceMs(static_cast<uint64_t>(OverlayTestSeconds(16) * 1000 - clock().WallTimeMs()));
    host_ = new OverlayPageHost();
    ASSERT_TRUE(host_->Create(nullptr, L"cash overlay", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"CashOverlayPage"));
    ASSERT_NE(root, nullptr);
    // The page is hosted after the window is created and its controls exist, because it is given
    // the root found in that layout.
    HostPage(page(), root, host_, host_->GetPaintManager());
    list_ = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"overlayList"));
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    // The page is taken out of the paint manager while both still exist; destroying the window
    // first would leave nothing to detach it from.
    UnhostPage(page(), host_->GetPaintManager());
    // The store tree is a singleton shared by the tests, so stores seeded by one would otherwise
    // be seen by the next.
    OrgTreeCache::GetInstance()->Clear();
    DestroyWindow(host_->GetHWND());
    FrontdeskUiTest::TearDown();
  }
  RecordingOverlayPage& page() { return host_->page; }
  HWND Owner() const { return host_->GetHWND(); }
  // Prefix match on the recorded calls. A prefix that goes on into the arguments, such as one
  // ending in "Overlay 0 ", picks the calls of one kind.
  std::vector<std::string> CallsStarting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : FakeHublet::Get().Calls())
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
  // Plays one answer of the statistics. extra tells which request it belongs to: 2 for the chosen
  // day, 0 for the day before, while 1 belongs to the playback dialog. Both structures are on the
  // stack, which works because SendMessageW returns after the handlers have run.
  LRESULT SendStatistics(int code, int extra, int trades, int stores) {
    SdkResult result{};
    result.nCode = code;
    result.nExtra = extra;
    SdkCashStatisticsInfo info{};
    info.nTradeTotal = trades;
    info.nStoresWithTrades = stores;
    const LRESULT r = SendMessageW(Owner(), WM_UI_CASH_STATISTICS, reinterpret_cast<WPARAM>(&result),
                                   reinterpret_cast<LPARAM>(&info));
    ui().Pump();
    return r;
  }
  void SendAnalysis(const std::vector<int32_t>& periods, const std::vector<SdkCashAnalysisStoreRow>& stores,
                    int headPeriods = -1) {
    // The block is a head of four numbers, then the periods, then two numbers per store: its trade
    // count and its id. Periods {1, 2, 3} with one store {5, 12} take 4 + 3 + 2 = 9 numbers, of
    // which block[2] is 3 and block[3] is 1.
    std::vector<int32_t> block(4 + periods.size() + stores.size() * 2);
    block[0] = static_cast<int32_t>(OverlayTestSeconds(15, 0, 0));
    block[2] = headPeriods < 0 ? static_cast<int32_t>(periods.size()) : headPeriods;
    block[3] = static_cast<int32_t>(stores.size());
    std::memcpy(&block[4], periods.data(), periods.size() * 4);
    std::memcpy(&block[4 + periods.size()], stores.data(), stores.size() * 8);
    SendMessageW(Owner(), WM_UI_CASH_ANALYSIS, 0, reinterpret_cast<LPARAM>(block.data()));
    ui().Pump();
  }
  void SendOrders(int current, int total, std::vector<TradeInfo> trades) {
    // The message carries the paging but not the trades. The page fetches those for its window, so
    // they must be in the fake before the message is sent.
    hub().qzsdk().windowTrades[Owner()] = std::move(trades);
    // The page count is rounded up: 41 orders give 5 pages, 30 give 3 and none gives 0. The total
    // is independent of how many trades are passed in.
    SdkTradePageInfo paging{current, 10, total, (total + 9) / 10};
    // The 3 is the kind of the page's own order query, the same value as nMode in the queries it
    // sends.
    SendMessageW(Owner(), WM_UI_POS_DATA, 3, reinterpret_cast<LPARAM>(&paging));
    ui().Pump();
  }
  void Click(DirectUICore::CControlUI* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(ClickControl(control));
  }
  // Types over the pager's page number, as the user does.
  bool TypePageNumber(const std::wstring& text) {
    // Eight backspaces remove up to eight characters already in the field; an empty text then
    // leaves it empty.
    return ui().Type(L"EditCashQueryNum", std::wstring(8, L'\b') + text);
  }
  // Picks the day in the date field's pop-up, as the user does: the page
  // asks for that day's statistics and orders.
  bool PickDay(int day, int month = 12, int year = 2026) {
    auto* field = dynamic_cast<DirectUICore::CCalendarUI*>(host_->FindControl(L"btnOverlayCustom"));
    return field && ui().PickDate(*field, DirectUICore::UIDate{year, month, day});
  }
  // Answers the statistics chain a day or a store choice started, which
  // gives the day controls back.
  void AnswerChain() {
    // The order is fixed: the chosen day's answer starts the question for the day before, that one
    // starts the analysis, and the analysis unlocks the controls.
    SendStatistics(0, 2, 1, 1);
    SendStatistics(0, 0, 1, 1);
    SendAnalysis({}, {});
  }
  // Row controls share their names, so the search starts at the row's own item; the row must
  // exist.
  DirectUICore::CControlUI* RowControl(int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(list_->GetItemAt(row), name);
  }

  OverlayPageHost* host_ = nullptr;
  DirectUICore::CListUI* list_ = nullptr;
};

TEST_F(FrontdeskCashOverlayPageTest, TheDayButtonsAndTheDateFieldMarkTodayYesterdayOrTheDate) {
  struct Case {
    const wchar_t* button;  // clicked; null: the day is picked in the date field
    int day;
    const wchar_t* selected;  // null: neither button
    std::wstring title;
    const wchar_t* date;
  };
  // The cases run one after the other on the same page. Picking the 16th or 15th in the date field
  // has to mark the same button as clicking it. The 17th lies after the clock's day and is named
  // by its date like any other.
  const Case cases[] = {
      {L"BtnOverlayYester", 0, L"BtnOverlayYester", LangText("STRING_YESTERDAY_AE") + L" cash", L"2026-12-15"},
      {L"BtnOverlayToday", 0, L"BtnOverlayToday", LangText("STRING_TODAY_AE") + L" cash", L"2026-12-16"},
      {nullptr, 14, nullptr, L"2026-12-14 cash", L"2026-12-14"},
      {nullptr, 16, L"BtnOverlayToday", LangText("STRING_TODAY_AE") + L" cash", L"2026-12-16"},
      {nullptr, 15, L"BtnOverlayYester", LangText("STRING_YESTERDAY_AE") + L" cash", L"2026-12-15"},
      {nullptr, 17, nullptr, L"2026-12-17 cash", L"2026-12-17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    if (c.button) {
      ASSERT_TRUE(ui().Click(c.button));
    } else {
      ASSERT_TRUE(PickDay(c.day));
    }
    // The mark is set as soon as the day is chosen, so it is checked before the chain is answered.
    for (const wchar_t* button : {L"BtnOverlayToday", L"BtnOverlayYester"}) {
      const bool selected = c.selected && std::wstring(c.selected) == button;
      EXPECT_EQ(host_->FindControl(button)->GetBkImage(),
                selected ? L"file='Human_Alarm/BTN_SELECTDATE.png'" : L"")
          << button;
    }
    EXPECT_EQ(ui().Text(L"lbOverlayTimeName"), c.title);
    EXPECT_EQ(ui().Text(L"btnOverlayCustom"), c.date);
    // Without these answers the controls stay locked and the next case could not click its button.
    AnswerChain();
    for (const wchar_t* button : {L"BtnOverlayToday", L"BtnOverlayYester"}) {
      const bool selected = c.selected && std::wstring(c.selected) == button;
      // The chain gives back the other button, but the selected one stays off.
      EXPECT_EQ(ui().Enabled(button), !selected) << button << " once the chain is answered";
    }
  }
}

TEST_F(FrontdeskCashOverlayPageTest, ShowingThePageOpensOnYesterdayWithoutStores) {
  page().OnShow();
  // Off for two reasons at this point: the chain is running, and yesterday is the selected day.
  EXPECT_FALSE(ui().Enabled(L"BtnOverlayYester"));
  EXPECT_EQ(ui().Text(L"lbOverlayTimeName"), LangText("STRING_YESTERDAY_AE") + L" cash");
  EXPECT_EQ(ui().Text(L"btnOverlayCustom"), L"2026-12-15");
  EXPECT_EQ(ui().Text(L"lbCashStore"), LangText("STRING_NONE_SELECT_STORE_SY"));
  EXPECT_TRUE(hub().Called("HubletMain.StatisticsCashStores"));
  // The day is the 15th at 10:30, not midnight, because it is counted back from the current time.
  // The text ends in a space because the list of store ids after it is empty.
  EXPECT_EQ(CallsStarting("HubletMain.StatisticsCashOverlay"),
            std::vector<std::string>{"HubletMain.StatisticsCashOverlay 2 " +
                                     std::to_string(OverlayTestSeconds(15)) + " 0 "});
  // The orders are asked at once and do not wait for the statistics chain.
  ASSERT_EQ(hub().qzsdk().tradeQueries.size(), 1u);
  const SdkTradeListParam& q = hub().qzsdk().tradeQueries[0];
  EXPECT_EQ(q.nMode, 3);
  EXPECT_EQ(q.nPage, 1);
  EXPECT_EQ(q.nCount, 10);
  // The window handle serves as the key of the query, narrowed to 32 bits in the same way as here.
  EXPECT_EQ(q.nKey, static_cast<int32_t>(VexHandleValue(Owner())));
  EXPECT_STREQ(q.achStartTime, "2026-12-15 00:00:00");
  EXPECT_STREQ(q.achEndTime, "2026-12-15 23:59:59");
  EXPECT_STREQ(q.achDeviceIds, "") << "the store ids are no device ids";
  EXPECT_EQ(hub().qzsdk().tradeQueryStores.back(), "(null)") << "no store selected: no store filter";
  for (const wchar_t* name : {L"BtnOverlayToday", L"btnOverlayCustom", L"btnCashStore"})
    EXPECT_FALSE(ui().Enabled(name)) << name << " waits for the chain";
}

TEST_F(FrontdeskCashOverlayPageTest, TheChainAsksTheDayTheDayBeforeThenTheAnalysis) {
  struct Case {
    int day;
    int before;
    std::wstring comparison;
  };
  // The percentage is taken of the day before: 120 against 100 is 20 up, 80 against 100 is 20
  // down. Equal days show a double arrow, and a day before of 0 shows the infinity sign instead of
  // dividing by it.
  const Case cases[] = {
      {120, 100, L"<c #fd0002><f 0>20.00%\u2191</f></c>"},
      {80, 100, L"<c #47d946><f 0>20.00%\u2193</f></c>"},
      {100, 100, L"<c #919191><f 0>\u2190\u2192</f></c>"},
      {120, 0, L"<c #919191><f 0>\u221e</f></c>"},
  };
  SeedPickerStores({12, 40, 7});
  // The ids are given unsorted, and the calls below expect 12,40,7 in that same order.
  TickStoresInPicker(ui(), {12, 40, 7});
  ASSERT_TRUE(ui().Click(L"btnCashStore"));
  EXPECT_EQ(ui().Text(L"lbCashStore"), LangFormat("STRING_HUMAN_SEL_STORE_AE", 3));
  // Choosing stores started a chain of its own, which has to end before the date field can be
  // used.
  AnswerChain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    // Drops the calls recorded so far, so that the comparison below sees one round. The store
    // selection belongs to the page and stays.
    hub().Reset();
    // The same day is picked in each round and must still start a new chain.
    ASSERT_TRUE(PickDay(10));
    EXPECT_EQ(SendStatistics(0, 2, c.day, 3), 0);
    EXPECT_EQ(ui().Text(L"LbOverlayNum"), LangFormat("STRING_CASH_HTML_NUM_SY", c.day));
    // The comparison needs both days, so it is emptied until the second answer, although the
    // previous round had filled it.
    EXPECT_EQ(ui().Text(L"LbOverlayPresent"), L"");
    SendStatistics(0, 0, c.before, 3);
    EXPECT_EQ(ui().Text(L"LbOverlayPresent"), c.comparison);
    EXPECT_EQ(FormatDayComparison(c.day, c.before), c.comparison);
    // A day picked in the date field is asked from midnight. The chosen day is asked with kind 2
    // and the day before with kind 0; the analysis goes back to the chosen day.
    const std::vector<std::string> expected = {
        "HubletMain.StatisticsCashOverlay 2 " + std::to_string(OverlayTestSeconds(10, 0, 0)) + " 0 12,40,7",
        "HubletMain.StatisticsCashOverlay 0 " + std::to_string(OverlayTestSeconds(9, 0, 0)) + " 0 12,40,7",
        "HubletMain.AnalysisCashOverlay 0 " + std::to_string(OverlayTestSeconds(10, 0, 0)) + " 0 12,40,7"};
    std::vector<std::string> chain;
    for (const std::string& call : hub().Calls())
      if (call.find("CashOverlay ") != std::string::npos) chain.push_back(call);
    EXPECT_EQ(chain, expected);
    EXPECT_FALSE(ui().Enabled(L"btnCashStore")) << "until the analysis";
    SendAnalysis({1, 2, 3}, {{5, 12}});
    EXPECT_TRUE(ui().Enabled(L"btnCashStore"));
  }
}

TEST_F(FrontdeskCashOverlayPageTest, FailedAnswersReenableTheDayAndShowTheError) {
  ASSERT_TRUE(PickDay(10));
  // A successful answer but with nExtra 1, so it must neither move the chain on nor unlock the
  // controls.
  SdkResult forPlayback{};
  forPlayback.nExtra = 1;
  SdkCashStatisticsInfo info{};
  bool handledNothing = SendMessageW(Owner(), WM_UI_CASH_STATISTICS, reinterpret_cast<WPARAM>(&forPlayback),
                                     reinterpret_cast<LPARAM>(&info)) == 0;
  EXPECT_TRUE(handledNothing);
  EXPECT_FALSE(ui().Enabled(L"btnCashStore")) << "the playback dialog's answer is not the page's";
  // A non-zero code on the chain's first answer ends it: the controls come back, the error shows
  // and no analysis is asked.
  SendStatistics(5, 2, 0, 0);
  EXPECT_TRUE(ui().Enabled(L"btnCashStore"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_CASH_OVERLAY_ERR_SY"));
  EXPECT_TRUE(CallsStarting("HubletMain.AnalysisCashOverlay").empty());
  // A failed analysis (its code in wParam) gives the day back with the error too.
  ASSERT_TRUE(PickDay(11));
  // Two good answers bring the chain to its third step, where the controls are still locked.
  SendStatistics(0, 2, 4, 1);
  SendStatistics(0, 0, 4, 1);
  EXPECT_FALSE(ui().Enabled(L"btnCashStore"));
  // A head of four zeros, with neither periods nor stores behind it. The failure is told by the 7
  // in wParam alone.
  std::vector<int32_t> block(4, 0);
  SendMessageW(Owner(), WM_UI_CASH_ANALYSIS, 7, reinterpret_cast<LPARAM>(block.data()));
  EXPECT_TRUE(ui().Enabled(L"btnCashStore"));
  EXPECT_TRUE(page().Summary().stores.empty());
}

// A filter after the page: it sees what the page leaves unhandled.
class OverlayLaterFilter : public DirectUICore::IMessageFilterUI {
 public:
  // Leaves the handled flag as it is, so it records a message without stopping it.
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM, bool&) override {
    seen.push_back(std::to_string(msg) + " " + std::to_string(wParam));
    return 0;
  }
  std::vector<std::string> seen;
};

TEST_F(FrontdeskCashOverlayPageTest, AnswersOfOtherKindsAreLeftToOtherWindows) {
  OverlayLaterFilter later;
  // Added after the page's filter, and so it receives what the page let through. It is a local
  // object and has to be removed before the test ends.
  host_->GetPaintManager().AddMessageFilter(&later);
  // The fake holds this trade for the window whatever kind is announced. The empty list after kind
  // 2 therefore shows that the page refused the message, not that there was nothing to fetch.
  hub().qzsdk().windowTrades[Owner()] = {OverlayTrade(101, "t1", "N-1", "2026-12-15 10:00:00", 11)};
  SdkResult forPlayback{};
  forPlayback.nExtra = 1;
  SdkCashStatisticsInfo info{};
  SendMessageW(Owner(), WM_UI_CASH_STATISTICS, reinterpret_cast<WPARAM>(&forPlayback), reinterpret_cast<LPARAM>(&info));
  SendMessageW(Owner(), WM_UI_POS_QUERY_FAILED, 1, 0);
  SendMessageW(Owner(), WM_UI_POS_DATA, 2, 0);
  EXPECT_EQ(list_->GetCount(), 0) << "another kind's trades are not the page's orders";
  SendMessageW(Owner(), WM_UI_POS_QUERY_FAILED, 3, 0);
  // lParam is 0, so there is no paging; the row must still be filled in.
  SendMessageW(Owner(), WM_UI_POS_DATA, 3, 0);
  EXPECT_EQ(list_->GetCount(), 1);
  // The statistics message carries a pointer in wParam, so its value as a number is what the
  // filter recorded.
  const std::vector<std::string> passedOn = {std::to_string(WM_UI_CASH_STATISTICS) + " " +
                                                 std::to_string(reinterpret_cast<WPARAM>(&forPlayback)),
                                             std::to_string(WM_UI_POS_QUERY_FAILED) + " 1",
                                             std::to_string(WM_UI_POS_DATA) + " 2"};
  std::vector<std::string> seen;
  for (const std::string& entry : later.seen) {
    // stoul stops at the space and so reads the message number. Messages of other kinds that reach
    // the filter are dropped here.
    const UINT id = static_cast<UINT>(std::stoul(entry));
    if (id == WM_UI_CASH_STATISTICS || id == WM_UI_POS_QUERY_FAILED || id == WM_UI_POS_DATA) seen.push_back(entry);
  }
  EXPECT_EQ(seen, passedOn) << "kind 3 stops at the page";
  host_->GetPaintManager().RemoveMessageFilter(&later);
}

TEST_F(FrontdeskCashOverlayPageTest, MostAndFewestStoresFollowTheStoreEntries) {
  SeedNorthStore({OverlayCamera(7, 1, "SN-A", "Door"), OverlayCamera(8, 2, "SN-B", "Till cam")});
  struct Case {
    std::vector<SdkCashAnalysisStoreRow> stores;
    bool most, fewest, more;
    const wchar_t* fewestCount;
  };
  // One store alone has no fewest. With two the second is the fewest. With four it is the third,
  // with 2 trades, and not the last, which sold nothing. The button for more is on in that case
  // and off with two stores or fewer.
  const Case cases[] = {
      {{{9, 101}}, true, false, false, L""},
      {{{9, 101}, {4, 102}}, true, true, false, L"4"},
      {{{9, 101}, {4, 102}, {2, 103}, {0, 104}}, true, true, true, L"2"},
      {{}, false, false, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stores.size());
    ASSERT_TRUE(PickDay(10));
    // Emptied by hand, since a number left from the case before would hide that the page wrote
    // none.
    host_->FindControl(L"lbMinCashNum")->SetText(L"");
    SendStatistics(0, 2, 15, 3);
    SendStatistics(0, 0, 10, 3);
    // The steps before may have asked for bindings; from here on the analysis alone is counted.
    hub().device().posBindRequests.clear();
    SendAnalysis({0, 1, 4, 9}, c.stores);
    EXPECT_EQ(ui().Visible(L"MaxCashVt"), c.most);
    EXPECT_EQ(ui().Visible(L"MinCashVt"), c.fewest);
    EXPECT_EQ(ui().Visible(L"NoneTipCashVt"), !c.most);
    EXPECT_EQ(ui().Enabled(L"BtnMoreCashVideo"), c.more);
    EXPECT_EQ(ui().Text(L"lbMinCashNum"), c.fewestCount);
    if (c.most) {
      EXPECT_EQ(ui().Text(L"lbMaxCashName"), L"North");
      EXPECT_EQ(ui().Text(L"lbMaxCashNum"), L"9");
      ASSERT_EQ(hub().device().posBindRequests.size(), 1u);
      // Both stores go into one request, the store with most trades first: "101,102" with two
      // entries and "101,103" with four.
      EXPECT_EQ(hub().device().posBindRequests[0],
                c.fewest ? "101," + std::to_string(c.stores[size_t(c.stores.size() > 3 ? 2 : 1)].nStoreId) : "101");
    }
    auto* chart = dynamic_cast<CCashReportUI*>(host_->FindControl(L"cashReport"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->HourValues(), (std::vector<int32_t>{0, 1, 4, 9}));
  }
  // The camera tiles of the most-trades store, after its bindings came.
  hub().device().posBindings[101] = {{7, 1}, {9, 9}, {8, 2}};
  SendAnalysis({1}, {{9, 101}});
  // wParam 1 tells that the bindings for the tiles have come; the receipt and the video of an
  // order use 2 and 3. Posted, so the page handles it in the pump that follows.
  PostMessageW(Owner(), WM_UI_NO_BOUND_DEVICE, 1, 0);
  ui().Pump();
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"MaxCashPicHt"));
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(tiles->GetCount(), 2) << "a pair without a device entry is skipped";
  // A tile holds its picture first and its caption second; clicking the picture starts the
  // playback.
  auto* first = dynamic_cast<DirectUICore::CContainerUI*>(tiles->GetItemAt(0));
  EXPECT_EQ(first->GetItemAt(1)->GetText(), L"Door");
  Click(first->GetItemAt(0));
  ASSERT_EQ(page().playbacks.size(), 1u);
  EXPECT_EQ(page().playbacks[0].nStoreId, 101);
  // The query carries device id, channel and start time in this order. The start is midnight of
  // the picked day because a tile plays the day, not one order.
  EXPECT_EQ(page().playbacks[0].anCallerValues[0], 7);
  EXPECT_EQ(page().playbacks[0].anCallerValues[1], 1);
  EXPECT_EQ(page().playbacks[0].anCallerValues[2], static_cast<int32_t>(OverlayTestSeconds(10, 0, 0)));
  EXPECT_EQ(page().playbacks[0].nCallerValue, 9) << "the store's trade count";
}

// The hourly chart as the page draws it, written as PNG and read back:
// the bars stand in the hour the analysis gives.
TEST_F(FrontdeskCashOverlayPageTest, TheHourlyChartDrawsTheAnalysisHours) {
  // The chart is filled by the analysis message sent in the helper below, and the window is saved
  // anew for each set of hours.
  ASSERT_TRUE(PickDay(10));
  auto* chart = dynamic_cast<CCashReportUI*>(host_->FindControl(L"cashReport"));
  ASSERT_NE(chart, nullptr);
  // The mean column of the bar pixels below the chart's legend; -1 for none.
  auto barColumn = [&](const std::vector<int32_t>& hours) {
    // One store with trades comes along with the hours, so the page treats the analysis as one of
    // a day with sales.
    SendAnalysis(hours, {{5, 101}});
    ui().Pump();
    const std::string path =
        (std::filesystem::path(testing::TempDir()) /
         (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png"))
            .string();
    // -2 marks a picture that could not be written or read. It must differ from -1, which the last
    // check takes as proof that no bar was drawn.
    if (!ui().SavePng(Owner(), path)) return -2.0;
    const std::optional<vexgfx::Surface> shot = vexgfx::LoadImageFile(path);
    if (!shot) return -2.0;
    const RECT box = chart->GetPos();
    double sum = 0;
    int count = 0;
    // Starts 20 pixels down to pass the legend and stops at the edge of the picture as well as of
    // the chart, so no pixel outside the image is read.
    for (int y = box.top + 20; y < box.bottom && y < shot->Height(); ++y)
      for (int x = box.left; x < box.right && x < shot->Width(); ++x)
        if ((shot->GetPixel(x, y) | 0xFF000000u) == cashchart::kBarColour) {
          sum += x;
          ++count;
        }
    return count == 0 ? -1.0 : sum / count;
  };
  // One filled hour in 24 gives a single bar, whose mean column is then its position.
  std::vector<int32_t> morning(24, 0), evening(24, 0);
  morning[9] = 6;
  evening[20] = 6;
  const double early = barColumn(morning);
  const double late = barColumn(evening);
  ASSERT_GT(early, 0) << "a bar for 9 o'clock";
  ASSERT_GT(late, 0);
  EXPECT_GT(late, early + 100) << "20 o'clock stands well right of 9";
  EXPECT_EQ(barColumn(std::vector<int32_t>(24, 0)), -1.0) << "no trades, no bars";
}

// The most-trades store's camera tiles as the page draws them, written as
// PNG and read back: a camera with a snapshot in the play-picture folder
// shows it, one without shows none.
TEST_F(FrontdeskCashOverlayPageTest, TheCameraTilesShowTheirCamerasSnapshots) {
  SeedNorthStore({OverlayCamera(7, 1, "SN-A", "Door"), OverlayCamera(8, 2, "SN-B", "Till cam")});
  // One plain colour, so a tile showing the snapshot can be told from its pixels without comparing
  // pictures.
  constexpr uint32_t kSnapshot = 0xFF2060C0;
  const std::string folder = GetConfigPtr()->GetPlayPicPath();
  std::filesystem::create_directories(folder);
  // The file has to be there before the tiles are drawn. Its name is derived from the camera's
  // serial, and SN-B gets none.
  ASSERT_TRUE(vexgfx::Picture(64, 48, kSnapshot).SaveJpeg(folder + CCashPicUI::PictureFileName("SN-A")));
  ASSERT_TRUE(PickDay(10));
  SendStatistics(0, 2, 15, 3);
  SendStatistics(0, 0, 10, 3);
  hub().device().posBindings[101] = {{7, 1}, {8, 2}};
  SendAnalysis({1}, {{9, 101}});
  PostMessageW(Owner(), WM_UI_NO_BOUND_DEVICE, 1, 0);
  ui().Pump();
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"MaxCashPicHt"));
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(tiles->GetCount(), 2);
  const std::string path =
      (std::filesystem::path(testing::TempDir()) /
       (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png"))
          .string();
  ASSERT_TRUE(ui().SavePng(Owner(), path));
  const std::optional<vexgfx::Surface> shot = vexgfx::LoadImageFile(path);
  ASSERT_TRUE(shot.has_value());
  // The share of a tile's picture pixels within a few steps of the snapshot.
  auto snapshotShare = [&](int tile) {
    auto* cell = dynamic_cast<DirectUICore::CContainerUI*>(tiles->GetItemAt(tile));
    const RECT box = cell->GetItemAt(0)->GetPos();
    int near = 0, all = 0;
    for (int y = box.top + 2; y < box.bottom - 2 && y < shot->Height(); ++y)
      for (int x = box.left + 2; x < box.right - 2 && x < shot->Width(); ++x) {
        const uint32_t p = shot->GetPixel(x, y);
        bool close = true;
        // The three shifts are the colour channels; alpha is left out. JPEG alters colours
        // slightly, so a channel may be off by up to 11: 0x60, which is 96, accepts 85 to 107. The
        // bytes are made signed before subtracting because the difference can be negative.
        for (int shift : {0, 8, 16}) {
          const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((kSnapshot >> shift) & 0xFF);
          close = close && d > -12 && d < 12;
        }
        near += close ? 1 : 0;
        ++all;
      }
    // -1 for a tile without area. That would pass the check for less than 0.1, so the second tile
    // is first checked to be 0 or more.
    return all == 0 ? -1.0 : static_cast<double>(near) / all;
  };
  EXPECT_GT(snapshotShare(0), 0.9) << "the door camera's snapshot";
  EXPECT_GE(snapshotShare(1), 0.0) << "the till camera's tile is laid out";
  EXPECT_LT(snapshotShare(1), 0.1) << "no snapshot for the till camera";
}

TEST_F(FrontdeskCashOverlayPageTest, AnAnalysisHeadBeyondItsLimitsIsHeldToThem) {
  ASSERT_TRUE(PickDay(10));
  // Large enough for a head that announces the highest number of periods and no stores. The
  // periods are filled with ones, so there is something to read if a bad count were used.
  std::vector<int32_t> block(4 + CCashOverlay_AppPage::kMaxPeriods, 1);
  block[2] = -5;  // a negative count reads nothing
  block[3] = -1;
  SendMessageW(Owner(), WM_UI_CASH_ANALYSIS, 0, reinterpret_cast<LPARAM>(block.data()));
  EXPECT_TRUE(page().Summary().periodCounts.empty());
  EXPECT_TRUE(page().Summary().stores.empty());
  // The limit itself is still accepted whole.
  block[2] = CCashOverlay_AppPage::kMaxPeriods;
  block[3] = 0;
  SendMessageW(Owner(), WM_UI_CASH_ANALYSIS, 0, reinterpret_cast<LPARAM>(block.data()));
  EXPECT_EQ(page().Summary().periodCounts.size(), size_t(CCashOverlay_AppPage::kMaxPeriods));
}

TEST_F(FrontdeskCashOverlayPageTest, TheDayBeforeADaylightSavingChangeIsTheCalendarDay) {
  // A zone with a 25-hour day: 2026-10-25 in central Europe.
  struct ZoneForTheTest {
    // tzset makes the C library read the changed variable. The destructor puts UTC back even when
    // an assertion leaves the test early; otherwise later tests would run in the wrong zone.
    ZoneForTheTest() { setenv("TZ", "Europe/Berlin", 1), tzset(); }
    ~ZoneForTheTest() { setenv("TZ", "UTC", 1), tzset(); }
  } zone;
  ASSERT_TRUE(PickDay(26, 10));
  // This one answer is enough, as it starts the question for the day before, which is what is
  // checked.
  SendStatistics(0, 2, 4, 1);
  LocalSystemTime before{};
  before.wYear = 2026;
  before.wMonth = 10;
  before.wDay = 25;
  // Midnight of the 25th is in summer time and midnight of the 26th in winter time, 90000 seconds
  // apart. Taking off a fixed 86400 would give 01:00 on the 25th, and the recorded call would
  // differ by 3600.
  const int64_t dayBefore = static_cast<int64_t>(LocalTimeToUnixTime(before));
  EXPECT_EQ(CallsStarting("HubletMain.StatisticsCashOverlay 0 "),
            std::vector<std::string>{"HubletMain.StatisticsCashOverlay 0 " + std::to_string(dayBefore) + " 0 "});
  before.wDay = 26;
  EXPECT_EQ(static_cast<int64_t>(LocalTimeToUnixTime(before)) - dayBefore, 25 * 3600) << "the day before has 25 hours";
}

TEST_F(FrontdeskCashOverlayPageTest, PagerButtonsAndPageNumbersFollowTheAnswer) {
  ASSERT_TRUE(PickDay(15));
  std::vector<TradeInfo> trades;
  for (int i = 0; i < 10; ++i)
    trades.push_back(OverlayTrade(101, "id" + std::to_string(i), "NO-" + std::to_string(i), "2026-12-15 09:00:00", 1));
  // 41 orders at ten a page make 5 pages, the last with a single order.
  SendOrders(1, 41, trades);
  EXPECT_EQ(list_->GetCount(), 10);
  EXPECT_EQ(ui().Text(L"LbCashQueryCount"), L"total41 each page 10");
  EXPECT_EQ(ui().Text(L"LbCashQueryTotalPage"), L"5");
  EXPECT_FALSE(ui().Enabled(L"BtnCashQueryPre"));
  EXPECT_TRUE(ui().Enabled(L"BtnCashQueryNext"));

  struct Case {
    int answered;           // the page the last answer gave
    const wchar_t* typed;   // null: the page edit is left as the answer wrote it
    const wchar_t* button;  // null: return in the page edit
    int asked;
  };
  // Buttons work from the number in the edit, not from the page last answered. With 3 on show and
  // the field emptied, next asks page 2, as if 1 had stood there. With 0 typed, previous asks 1,
  // and 9 with return is lowered to the last page, 5.
  const Case cases[] = {
      {1, nullptr, L"BtnCashQueryNext", 2}, {3, nullptr, L"BtnCashQueryPre", 2}, {2, nullptr, L"BtnCashQueryEnd", 5},
      {4, nullptr, L"BtnCashQueryBegin", 1}, {2, L"0", L"BtnCashQueryPre", 1},   {3, L"", L"BtnCashQueryNext", 2},
      {1, L"9", nullptr, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answered << " " << (c.typed ? c.typed : L"-") << " "
                                    << (c.button ? c.button : L"return"));
    // Each answer rewrites the edit and sets the buttons, which gives the case its starting page.
    SendOrders(c.answered, 41, trades);
    EXPECT_EQ(ui().Text(L"EditCashQueryNum"), std::to_wstring(c.answered));
    if (c.typed) {
      ASSERT_TRUE(TypePageNumber(c.typed));
    }
    // Cleared so that the check for exactly one query covers this click or key alone.
    hub().qzsdk().tradeQueries.clear();
    if (c.button) {
      ASSERT_TRUE(ui().Click(c.button));
    } else {
      // The key names no control; it counts on the typing before it having left the focus in the
      // page edit.
      ASSERT_TRUE(ui().Key(VK_RETURN));
    }
    ASSERT_EQ(hub().qzsdk().tradeQueries.size(), 1u);
    EXPECT_EQ(hub().qzsdk().tradeQueries[0].nPage, c.asked);
    EXPECT_EQ(list_->GetCount(), 0) << "rows wait for the answer";
  }
  // Another day empties the pager; "3" typed then, with no total yet,
  // is lowered to it: the page becomes 0 and every pager button stays off.
  AnswerChain();
  // The chain begun by the first pick is answered just before this, because the date field is
  // locked until then.
  ASSERT_TRUE(PickDay(14));
  EXPECT_EQ(ui().Text(L"LbCashQueryTotalPage"), L"");
  ASSERT_TRUE(TypePageNumber(L"3"));
  ASSERT_TRUE(ui().Key(VK_RETURN));
  EXPECT_EQ(ui().Text(L"EditCashQueryNum"), L"0");
  for (const wchar_t* name : {L"BtnCashQueryBegin", L"BtnCashQueryPre", L"BtnCashQueryNext", L"BtnCashQueryEnd"})
    EXPECT_FALSE(ui().Enabled(name)) << name;

  // The answer's page of its pages: first and previous are on after the
  // first page, next and last before the last one.
  struct ButtonCase {
    int count, page;
    bool first, last;
  };
  // 30 orders make three pages, covering the first, a middle and the last. Ten make one page, so
  // there is nowhere to go. With none the page number 1 exceeds the page count 0, and the buttons
  // must still be off.
  for (const ButtonCase& b : {ButtonCase{30, 1, false, true}, ButtonCase{30, 2, true, true},
                              ButtonCase{30, 3, true, false}, ButtonCase{10, 1, false, false},
                              ButtonCase{0, 1, false, false}}) {
    SCOPED_TRACE(testing::Message() << b.count << " " << b.page);
    // No trades are passed, which shows that the buttons follow the paging and not the rows.
    SendOrders(b.page, b.count, {});
    EXPECT_EQ(ui().Enabled(L"BtnCashQueryBegin"), b.first);
    EXPECT_EQ(ui().Enabled(L"BtnCashQueryPre"), b.first);
    EXPECT_EQ(ui().Enabled(L"BtnCashQueryNext"), b.last);
    EXPECT_EQ(ui().Enabled(L"BtnCashQueryEnd"), b.last);
  }
}

TEST_F(FrontdeskCashOverlayPageTest, OrderRowsShowTheTradeAndCopyItsNumber) {
  // The name for the second row, whose trade brings none; the first trade has its own name.
  SdkStoreInfo south{};
  vexbase::CopyToField("South", south.achStoreName, sizeof(south.achStoreName));
  hub().main().stores[102] = south;
  TradeInfo named = OverlayTrade(101, "t-1", "A-100", "2026-12-15 09:00:00", 1);
  vexbase::CopyToField("North", named.achStoreName, sizeof(named.achStoreName));
  // 100 three-byte characters: the clipboard takes 255 bytes, cut between characters.
  std::string longNumber;
  // 255 bytes are exactly 85 of these characters, so the expected text ends on a whole one.
  for (int i = 0; i < 100; ++i) longNumber += "\xe5\x8d\x95";
  SendOrders(1, 2, {named, OverlayTrade(102, "t-2", longNumber, "2026-12-15 09:05:00", 1)});
  ASSERT_EQ(list_->GetCount(), 2);
  EXPECT_EQ(RowControl(0, L"LbStoreName")->GetText(), L"North");
  EXPECT_EQ(RowControl(1, L"LbStoreName")->GetText(), L"South") << "from the store record";
  EXPECT_EQ(RowControl(0, L"LbDeviceName")->GetText(), L"Till 1");
  EXPECT_EQ(RowControl(0, L"LbOrder")->GetText(), L"A-100");
  EXPECT_EQ(RowControl(0, L"LbOrder")->GetToolTip(), LangText("STRING_COPY_TIP_CLICK"));
  EXPECT_EQ(RowControl(0, L"LbOverlayTime")->GetText(), L"2026-12-15 09:00:00");
  EXPECT_EQ(RowControl(0, L"LbOrderAmount")->GetText(), L"12.50");
  // The button carries the store id as its tag and the trade id as its user data, which is how a
  // click can be led back to its order.
  EXPECT_EQ(RowControl(1, L"BtnCashVideo")->GetTag(), 102u);
  EXPECT_EQ(RowControl(1, L"BtnCashVideo")->GetUserData(), L"t-2");

  ASSERT_TRUE(DoubleClickControl(RowControl(0, L"LbOrder")));
  EXPECT_EQ(shell().GetClipboardText().value_or(""), "A-100");
  ASSERT_TRUE(DoubleClickControl(RowControl(1, L"LbOrder")));
  EXPECT_EQ(shell().GetClipboardText().value_or(""), longNumber.substr(0, 255));
  // Empties the label while the trade keeps its number. The unchanged clipboard shows that the
  // copy is taken from the label and that an empty one does not overwrite what is there.
  RowControl(0, L"LbOrder")->SetText(L"");
  ASSERT_TRUE(DoubleClickControl(RowControl(0, L"LbOrder")));
  EXPECT_EQ(shell().GetClipboardText().value_or(""), longNumber.substr(0, 255)) << "an empty number copies nothing";
}

TEST_F(FrontdeskCashOverlayPageTest, ReceiptAndVideoOfAnOrderFollowItsBindings) {
  SeedNorthStore({OverlayCamera(7, 1, "SN-A", "Door"), OverlayCamera(8, 2, "SN-B", "Till cam")});
  SendOrders(1, 3, {OverlayTrade(101, "t-1", "ONE", "2026-12-15 09:00:00", 11),
                    OverlayTrade(101, "t-2", "NONE", "2026-12-15 09:10:00", 12)});
  // A click does not open the receipt at once: the page keeps the trade's id, asks for the
  // bindings of its store and waits for the answer.
  Click(RowControl(0, L"BtnCashInfo"));
  EXPECT_EQ(page().KeptTradeId(), "t-1");
  ASSERT_EQ(hub().device().posBindRequests.size(), 1u);
  EXPECT_EQ(hub().device().posBindRequests[0], "101");
  // wParam 2 is the answer for a receipt, where 3 stands for the video.
  PostMessageW(Owner(), WM_UI_NO_BOUND_DEVICE, 2, 0);
  ui().Pump();
  EXPECT_EQ(page().opened, std::vector<std::string>{"receipt ONE"});

  struct Case {
    std::vector<std::pair<int, int>> cameras;
    std::string opened;  // empty: nothing opens
  };
  // One known camera plays directly. In the second case a pair comes twice, but two different
  // cameras remain, so the user has to choose. An unknown camera counts like no binding at all.
  const Case cases[] = {
      {{{7, 1}}, "play ONE"},
      {{{7, 1}, {8, 2}, {7, 1}}, "choice ONE"},
      {{{5, 5}}, ""},  // one camera the device list does not know
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameras.size());
    page().opened.clear();
    // Set before the click, since the click is what asks for them.
    hub().device().posBindings[101] = c.cameras;
    Click(RowControl(0, L"BtnCashVideo"));
    PostMessageW(Owner(), WM_UI_NO_BOUND_DEVICE, 3, 0);
    ui().Pump();
    EXPECT_EQ(page().opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
  }
  // The note left by the last case, which has no bindings.
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_BIND_DEV_MRP"));
  // The trade's query starts a second before its time, on the chosen camera.
  page().opened.clear();
  // Camera 8 this time. The playback list still holds the first case's query for camera 7, so the
  // last entry is the one to look at.
  hub().device().posBindings[101] = {{8, 2}};
  Click(RowControl(0, L"BtnCashVideo"));
  // Here the page is moved on by this message rather than by the one with wParam 3, and it has to
  // lead to the same playback.
  SendMessageW(Owner(), WM_UI_CASH_OVERLAY_INFO, 0, 0);
  ASSERT_FALSE(page().playbacks.empty());
  const SdkTradeListParam& q = page().playbacks.back();
  // Kind 2, unlike the page's own 3, so the trades that answer it are not taken for the page's
  // orders.
  EXPECT_EQ(q.nMode, 2);
  EXPECT_EQ(q.nCount, 20);
  EXPECT_EQ(q.anCallerValues[0], 8);
  EXPECT_EQ(q.anCallerValues[1], 2);
  // The order is at 09:00:00, so the query starts at 08:59:59.
  EXPECT_EQ(q.anCallerValues[2], static_cast<int32_t>(OverlayTestSeconds(15, 9, 0)) - 1);

  // The device choice answers store, device id and channel; the camera is
  // looked up when the answer is handled, so a reload in between is safe.
  page().opened.clear();
  // The store is in wParam; the upper 32 bits of lParam are the device id and the lower 32 the
  // channel. No trade is passed: the page plays the one it kept from the last click. Posting
  // leaves the message waiting while the next line replaces the cameras.
  PostMessageW(Owner(), WM_UI_CASH_SELECT_DEVICE, 101, LPARAM((uint64_t(7) << 32) | 1));
  SeedNorthStore({OverlayCamera(7, 1, "SN-A", "Door")});
  ui().Pump();
  EXPECT_EQ(page().opened, std::vector<std::string>{"play ONE"});
  // Camera 8 was in the first list but not in the reloaded one, so the lookup finds nothing and
  // the count stays at one.
  PostMessageW(Owner(), WM_UI_CASH_SELECT_DEVICE, 101, LPARAM((uint64_t(8) << 32) | 2));
  ui().Pump();
  EXPECT_EQ(page().opened.size(), 1u) << "a camera gone with the reload plays nothing";
}

TEST_F(FrontdeskCashOverlayPageTest, StoreCountsEnableTheirListsAndOpenThem) {
  // The numbers are placed in the fake because the message below carries none; the page fetches
  // them when it arrives.
  hub().main().cashCounts.nBoundStores = 41;
  hub().main().cashCounts.nBoundStoresWithoutTrades = 0;
  hub().main().cashCounts.nUnboundStores = 2;
  // 41 times the same id: the recorded size shows that the list is passed on without merging equal
  // ids.
  hub().main().cashStoreLists[0] = std::vector<int32_t>(41, 5);
  SendMessageW(Owner(), WM_UI_CASH_STORE_STATISTICS, 0, 0);
  EXPECT_EQ(ui().Text(L"lbOpenCashStore"), LangFormat("STRING_CASH_HTML_STORE_SY", 41));
  EXPECT_TRUE(ui().Enabled(L"btnOpenCashStore"));
  // A count of 0 leaves its button off, as there is no list to open.
  EXPECT_FALSE(ui().Enabled(L"btnNoneCashStore"));
  EXPECT_TRUE(ui().Enabled(L"btnCloseCashStore"));
  ASSERT_TRUE(ui().Click(L"btnOpenCashStore"));
  EXPECT_EQ(page().opened, std::vector<std::string>{"stores 0 41"});
}

TEST_F(FrontdeskCashOverlayPageTest, TheStorePickerSetsTheSelectionAndStartsAQuery) {
  // A picked day makes the expected start midnight, and choosing stores afterwards must keep that
  // day. Its chain is answered so that the store button can be clicked.
  ASSERT_TRUE(PickDay(10));
  AnswerChain();
  hub().Reset();
  SeedPickerStores({12, 40});
  TickStoresInPicker(ui(), {12, 40});
  ASSERT_TRUE(ui().Click(L"btnCashStore"));
  EXPECT_EQ(ui().Text(L"lbCashStore"), LangFormat("STRING_HUMAN_SEL_STORE_AE", 2));
  EXPECT_EQ(CallsStarting("HubletMain.StatisticsCashOverlay"),
            std::vector<std::string>{"HubletMain.StatisticsCashOverlay 2 " +
                                     std::to_string(OverlayTestSeconds(10, 0, 0)) + " 0 12,40"});
  EXPECT_EQ(hub().qzsdk().tradeQueries.size(), 1u);
  EXPECT_EQ(hub().qzsdk().tradeQueryStores.back(), "12,40") << "the orders of the chosen stores only";
  AnswerChain();
  // The picker's button is off until the chain is answered, which is why that comes first. The 2
  // is the result with which the picker is closed.
  ui().AnswerModal(2u);
  ASSERT_TRUE(ui().Click(L"btnCashStore"));
  EXPECT_EQ(page().StoreIdsText(), "12,40") << "a cancelled picker changes nothing";
  // Still the one query from the first choice, so cancelling asks for no orders.
  EXPECT_EQ(hub().qzsdk().tradeQueries.size(), 1u);
}

}  // namespace

namespace {

// Without the host and page of the other fixture, because the test builds both through the entry
// function.
class FrontdeskCashOverlayEntryTest : public FrontdeskUiTest {};

TEST_F(FrontdeskCashOverlayEntryTest, TheEntryBuildsAndHostsThePage) {
  // The window holds an empty container and nothing of the page. Whatever is found by the page's
  // names later must have been put there by the entry function.
  auto* host = new DirectUICore::CAppWindow(
      L"<Window size=\"1400,900\"><VerticalLayout name=\"AppPlace\"/></Window>");
  ASSERT_TRUE(host->Create(nullptr, L"app centre", WS_POPUP, 0, 0, 0, 1400, 900));
  host->ShowWindow(true);
  ui().Pump();
  auto* place = dynamic_cast<DirectUICore::CContainerUI*>(host->FindControl(L"AppPlace"));
  ASSERT_NE(place, nullptr);
  // The caller owns the page here; it is no member of the window and has to be released by hand in
  // the right order.
  std::unique_ptr<CCashOverlay_AppPage> page(CreateCashOverlayPage(place, host, host->GetPaintManager()));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(host->FindControl(L"CashOverlayPage"), nullptr);
  EXPECT_NE(dynamic_cast<CCashReportUI*>(host->FindControl(L"cashReport")), nullptr) << "the page's own chart";
  page->OnShow();
  ui().Pump();
  SdkResult ok{};
  // The answer for the chosen day, the first step of the chain that OnShow has just started.
  ok.nExtra = 2;
  SdkCashStatisticsInfo info{};
  info.nTradeTotal = 7;
  // Sent to the host window and not to the page, so the text changes only if the entry function
  // connected the page to the window's messages.
  SendMessageW(host->GetHWND(), WM_UI_CASH_STATISTICS, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(ui().Text(L"LbOverlayNum"), LangFormat("STRING_CASH_HTML_NUM_SY", 7)) << "the message map is hosted";
  // The page is detached, then deleted, then the window goes. Deleting it first would leave the
  // paint manager with a pointer to a page that is gone.
  UnhostPage(*page, host->GetPaintManager());
  page.reset();
  DestroyWindow(host->GetHWND());
}

}  // namespace
