// End to end: the cash-overlay page over the real hublet, apigate and media
// stack against the simulator. The demonstration world is given trades on
// the two days before today (store 2001 with its till bound to one camera,
// store 2002 with a till and no bindings), that camera recording over those
// days, and an overlay of two seconds. The page opens on yesterday: the
// statistics chain goes out in order, its figures and comparison are the
// world's; the orders page, limited to the chosen stores; an order's receipt opens and "look video"
// opens the playback dialog, which asks the camera's trades from the
// second before the order, takes the order first and asks its clip.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <json/json.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cash/overlay/cash_over_play_dlg.h"
#include "cash/overlay/cash_overlay_page.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "cloudsim/services.h"
#include "base/helpers/local_date.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "tests/store_picker_answer.h"
#include "ui/pickers/store_list_dlg.h"
#include "tests/hosted_page_fixture.h"
#include "tests/video_world_fixture.h"

namespace {

// The limit of a single wait: it is passed afresh to each PumpUntilRealTime call, so the stages
// together may take longer than this.
constexpr int kOverlayWaitMs = 20000;
// Together with store 2002 this gives 12 orders, so at ten a page the second page holds two. The
// trades are written at minute i * 2 of one hour, so a count above 30 would give minutes past 59.
constexpr int kYesterdayTrades2001 = 9;
constexpr int kYesterdayTrades2002 = 3;
constexpr int kDayBeforeTrades = 10;  // 12 against 10: +20.00 %

// The local date that many days back, as YYYY-MM-DD; 0 is today. The same text dates the trades in
// the world file and is compared with start_date in the requests.
std::string OverlayE2eDay(int daysBack) {
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  LocalSystemTime local;
  UnixTimeToLocalTime(now, &local);
  // The step back starts from noon because a day can have 23 or 25 hours. Noon less 86400 seconds
  // is then 11:00 or 13:00 of the right date, whereas a start near midnight could land on a
  // neighbouring one.
  local.wHour = 12;
  local.wMinute = local.wSecond = 0;
  UnixTimeToLocalTime(static_cast<int64_t>(LocalTimeToUnixTime(local)) - daysBack * 86400, &local);
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", local.wYear % 10000, local.wMonth % 100, local.wDay % 100);
  return text;
}

// Seconds turned into the local date and time text that the trade requests carry as start_time, so
// a time read from the dialog can be compared with the journal.
std::string OverlayE2eLocalText(uint32_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  char text[40];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", local.wYear % 10000, local.wMonth % 100,
                local.wDay % 100, local.wHour % 100, local.wMinute % 100, local.wSecond % 100);
  return text;
}

// One card sale of a single item. Price, account and payment agree at 12.00 with no change. The id
// is the number with "E-" before it, so distinct numbers are enough to keep the ids distinct.
Json::Value OverlayE2eTrade(int store, int till, const std::string& number, const std::string& time) {
  Json::Value trade;
  trade["trade_id"] = "E-" + number;
  trade["store_id"] = store;
  trade["device_auto_id"] = till;
  trade["trade_no"] = number;
  trade["trade_time"] = time;
  trade["cashier_name"] = "Lina";
  trade["total_account"] = "12.00";
  trade["total_payment"] = "12.00";
  trade["change"] = "0.00";
  trade["pay_type"] = "card";
  Json::Value item;
  item["count"] = "1";
  item["commodity_title"] = "Coffee beans";
  item["standard_price"] = "12.00";
  item["sold_price"] = "12.00";
  trade["commodities"].append(item);
  return trade;
}

// The demonstration world with this test's cash part, written next to the
// test's data.
std::string WriteOverlayWorld(const std::string& path) {
  // Returns the path once the world is written and an empty string when reading, parsing or
  // opening the output fails; SetUp asserts on that.
  Json::Value world;
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  Json::CharReaderBuilder reader;
  std::string errors;
  // A demo file that cannot be opened ends here too, since its stream yields no text to parse.
  if (!Json::parseFromStream(reader, in, &world, &errors)) return std::string();
  // A reference into world, so the changes below are part of what is written out at the end.
  Json::Value& cash = world["cash"];
  cash["trades"] = Json::Value(Json::arrayValue);
  const std::string yesterday = OverlayE2eDay(1);
  const std::string dayBefore = OverlayE2eDay(2);
  char time[40];
  for (int i = 0; i < kYesterdayTrades2001; ++i) {
    // Times run from 10:00 to 10:16 in steps of two minutes. Staying inside one hour puts all nine
    // trades in period 10, and the 120-second step is what the test later expects between an order
    // and the next one.
    std::snprintf(time, sizeof(time), "%s 10:%02d:00", yesterday.c_str(), i * 2);
    cash["trades"].append(OverlayE2eTrade(2001, 80001, "Y1-" + std::to_string(100 + i), time));
  }
  for (int i = 0; i < kYesterdayTrades2002; ++i) {
    // 15:00, 15:02 and 15:04, an hour apart from store 2001's so that the two stores fall into
    // different periods of the analysis.
    std::snprintf(time, sizeof(time), "%s 15:%02d:00", yesterday.c_str(), i * 2);
    cash["trades"].append(OverlayE2eTrade(2002, 80002, "Y2-" + std::to_string(100 + i), time));
  }
  for (int i = 0; i < kDayBeforeTrades; ++i) {
    std::snprintf(time, sizeof(time), "%s 11:%02d:00", dayBefore.c_str(), i * 2);
    cash["trades"].append(OverlayE2eTrade(2001, 80001, "D1-" + std::to_string(100 + i), time));
  }
  Json::Value binding;
  // The single link between till 80001 and channel 2 of camera 50002. The playback part depends on
  // it: the trades are asked by this till and the clip by this camera and channel.
  binding["id"] = 1;
  binding["store_id"] = 2001;
  binding["pos_device_id"] = 80001;
  binding["camera_device_id"] = 50002;
  binding["channel_id"] = 2;
  binding["user_id"] = 0;
  binding["create_time"] = "2025-11-03 10:00:00";
  cash["bindings"] = Json::Value(Json::arrayValue);
  cash["bindings"].append(binding);
  // Two seconds of advance put the start of a clip at the trade time less 2; the test checks the
  // scale, the clip start and the dialog's settings against this.
  cash["overlay"]["advance_time"] = "2";
  cash["overlay"]["display_time"] = "2";
  for (Json::Value& device : world["devices"]) {
    if (device["device_auto_id"].asInt64() != 50002) continue;
    Json::Value period;
    // Offsets in seconds rather than dates. Three days back reaches the beginning of the day
    // before yesterday at whatever hour the test runs. The device's former records are replaced by
    // this one period.
    period["start"] = -3 * 86400;
    period["end"] = -60;
    device["records"] = Json::Value(Json::arrayValue);
    device["records"].append(period);
  }
  std::ofstream out(path);
  out << Json::writeString(Json::StreamWriterBuilder(), world);
  return out ? path : std::string();
}

// The base classes bring the simulator, the host window and the page; this class adds the world
// file and the readers for the journal, the order list and the receipt.
class FrontdeskCashOverlayPageE2eTest : public HostedPageTest<CCashOverlay_AppPage, VideoWorldTest> {
 protected:
  void SetUp() override {
    worldPath_ = RunningTestWorldPath("cash_overlay");
    // The file must be complete before StartWorld is given its path. The path is kept in a member
    // because TearDown deletes the file.
    ASSERT_FALSE(WriteOverlayWorld(worldPath_).empty());
    ASSERT_NO_FATAL_FAILURE(StartWorld(worldPath_));
  }
  void TearDown() override {
    // A failed assertion can leave the playback dialog open. It is closed first, then the players
    // stop, then the base class takes down the page and world, and the world file goes last.
    if (HWND open = OpenCashOverPlayWindow()) SendMessageW(open, WM_CLOSE, 0, 0);
    // TearDown also runs after a SetUp that stopped early, hence the test for null.
    if (GetQzSdkPtr()) GetQzSdkPtr()->StopAllPlayer(0);
    HostedPageTest::TearDown();
    // The overload with an error code does not throw, so a file that was not written does not
    // disturb the tear-down.
    std::error_code gone;
    std::filesystem::remove(worldPath_, gone);
  }
  // The chain's requests with their day, in arrival order; the store
  // counts (today's) left out.
  std::vector<std::string> OverlayRequests() const {
    // Path and day are joined into one text, so a single comparison of vectors checks the order,
    // the number and the days of the requests.
    std::vector<std::string> paths;
    const std::string today = OverlayE2eDay(0);
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      const std::string& path = entry.request.path;
      const std::string day = entry.request.Value("start_date");
      if ((path == "/store/trade/tradeNum" || path == "/store/trade/tradeNumByTimeQuantum") && day != today)
        paths.push_back(path + " " + day);
    }
    return paths;
  }
  // Counts the requests for trade pages since the journal was cleared. The test compares the count
  // before and after a click.
  size_t TradePages() const { return sim_->JournalFor(cloudsim::kStandardService, "/pos/trade/page").size(); }
  // -1 while the list has not been found, which keeps that apart from a list with no rows.
  int ListRows() const { return list_ ? list_->GetCount() : -1; }
  // The control names repeat from row to row, so the search is confined to one row's item. The row
  // must be below ListRows().
  DirectUICore::CControlUI* RowControl(int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(list_->GetItemAt(row), name);
  }
  // A missing control gives "(none)", which differs from a control whose text is empty.
  std::wstring RowText(int row, const wchar_t* name) {
    DirectUICore::CControlUI* control = RowControl(row, name);
    return control ? control->GetText() : L"(none)";
  }
  // The cell's receipt shows the trade number.
  static bool ReceiptNames(CCashOverPlayDlg* dialog, const std::string& number) {
    // A receipt that has not come yet gives false rather than a failure, so this can serve as the
    // condition of a wait.
    const CDlgCashInfo* receipt = dialog->Cell()->ReceiptWindow();
    if (!receipt || !receipt->HasReceipt()) return false;
    for (DirectUICore::CContainerUI* row : receipt->Rows()) {
      DirectUICore::CControlUI* value = row->FindSubControl(L"KeyFive");
      if (value && value->IsVisible() && value->GetText() == vexbase::Utf8ToWide(number)) return true;
    }
    return false;
  }
  // A fatal assertion in here leaves this helper, not the test; the test goes on and stops at its
  // next wait.
  void Click(DirectUICore::CControlUI* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(ClickControl(control));
  }

  std::string worldPath_;
  DirectUICore::CListUI* list_ = nullptr;
};

// The stages build on one another: the order is taken from the first page of the list, its time
// from the dialog, and the following trade is measured from that time. They cannot be reordered.
TEST_F(FrontdeskCashOverlayPageE2eTest, YesterdaysFiguresOrdersReceiptAndTheOrdersPlaybackComeFromTheService) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  DirectUICore::CContainerUI* place = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenHostWindow(L"AppPlace", &place));
  TakeTheMainWindowsAnswers();
  page_.reset(CreateCashOverlayPage(place, host_, host_->GetPaintManager()));
  ASSERT_NE(page_, nullptr);
  list_ = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"overlayList"));
  ASSERT_NE(list_, nullptr);
  // Sign-in and page creation may already have sent requests; clearing here leaves the chain
  // started by OnShow to be compared exactly.
  sim_->ClearJournal();

  // The chain: the day's counts, the day before's, then the analysis.
  page_->OnShow();
  // Both conditions are needed. The third request in the journal shows that the analysis was
  // asked, and the store entries show that its answer has been handled.
  ASSERT_TRUE(PumpUntilRealTime([&] { return OverlayRequests().size() >= 3 && !page_->Summary().stores.empty(); },
                                kOverlayWaitMs))
      << "the statistics chain";
  const std::string yesterday = OverlayE2eDay(1);
  EXPECT_EQ(OverlayRequests(), (std::vector<std::string>{"/store/trade/tradeNum " + yesterday,
                                                         "/store/trade/tradeNum " + OverlayE2eDay(2),
                                                         "/store/trade/tradeNumByTimeQuantum " + yesterday}));
  EXPECT_EQ(page_->DayStatistics().nTradeTotal, kYesterdayTrades2001 + kYesterdayTrades2002);
  // The expected text comes from the same formatter the page test checks literally, so this line
  // proves that 12 and 10 reached it.
  EXPECT_EQ(host_->FindControl(L"LbOverlayPresent")->GetText(),
            FormatDayComparison(kYesterdayTrades2001 + kYesterdayTrades2002, kDayBeforeTrades));
  ASSERT_EQ(page_->Summary().stores.size(), 2u);
  EXPECT_EQ(page_->Summary().stores[0].nStoreId, 2001) << "most trades first";
  EXPECT_EQ(page_->Summary().stores[0].nTradeCount, kYesterdayTrades2001);
  EXPECT_EQ(page_->Summary().stores[1].nTradeCount, kYesterdayTrades2002);
  // Period 15 is read below, so at least 16 entries must exist. The index is the hour of the day.
  ASSERT_GE(page_->Summary().periodCounts.size(), 16u);
  EXPECT_EQ(page_->Summary().periodCounts[10], kYesterdayTrades2001);
  EXPECT_EQ(page_->Summary().periodCounts[15], kYesterdayTrades2002);

  // The orders of the day, ten a page.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ListRows() == 10; }, kOverlayWaitMs)) << "the first page of orders";
  // Taken before the click, so the later comparison proves that the second page was asked from the
  // service and not cut from rows already held.
  const size_t pages = TradePages();
  Click(host_->FindControl(L"BtnCashQueryNext"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ListRows() == 2; }, kOverlayWaitMs)) << "the second page";
  EXPECT_GT(TradePages(), pages);
  Click(host_->FindControl(L"BtnCashQueryBegin"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ListRows() == 10; }, kOverlayWaitMs)) << "back to the first page";
  int row = -1;
  // A store-2001 order with a later one, whichever way the page sorts.
  for (int i = 0; i < ListRows(); ++i) {
    const std::wstring text = RowText(i, L"LbOrder");
    // Takes the lowest Y1 number on the page. The numbers have equal length, so comparing text
    // orders them. With the newest first the page holds Y2-102 to Y2-100 and Y1-108 to Y1-102,
    // which gives Y1-102; with the oldest first it is Y1-100. Y1-108 is left out because no trade
    // of that till follows it on the day.
    if (text.rfind(L"Y1-", 0) == 0 && text != L"Y1-108" && (row < 0 || text < RowText(row, L"LbOrder"))) row = i;
  }
  ASSERT_GE(row, 0) << "an order of store 2001";
  const std::wstring order = RowText(row, L"LbOrder");

  // The receipt, then "look video": the playback dialog plays the order.
  bool receiptShown = false;
  // The answer is registered before the click because the receipt is modal and would hold up
  // whatever comes after it. The result is kept in receiptShown and checked once the playback
  // dialog is there.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* receipt = dynamic_cast<DirectUICore::CAppWindow*>(&window);
    receiptShown = receipt && receipt->FindControl(L"BtnCashVideo") != nullptr;
    if (receipt) {
      EXPECT_TRUE(ClickControl(receipt->FindControl(L"BtnCashVideo")));
    }
  });
  Click(RowControl(row, L"BtnCashInfo"));
  ASSERT_TRUE(PumpUntilRealTime([] { return OpenCashOverPlayWindow() != nullptr; }, kOverlayWaitMs))
      << "the playback dialog";
  EXPECT_TRUE(receiptShown);
  CCashOverPlayDlg* dialog = OpenCashOverPlayDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->DeviceDayMode());
  EXPECT_EQ(dialog->AdvanceSeconds(), 2) << "the service's overlay setting";
  EXPECT_EQ(dialog->DisplaySeconds(), 2);
  const std::string number = vexbase::WideToUtf8(order);
  // The camera's trades from a second before the order come to the dialog,
  // the order first, and its clip is asked for the bound camera.
  const uint32_t tradeTime = CashTradeSeconds(dialog->CurrentTrade());
  // Zero would make the unsigned subtractions below wrap to huge times, so the test stops here in
  // that case.
  ASSERT_NE(tradeTime, 0u);
  // For an order at 10:04:00 the scale has to be centred on 10:03:58, the trade time less the two
  // seconds of advance.
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->Scale()->GetCentreTime() + 2 == tradeTime; }, kOverlayWaitMs))
      << "the camera's trades reached the dialog, which plays from the order's advance time";
  EXPECT_EQ(vexbase::FieldText(dialog->CurrentTrade().achTradeNo), number) << "the order itself first";
  bool asked = false;
  for (const cloudsim::JournalEntry& entry : sim_->JournalFor(cloudsim::kStandardService, "/pos/trade/page")) {
    // One request has to meet all the conditions together. For an order at 10:04:00 the start time
    // is 10:03:59.
    asked = asked || (entry.request.Value("device_ids") == "80001" && entry.request.Value("store_ids") == "2001" &&
                      entry.request.Value("sort") == "asc" && entry.request.Value("count") == "20" &&
                      entry.request.Value("start_time") == OverlayE2eLocalText(tradeTime - 1));
  }
  EXPECT_TRUE(asked) << "the till's trades of the bound camera, from the second before the order";
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        for (const cloudsim::JournalEntry& entry : sim_->JournalFor(cloudsim::kBaseService, "/play/play_token"))
          if (entry.request.Value("device_auto_id") == "50002" && entry.request.Value("channel_id") == "2") return true;
        return false;
      },
      kOverlayWaitMs))
      << "the clip of the bound camera was asked";
  // The clip plays in the cell from the advance time with the order's
  // receipt over the video, and at its end the next trade of the till
  // follows by itself.
  const HWND cell = dialog->Cell()->GetHWND();
  PlayWndInfo playing{};
  const auto cellPlaysFrom = [&](uint32_t from) {
    return PumpUntilRealTime(
        [&] {
          // Cleared before each reading so that values of an earlier poll cannot meet the
          // condition. It is declared outside the lambda because the failure messages print the
          // last state read.
          playing = PlayWndInfo{};
          GetQzSdkPtr()->GetHwndPlayState(cell, &playing);
          // The state alone would not tell two clips of the same cell apart; the start time does,
          // which matters when the next trade follows.
          return playing.emState == em_Playback && playing.llPlayTime == static_cast<int64_t>(from);
        },
        kOverlayWaitMs);
  };
  ASSERT_TRUE(cellPlaysFrom(tradeTime - 2)) << "the order's clip plays in the cell; state " << playing.emState
                                            << " from " << playing.llPlayTime;
  ASSERT_TRUE(PumpUntilRealTime([&] { return ReceiptNames(dialog, number); }, kOverlayWaitMs))
      << "the order's receipt over the video";
  EXPECT_TRUE(dialog->Cell()->ReceiptWindow()->IsShown());
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return vexbase::FieldText(OpenCashOverPlayDialog()->CurrentTrade().achTradeNo) != number; },
      kOverlayWaitMs))
      << "the clip ended and the next trade came";
  const TradeInfo& next = dialog->CurrentTrade();
  const uint32_t nextTime = CashTradeSeconds(next);
  // 120 seconds is the two-minute step of the generated trades, and store 2002's trades must not
  // come in between.
  EXPECT_EQ(nextTime, tradeTime + 120) << "the till's next trade, two minutes later";
  EXPECT_EQ(next.nStoreId, 2001);
  ASSERT_TRUE(cellPlaysFrom(nextTime - 2)) << "the next clip plays in the cell; state " << playing.emState << " from "
                                           << playing.llPlayTime;
  EXPECT_TRUE(PumpUntilRealTime([&] { return ReceiptNames(dialog, vexbase::FieldText(next.achTradeNo)); },
                                kOverlayWaitMs))
      << "the next trade's receipt over the video";
  SendMessageW(OpenCashOverPlayWindow(), WM_CLOSE, 0, 0);

  // With a store chosen, the orders are that store's only.
  TickStoresInPicker(ui(), {2002});
  // The picker is modal, so its answer is prepared before this click. Three rows prove the filter,
  // since the unfiltered first page has ten.
  Click(host_->FindControl(L"btnCashStore"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ListRows() == kYesterdayTrades2002; }, kOverlayWaitMs))
      << "store 2002's orders";
  for (int i = 0; i < ListRows(); ++i) EXPECT_EQ(RowText(i, L"LbOrder").rfind(L"Y2-", 0), 0u) << i;
}

}  // namespace
