// What the process's player module keeps of one session must not reach the
// next: each test signs in to one simulator, fills a cache of the module
// through that world's answers, ends the session as the client does (the
// release at its end, FreeHublet, or the Logout export), signs in to a
// second simulator and finds nothing of the first, neither in what the
// module answers nor in what it asks the second service.
#include <apigate/apigate.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "hub/module_set.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"
#include "qzsdk_pos_bed.h"

namespace playersessions {

using posbed::kCamera;
using posbed::kCameraSerial;
using posbed::kStandardService;
using posbed::kStore;
constexpr uint32_t kLiveWnd = 0x58001;
constexpr uint32_t kPlaybackWnd = 0x58002;
// 2024-05-31 09:14:55 UTC, five seconds before the store's first trade.
constexpr int64_t kBeforeFirstTrade = 1717146895;
constexpr char kTradeCursor[] = "/pos/trade/store/cursor";
constexpr char kTradeTimeScope[] = "/pos/trade/store/timescope";
constexpr char kAlarmList[] = "/service/msg_list";
constexpr uint64_t kAlarmRefreshMs = 30000;
constexpr int kPresetChannel = 2;
constexpr char kStoreLimit[] = "/device/channel/limit/all";
constexpr uint32_t kNextSessionWnd = 0x58003;
constexpr char kPlayToken[] = "/play/play_token";
constexpr int kLiveToken = 1;

// How the client ends a session.
enum class SessionEnd { kRelease, kLogout };

void PrintTo(SessionEnd end, std::ostream* out) { *out << (end == SessionEnd::kRelease ? "FreeHublet" : "Logout"); }

class PlayerSessions : public devtest::DeviceHub, public ::testing::WithParamInterface<SessionEnd> {
 protected:
  void TearDown() override {
    // The facade goes back to the provider that made it, while it lives.
    if (HubletQzSdk* player = GetQzSdkPtr()) player->UnInit();
    DeviceHub::TearDown();
  }

  // A simulator of the small world (changed by `edit`) and hublet signed in
  // to it, the world's stores and POS bindings known, channel 1 of camera
  // 7003 and the door camera of the duty alarms in the store registry.
  void StartSession(const std::function<void(cloudsim::World&)>& edit = nullptr) {
    // The sign-in waits on the clock.
    loop_.clock().SetAutoAdvance(true);
    ASSERT_NO_FATAL_FAILURE(StartSignedIn({}, edit));
    ASSERT_TRUE(WaitRelay(WM_HUB_LOGIN_SUCCESS));
    RegisterStores();
    ASSERT_EQ(Device()->RequestPosBind(kStore), 0);
    ASSERT_TRUE(WaitRelay(WM_HUB_POS_BIND_RSP));
    loop_.clock().SetAutoAdvance(false);
    posbed::RegisterChannel(kCamera, 1, kCameraSerial);
    posbed::RegisterChannel(7001, 1, "VXT0000001");
    ASSERT_NE(Player().Native(), nullptr) << "the sign-in gave the player its facade";
  }
  // The client's end of a session; its simulator goes, and with it the
  // settings file that names its addresses.
  void EndSession() {
    if (GetParam() == SessionEnd::kRelease) {
      ASSERT_NE(FreeHublet(), 0);
    } else {
      Logout();
    }
    sim_.reset();
  }

  CQzSdk& Player() { return *static_cast<CQzSdk*>(GetQzSdkPtr()); }
  playerbed::FakeNativeSdk& Facade() { return *static_cast<playerbed::FakeNativeSdk*>(Player().Native()); }
  // A window of camera 7003 as a started play leaves it in the registry.
  void PlayCamera(uint32_t window, int32_t state, int64_t playTime) {
    PlayWndInfo record = playertest::Window(window, kCameraSerial, kCameraSerial, state);
    record.nDeviceAutoId = kCamera;
    record.nStoreId = kStore;
    record.nPropertyId = 1;
    record.llPlayTime = playTime;
    record.nPosition = 1;
    Player().Registry().AddPlayWnd(record);
    PlayRequest request = playertest::Request(window, kCameraSerial, kCamera, 1);
    request.stChannel.nStoreId = kStore;
    request.llPlayTime = playTime;
    Player().Registry().SetWindowRequests(window, {request});
  }
  std::vector<std::string> TradeNumbers(uint32_t window) { return posbed::TradeNumbers(Player(), window); }
  std::vector<cloudsim::JournalEntry> Asked(int service, const char* path) { return Sim().JournalFor(service, path); }
  size_t Answered(int service, const char* path) {
    size_t answered = 0;
    for (const cloudsim::JournalEntry& entry : Asked(service, path)) answered += entry.answerStatus != 0;
    return answered;
  }
  bool WaitAsked(int service, const char* path, size_t count) {
    return hubtest::PumpUntil([&] { return Asked(service, path).size() >= count; }, 10000);
  }
  void SwitchDutyAlarms() {
    CIniSettings settings;
    settings.authority[0] = 1;
    Player().SetSystemSettings(settings);
  }
  // The untreated alarms are asked for and their end told.
  void QueryUntreatedAlarms() {
    const size_t told = relay_->Count(WM_HUB_ALARM_NIGHT_DATA_RSP);
    ASSERT_EQ(Player().SendQueryAlarmNights(0, 0, "", "", "", 1, 20), 0);
    ASSERT_TRUE(WaitRelay(WM_HUB_ALARM_NIGHT_DATA_RSP, told + 1));
  }
  std::vector<int32_t> AlarmIds(int status) {
    std::vector<SdkAlarmInfoItem> alarms;
    Player().GetAlartData(&alarms, status);
    std::vector<int32_t> ids;
    for (const SdkAlarmInfoItem& alarm : alarms) ids.push_back(alarm.nId);
    return ids;
  }

  playerbed::GuiLoop loop_;
  // The player module's facade at each sign-in.
  playerbed::FakeNativeProvider provider_;
};

// A live window follows the trade cursor of its first cached trade and a
// playback window the seconds it has read: the next session's window of
// the same number would continue the last one's list at the new service.
TEST_P(PlayerSessions, TheTradesOfOneSessionAndWhereItsWindowsReadUpToAreNotTheNextOnes) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  PlayCamera(kLiveWnd, em_RVC, 0);
  ASSERT_EQ(Player().SendTradeInfo(WindowHandle(kLiveWnd)), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_TRADE_LIST_NTF, 2));
  ASSERT_EQ(TradeNumbers(kLiveWnd), (std::vector<std::string>{"T-301-1", "T-301-2"}));
  PlayCamera(kPlaybackWnd, em_Playback, kBeforeFirstTrade);
  ASSERT_EQ(Player().SendTradeInfo(WindowHandle(kPlaybackWnd)), 0);
  ASSERT_TRUE(WaitAsked(kStandardService, kTradeTimeScope, 1));
  ASSERT_NO_FATAL_FAILURE(EndSession());

  ASSERT_NO_FATAL_FAILURE(StartSession());
  EXPECT_TRUE(TradeNumbers(kLiveWnd).empty());
  TradeInfo found{};
  Player().GetTradeInfo("T-301-1", &found);
  EXPECT_STREQ(found.achTradeId, "") << "a trade of the last session found by its number";
  std::vector<TradeInfo> unbound;
  Player().GetUnboundTrades(&unbound);
  EXPECT_TRUE(unbound.empty());

  PlayCamera(kLiveWnd, em_RVC, 0);
  ASSERT_EQ(Player().SendTradeInfo(WindowHandle(kLiveWnd)), 0);
  ASSERT_TRUE(WaitAsked(kStandardService, kTradeCursor, 1));
  EXPECT_EQ(Asked(kStandardService, kTradeCursor)[0].request.Value("cursor"), "") << "the list starts afresh";
  PlayCamera(kPlaybackWnd, em_Playback, kBeforeFirstTrade);
  ASSERT_EQ(Player().SendTradeInfo(WindowHandle(kPlaybackWnd)), 0);
  ASSERT_TRUE(WaitAsked(kStandardService, kTradeTimeScope, 1));
  EXPECT_EQ(Asked(kStandardService, kTradeTimeScope)[0].request.Value("start_time"), "2024-05-31 09:14:55")
      << "the window reads from its play time";
}

// The alarm refresh repeats the last query every 30 s, and an answer whose
// digest differs from the last one's rings and queues the alarm's camera.
TEST_P(PlayerSessions, TheDutyAlarmsOfOneSessionAreNotListedRefreshedNorTakenForNewOnesInTheNext) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  SwitchDutyAlarms();
  ASSERT_NO_FATAL_FAILURE(QueryUntreatedAlarms());
  ASSERT_EQ(AlarmIds(0).size(), 5u);
  ASSERT_NO_FATAL_FAILURE(EndSession());

  // The next world has one untreated alarm of its own, at the door camera.
  ASSERT_NO_FATAL_FAILURE(StartSession([](cloudsim::World& world) {
    cloudsim::DutyAlarmInfo alarm = world.storeDuty.alarmInfos.front();
    alarm.id = 2201;
    world.storeDuty.alarmInfos = {alarm};
  }));
  EXPECT_TRUE(AlarmIds(0).empty());
  EXPECT_EQ(Player().GetAlartDataCount(0), 0);
  UserConfig* config = CModuleSet::Existing()->GetLogin()->GetUserConfig();
  config->alarmCount = 1;
  config->alarmEntries[0] = AlarmSoundEntry{0, 1, 0, 0, "door.wav"};
  // Whatever refresh is due runs before this session's own first query.
  loop_.Advance(kAlarmRefreshMs);
  hubtest::PumpIdle();
  ASSERT_NO_FATAL_FAILURE(QueryUntreatedAlarms());
  EXPECT_EQ(Asked(devtest::kBaseService, kAlarmList).size(), 1u) << "the last session's refresh asked this service";
  EXPECT_EQ(AlarmIds(0), (std::vector<int32_t>{2201}));
  EXPECT_EQ(relay_->Count(WM_HUB_ALARM_NIGHT_DATA_FIN), 0u) << "the first list of a session is not news";
  EXPECT_EQ(Player().GetAlarmPlayCount(), 0);
}

// The presets of a channel and the service's preset names are answered from
// the cache once known, without asking the service.
TEST_P(PlayerSessions, ThePresetsAndPresetNamesOfOneSessionAreNotAnsweredInTheNext) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  ASSERT_EQ(Sdk_Set_Dev_Dot(kCamera, kPresetChannel, 1, "door", 0), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_SET_DEV_DOT_RSP));
  ASSERT_EQ(Sdk_Get_Dev_Dot_List(kCamera, kPresetChannel), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_DEV_DOT_LIST_RSP));
  ASSERT_NE(Player().FindDevDot(kCamera, kPresetChannel), nullptr);
  ASSERT_EQ(Player().AddDevDotName("entrance"), 1);
  ASSERT_TRUE(WaitAsked(devtest::kBaseService, "/point/nameadd", 1));
  ASSERT_EQ(Player().GetDevDotNameList(), 1);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Player().GetDevDotCache() != nullptr; }, 10000));
  ASSERT_NO_FATAL_FAILURE(EndSession());

  ASSERT_NO_FATAL_FAILURE(StartSession());
  EXPECT_EQ(Player().FindDevDot(kCamera, kPresetChannel), nullptr);
  DevDotList valid;
  EXPECT_FALSE(Player().GetDevDot(kCamera, kPresetChannel, &valid));
  EXPECT_EQ(Player().GetDevDotCache(), nullptr) << "the last service's preset names";
  ASSERT_EQ(Player().GetDevDotNameList(), 1);
  EXPECT_TRUE(WaitAsked(devtest::kBaseService, "/point/namelist", 1)) << "this service is asked for its names";
}

// A paused one-minute replay is resumed by the next start of its camera;
// in the next session there is none to resume.
TEST_P(PlayerSessions, AOneMinuteReplayOfOneSessionIsNotResumedInTheNext) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  PlayCamera(kLiveWnd, em_RVC, 0);
  ASSERT_EQ(Player().SetPlayMinStart(kCameraSerial, WindowHandle(kLiveWnd)), 0);
  ASSERT_EQ(Player().SetPlayMinPause(kCameraSerial, WindowHandle(kLiveWnd)), 0);
  ASSERT_NO_FATAL_FAILURE(EndSession());

  ASSERT_NO_FATAL_FAILURE(StartSession());
  PlayCamera(kLiveWnd, em_RVC, 0);
  Facade().ClearCalls();
  ASSERT_EQ(Player().SetPlayMinStart(kCameraSerial, WindowHandle(kLiveWnd)), 0);
  EXPECT_EQ(Facade().CallsOf("startMinPlay").size(), 1u);
  EXPECT_TRUE(Facade().CallsOf("resumeMinPlay").empty()) << "a replay the new player never started";
}

// One store-limit check is in flight at a time; the others wait for its
// answer. The release leaves the one in flight unanswered.
TEST_P(PlayerSessions, TheStoreLimitChecksOfOneSessionNeitherHoldUpNorReachTheNext) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  Sim().InjectFault({kStandardService, "POST", kStoreLimit}, cloudsim::Fault::Delay(60000));
  Player().QueueStoreLimitCheck(kStore, WindowHandle(kLiveWnd));
  ASSERT_TRUE(WaitAsked(kStandardService, kStoreLimit, 1));
  Player().QueueStoreLimitCheck(kStore, WindowHandle(kPlaybackWnd));
  ASSERT_EQ(Player().PendingStoreLimitChecks(), 2u);
  Sim().ReleaseHeld();
  ASSERT_NO_FATAL_FAILURE(EndSession());

  ASSERT_NO_FATAL_FAILURE(StartSession());
  EXPECT_EQ(Player().PendingStoreLimitChecks(), 0u) << "checks of the last session's windows";
  Player().QueueStoreLimitCheck(kStore, WindowHandle(kNextSessionWnd));
  EXPECT_TRUE(WaitAsked(kStandardService, kStoreLimit, 1)) << "the first check of the session goes out at once";
}

// A live window whose play token the service did not give asks for it
// again after a delay; the window is not playing meanwhile, so stopping the
// players does not end the asking.
TEST_P(PlayerSessions, ALiveWindowWaitingForItsTokenInOneSessionIsNotPlayedInTheNext) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  Sim().InjectFault({devtest::kBaseService, "", kPlayToken}, cloudsim::Fault::NonJson());
  ASSERT_EQ(Player().StartPlayWindow(kCameraSerial, WindowHandle(kLiveWnd), kLiveToken, 0, 0), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_PLAY_WAITING)) << "the window waits for its token to be asked again";
  ASSERT_NO_FATAL_FAILURE(EndSession());

  ASSERT_NO_FATAL_FAILURE(StartSession());
  loop_.Advance(TokenRetries::kLongestDelayMs);
  hubtest::PumpIdle();
  // This session's own play, asked after whatever the retry would have asked
  // and answered after it.
  ASSERT_EQ(Player().StartPlayWindow(kCameraSerial, WindowHandle(kNextSessionWnd), kLiveToken, 0, 0), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Answered(devtest::kBaseService, kPlayToken) >= 1; }, 10000));
  hubtest::PumpIdle();
  EXPECT_EQ(Asked(devtest::kBaseService, kPlayToken).size(), 1u) << "the last session's window asked this service";
  EXPECT_FALSE(Player().Registry().HasPlayWnd(kLiveWnd)) << "the last session's window plays";
}

INSTANTIATE_TEST_SUITE_P(EachEnd, PlayerSessions, ::testing::Values(SessionEnd::kRelease, SessionEnd::kLogout),
                         [](const ::testing::TestParamInfo<SessionEnd>& info) {
                           return info.param == SessionEnd::kRelease ? "Release" : "Logout";
                         });

}  // namespace playersessions
