// Point-of-sale trades over a playing window and the jumps to a trade's or
// a scan-code record's time, end to end: the bed's module asks the
// simulator's trade routes through the real web-API client, the answers
// come back through hublet's queue into the trade cache, and a jump asks
// for the camera's play token at the trade's time.
#include <apigate/cash_overlay_api.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "player_test_records.h"
#include "qzsdk_pos_bed.h"

namespace {

constexpr uint32_t kTradeWnd = 0x57001;
constexpr uint32_t kJumpWnd = 0x57002;
constexpr char kTimeScope[] = "/pos/trade/store/timescope";
constexpr char kCursorPath[] = "/pos/trade/store/cursor";
constexpr char kPagePath[] = "/pos/trade/page";
constexpr char kTokenPath[] = "/play/play_token";
// 2024-05-31 09:14:55 UTC, five seconds before the store's first trade.
constexpr int64_t kBeforeFirstTrade = 1717146895;

// Adds the camera's channel 1 to the bed's set-up, since the jumps look a channel up before they
// ask for a token. Channel 9 and camera 7999 stay unregistered and serve as the unknown ones.
class QzSdkTrades : public posbed::PosBedTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base set-up returns from that function alone; this wrapper stops
    // the derived set-up too.
    ASSERT_NO_FATAL_FAILURE(PosBedTest::SetUp());
    RegisterCameraChannel(1, posbed::kCameraSerial);
  }
  // Puts a window into play with the store, camera and channel ids by which its till is found. The
  // play time is where a playback window's ranges begin; live windows pass 0.
  PlayWndInfo PlayCamera(uint32_t window, int32_t state, int64_t playTime) {
    PlayWndInfo record = playertest::Window(window, posbed::kCameraSerial, "cam-7003", state);
    record.nDeviceAutoId = posbed::kCamera;
    record.nStoreId = posbed::kStore;
    record.nPropertyId = 1;
    record.llPlayTime = playTime;
    return bed().AddPlaying(record);
  }
  // The camera's token was asked for and its answer opened the window's
  // playback of the camera's recordings at `time`, seeked there.
  void ExpectPlayedFrom(uint32_t window, int64_t time) {
    // The fatal checks here leave this helper and not the calling test, so a caller runs on after
    // a failed wait.
    ASSERT_TRUE(WaitRequests(posbed::kBaseService, kTokenPath, 1));
    // The wait also guarantees that the message read with index 0 on the next line exists.
    ASSERT_TRUE(WaitTold(WM_HUB_PLAY_OPENED));
    const playerbed::Told opened = bed().relay().Of(WM_HUB_PLAY_OPENED)[0];
    EXPECT_EQ(opened.record.hWnd, window);
    EXPECT_EQ(opened.record.emState, em_Playback);
    EXPECT_EQ(opened.record.llPlayTime, time);
    EXPECT_EQ(module().Registry().GetWindowRequests(window).at(0).nRecordSource, 3) << "the camera's own recordings";
    // Opening the recording is not enough: the player must also have been moved to the asked time,
    // and just once.
    EXPECT_EQ(bed().native().CallsOf("seekTo").size(), 1u);
  }
  std::vector<std::string> TradeNumbers(uint32_t window) { return posbed::TradeNumbers(module(), window); }
};

TEST_F(QzSdkTrades, APlaybackWindowAsksForTenSecondsAtATimeAndStartsAgainAfterASeek) {
  PlayCamera(kTradeWnd, em_Playback, kBeforeFirstTrade);

  struct Asked {
    const char* start;
    const char* end;
  };
  const Asked asked[] = {{"2024-05-31 09:14:55", "2024-05-31 09:15:05"},
                         {"2024-05-31 09:15:05", "2024-05-31 09:15:15"},
                         {"2024-05-31 09:15:15", "2024-05-31 09:15:25"}};
  // Nothing in this loop changes the record's play time, so the progress comes from the module,
  // which begins each range where the last one ended: 09:14:55 plus ten seconds is 09:15:05, the
  // next start.
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(module().SendTradeInfo(WindowHandle(kTradeWnd)), 0);
    // The count is a total since the start of the test, so waiting for i + 1 makes journal entry i
    // available.
    ASSERT_TRUE(WaitRequests(posbed::kStandardService, kTimeScope, i + 1));
    const cloudsim::Request request = Sim().JournalFor(posbed::kStandardService, kTimeScope)[i].request;
    EXPECT_EQ(request.Value("start_time"), asked[i].start) << i;
    EXPECT_EQ(request.Value("end_time"), asked[i].end) << i;
    EXPECT_EQ(request.Value("store_id"), "301");
    EXPECT_EQ(request.Value("device_ids"), "8101") << "the till bound to camera 7003 channel 1";
    // The first range holds the trade of 09:15:00; the others none, which
    // the client learns as a failed list of the window.
    if (i == 0) {
      ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_NTF));
    } else {
      // Failures begin with the second range, so their total equals i: one after the second pass,
      // two after the third.
      ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_FAILED, i));
    }
  }
  const std::vector<playerbed::Told> shown = bed().relay().Of(WM_HUB_TRADE_LIST_NTF);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lParam, static_cast<LPARAM>(kTradeWnd)) << "the trade names its window";
  const std::vector<playerbed::Told> failed = bed().relay().Of(WM_HUB_TRADE_LIST_FAILED);
  EXPECT_EQ(failed[0].lParam, static_cast<LPARAM>(kTradeWnd));
  // Two empty ranges came after the trade, and it is still in the window's cache.
  EXPECT_EQ(TradeNumbers(kTradeWnd), (std::vector<std::string>{"T-301-1"})) << "a failed list drops nothing";
  EXPECT_TRUE(bed().relay().Of(WM_HUB_TRADE_LIST_FIN).empty()) << "a window's list ends without a finish";

  // A seek to another play time starts the ranges again from it.
  PlayWndInfo moved = module().PlayRecordOf(kTradeWnd);
  // An hour later is 10:14:55. Had the old ranges run on, the next start would have been 09:15:25.
  moved.llPlayTime = kBeforeFirstTrade + 3600;
  ASSERT_TRUE(module().Registry().UpdatePlayWnd(moved));
  ASSERT_EQ(module().SendTradeInfo(WindowHandle(kTradeWnd)), 0);
  ASSERT_TRUE(WaitRequests(posbed::kStandardService, kTimeScope, 4));
  const cloudsim::Request afterSeek = Sim().JournalFor(posbed::kStandardService, kTimeScope)[3].request;
  EXPECT_EQ(afterSeek.Value("start_time"), "2024-05-31 10:14:55");
  EXPECT_EQ(afterSeek.Value("end_time"), "2024-05-31 10:15:05");
}

TEST_F(QzSdkTrades, ALiveWindowFollowsTheCursorAndEachFirstAnswerReplacesItsTrades) {
  PlayCamera(kTradeWnd, em_RVC, 0);
  ASSERT_EQ(module().SendTradeInfo(WindowHandle(kTradeWnd)), 0);
  // Trades are told one by one, so a page of two gives two messages for a single request.
  ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_NTF, 2));
  // The world answers two trades a page.
  EXPECT_EQ(TradeNumbers(kTradeWnd), (std::vector<std::string>{"T-301-1", "T-301-2"}));
  // An empty cursor marks the window's first request; the next one sends the cursor that the
  // answer brought.
  EXPECT_EQ(Sim().JournalFor(posbed::kStandardService, kCursorPath)[0].request.Value("cursor"), "");

  ASSERT_EQ(module().SendTradeInfo(WindowHandle(kTradeWnd)), 0);
  // The third message in all: the second page added one trade, and that trade has replaced the two
  // of the first page.
  ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_NTF, 3));
  const cloudsim::Request next = Sim().JournalFor(posbed::kStandardService, kCursorPath)[1].request;
  EXPECT_EQ(next.Value("cursor"), "2") << "the window's next cursor";
  EXPECT_TRUE(Sim().JournalFor(posbed::kStandardService, kTimeScope).empty()) << "a live window sends no range";
  EXPECT_EQ(TradeNumbers(kTradeWnd), (std::vector<std::string>{"T-301-4"}));
  std::vector<TradeInfo> unbound;
  // The return value is not the number of trades: it is 1 here while the list comes back empty.
  ASSERT_EQ(module().GetUnboundTrades(&unbound), 1);
  EXPECT_TRUE(unbound.empty()) << "no trade of the window shows as another's";

  ASSERT_EQ(module().ClearTrades(WindowHandle(kTradeWnd)), 0);
  EXPECT_TRUE(TradeNumbers(kTradeWnd).empty());
}

TEST_F(QzSdkTrades, AChannelWithoutATillSendsNothingAndRepeatedTillsAreAskedForOnce) {
  PlayWndInfo record = PlayCamera(kTradeWnd, em_RVC, 0);
  record.nDeviceAutoId = 7001;  // no till is bound to this camera
  ASSERT_TRUE(module().Registry().UpdatePlayWnd(record));
  // A window whose channel has no till gives -1, whereas a handle without any record gives 0 on
  // the next line. Neither of them counts as a request sent.
  EXPECT_EQ(module().SendTradeInfo(WindowHandle(kTradeWnd)), -1);
  EXPECT_EQ(module().SendTradeInfo(WindowHandle(0x57999)), 0) << "no such window";

  // Two more bindings of the same camera channel: tills 8101 again and 8102.
  Sim().EditWorld([](cloudsim::World& world) {
    // The copies keep the store, camera and channel of the existing binding. New ids make them
    // separate rows, and the second copy also changes the till.
    cloudsim::PosBinding again = world.cash.bindings.front();
    again.id = 90;
    world.cash.bindings.push_back(again);
    again.id = 91;
    again.posDeviceId = 8102;
    world.cash.bindings.push_back(again);
  });
  ASSERT_EQ(Device()->RequestPosBind(posbed::kStore), 0);
  // The new bindings arrive through the queue, so the test pumps until the device module holds all
  // three: the first one and the two copies. Asking for trades earlier could still use the old
  // list.
  ASSERT_TRUE(hubtest::PumpUntil([&] {
    std::vector<PosBindInfo> machines;
    return Device()->GetPosMachines(posbed::kStore, &machines, 0, false) == 3;
  }));
  PlayCamera(kJumpWnd, em_RVC, 0);
  ASSERT_EQ(module().SendTradeInfo(WindowHandle(kJumpWnd)), 0);
  ASSERT_TRUE(WaitRequests(posbed::kStandardService, kCursorPath, 1));
  // Three bindings name two different tills, and 8101 appears once in the text although two rows
  // carry it.
  EXPECT_EQ(Sim().JournalFor(posbed::kStandardService, kCursorPath)[0].request.Value("device_ids"), "8101,8102");
}

TEST_F(QzSdkTrades, ATradeNumberListAndAPagedListEndWithTheirFinishMessages) {
  ASSERT_EQ(module().SendQueryTradeList("N301-0001"), 0);
  ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_FIN));
  const cloudsim::Request byNumber = Sim().JournalFor(posbed::kStandardService, kPagePath).at(0).request;
  EXPECT_EQ(byNumber.Value("trade_no"), "N301-0001");
  // The number matches a single trade, so there is one message. The paged lists below must leave
  // this count at one.
  EXPECT_EQ(bed().relay().Of(WM_HUB_TRADE_LIST_NTF).size(), 1u);
  EXPECT_EQ(bed().relay().Of(WM_HUB_TRADE_LIST_FIN)[0].lParam, 0) << "no paging but in the paged mode";
  TradeInfo found{};
  ASSERT_EQ(module().GetTradeInfo("T-301-1", &found), 1);
  // The key tells lists apart: a trade-number query uses 1, while the paged list below brings its
  // own key, 9.
  EXPECT_EQ(found.nKey, 1) << "the trade-number list's own key";

  // The client's paged list of a till: its trades are not shown one by one,
  // and its finish carries the paging.
  SdkTradeListParam paged{};
  // Mode 3 is the paged mode, in which the finish message's lParam is not 0. Page 1 with a count
  // of 2 asks for the first two trades of till 8101 within the three days.
  paged.nKey = 9;
  paged.nMode = 3;
  paged.nPage = 1;
  paged.nCount = 2;
  std::strcpy(paged.achDeviceIds, "8101");
  std::strcpy(paged.achStartTime, "2024-05-30 00:00:00");
  std::strcpy(paged.achEndTime, "2024-06-02 00:00:00");
  ASSERT_EQ(module().GetTradeList(&paged, nullptr), 0);
  // Finish messages are counted from the start of the test. The first belongs to the number query,
  // so the paged list's finish is the second, at index 1.
  ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_FIN, 2));
  EXPECT_NE(bed().relay().Of(WM_HUB_TRADE_LIST_FIN)[1].lParam, 0);
  EXPECT_EQ(bed().relay().Of(WM_HUB_TRADE_LIST_NTF).size(), 1u);
  EXPECT_EQ(Sim().JournalFor(posbed::kStandardService, kPagePath).at(1).request.Value("store_ids"), "")
      << "no store ids text, no store filter";

  // A list by stores goes out limited to the stores of its text.
  const std::string stores = std::to_string(posbed::kStore) + ",40";
  ASSERT_EQ(module().GetTradeList(&paged, stores.c_str()), 0);
  ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_FIN, 3));
  EXPECT_EQ(Sim().JournalFor(posbed::kStandardService, kPagePath).at(2).request.Value("store_ids"), stores);
}

TEST_F(QzSdkTrades, PlayingATradeAsksForTheCameraAtTheTradesTimeAndBindsItsNumberToTheWindow) {
  const int tradeTime = static_cast<int>(kBeforeFirstTrade + 5);
  // The trade has to be in the cache before the jump, because the window is bound to its number
  // alone and the details are read back from there.
  ASSERT_EQ(module().SendQueryTradeList("N301-0001"), 0);
  ASSERT_TRUE(WaitTold(WM_HUB_TRADE_LIST_FIN));

  EXPECT_EQ(module().SendPosTradePlay(posbed::kStore, posbed::kCamera, 1, WindowHandle(kJumpWnd), tradeTime, "T-301-1"),
            0);
  // The trade's time is 09:15:00, and the playback must open at that second and not at the start
  // of a surrounding range.
  ExpectPlayedFrom(kJumpWnd, tradeTime);
  TradeInfo bound{};
  EXPECT_EQ(module().GetTradeInfoByKey(WindowHandle(kJumpWnd), &bound), 0) << "a list trade has no case text";
  EXPECT_STREQ(bound.achTradeId, "T-301-1");
  // Reading the trade by window uses the binding up: the same call now returns an empty record,
  // again with 0. The return value therefore does not tell whether a trade was found.
  EXPECT_EQ(module().GetTradeInfoByKey(WindowHandle(kJumpWnd), &bound), 0);
  EXPECT_STREQ(bound.achTradeId, "") << "the binding was used";

  // An unknown channel is told and binds nothing.
  EXPECT_EQ(module().SendPosTradePlay(posbed::kStore, posbed::kCamera, 9, WindowHandle(kTradeWnd), tradeTime,
                                      "T-301-1"),
            0);
  const std::vector<playerbed::Told> failed = bed().relay().Of(WM_HUB_PLAY_FAILED);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].wParam, 0u);
  EXPECT_EQ(failed[0].lParam, static_cast<LPARAM>(kTradeWnd));
  EXPECT_EQ(module().GetTradeInfoByKey(WindowHandle(kTradeWnd), &bound), 0);
  EXPECT_STREQ(bound.achTradeId, "");
}

TEST_F(QzSdkTrades, AScanCodeJumpPlaysTheCameraFromTheRecordsTime) {
  // Forty seconds on is 09:15:35, a time at which the store has no trade, so the jump cannot
  // depend on one.
  const int64_t scanned = kBeforeFirstTrade + 40;
  ASSERT_EQ(module().StartPlayBack_ScanCode(posbed::kStore, posbed::kCamera, 1, WindowHandle(kJumpWnd), scanned), 0);
  ExpectPlayedFrom(kJumpWnd, scanned);

  EXPECT_EQ(module().StartPlayBack_ScanCode(posbed::kStore, 7999, 1, WindowHandle(kTradeWnd), scanned), 0);
  // The message is there as soon as the call returns, without a wait, because an unknown camera is
  // refused before anything is sent.
  ASSERT_EQ(bed().relay().Of(WM_HUB_PLAY_FAILED).size(), 1u);
  // The one request in the journal is that of the successful jump above.
  EXPECT_EQ(Sim().JournalFor(posbed::kBaseService, kTokenPath).size(), 1u) << "no token asked for the unknown one";
}

}  // namespace
