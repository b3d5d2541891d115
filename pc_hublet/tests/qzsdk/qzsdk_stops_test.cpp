// Stopping and switching play windows on the bed: what each stop variant
// leaves behind, the native stop it makes and what the client is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_module_peers.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kStopWnd = 0x30001;

enum class StopSlot { k29, k30, k181 };

// One row of the table. Up to reason the fields are input; the three flags are what the registry
// must answer after the stop. The reason is passed to the stop and must also come back to the
// client as lParam.
struct StopCase {
  const char* name;
  StopSlot slot;
  int32_t state;
  int64_t playTime;
  int reason;
  bool locked;        // a later playback answer for the window is ignored
  bool clipKept;      // the window's audio clip stays
  bool pendingKept;   // its pending request stays
};

class QzSdkStopTable : public ::testing::TestWithParam<StopCase> {
 protected:
  playerbed::PlayerBed bed_;
};

// Gives the window a playing record, an audio clip and a pending request, runs one stop variant
// and reads back which of them are left. They have to be there beforehand, or a false flag would
// not show that the stop removed anything.
TEST_P(QzSdkStopTable, TheStopLeavesWhatItsVariantKeeps) {
  const StopCase& c = GetParam();
  CQzSdk& module = bed_.module();
  PlayWndInfo record = playertest::Window(kStopWnd, "sn", "dev", c.state);
  record.llPlayTime = c.playTime;
  record.nRate = 3;
  bed_.AddPlaying(record);
  module.Registry().SetAudioPlay(kStopWnd, AudioPlayInfo{});
  module.Registry().AddPendingRequest(playertest::Request(kStopWnd, "sn"));

  const HWND window = WindowHandle(kStopWnd);
  const int result = c.slot == StopSlot::k29   ? module.StopPlayerWindow(window, c.reason)
                     : c.slot == StopSlot::k30 ? module.StopPlayerWindow2(window, c.reason)
                                               : module.StopPlayerWindow3(window, c.reason);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(module.GetHwndPlayState(window, nullptr), em_NoPlay);
  EXPECT_FALSE(module.Registry().HasWindowRequests(kStopWnd));
  EXPECT_EQ(module.Registry().IsStoppedWnd(kStopWnd), c.locked);
  EXPECT_EQ(module.Registry().GetAudioPlay(kStopWnd).has_value(), c.clipKept);
  EXPECT_EQ(module.Registry().HasPendingRequest(kStopWnd), c.pendingKept);
  // The same nRate of 3 gives two native keys: a playback row must stop dev/0/0, while the live
  // and tour rows must stop dev/0/3. A playback stop made with the record's own rate would name
  // another player.
  const std::string rate = c.state == em_Playback ? "0" : "3";
  EXPECT_EQ(bed_.native().CallsOf("stopPlay"), (std::vector<std::string>{"stopPlay dev/0/" + rate}));
  const std::vector<playerbed::Told> told = bed_.relay().Of(WM_HUB_PLAY_STOPPED);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_STREQ(told[0].record.achDeviceSn, "sn");
  EXPECT_EQ(told[0].lParam, c.reason);
}

// The slot 29 playback rows differ in their reason: 0 locks the window and drops the clip, 2 keeps
// the clip without a lock, and 1 does neither. Slot 30 with the same record and reason 0 sets no
// lock but keeps the pending request, so the lock depends on the variant as well as on the reason.
INSTANTIATE_TEST_SUITE_P(
    Variants, QzSdkStopTable,
    ::testing::Values(StopCase{"LiveOrdinary", StopSlot::k29, em_RVC, 0, 0, false, false, false},
                      StopCase{"PlaybackOrdinaryLocks", StopSlot::k29, em_Playback, 1700000000, 0, true, false, false},
                      StopCase{"PlaybackReuseKeepsClip", StopSlot::k29, em_Playback, 1700000000, 2, false, true, false},
                      StopCase{"PlaybackTimeoutDropsClip", StopSlot::k29, em_Playback, 1700000000, 1, false, false,
                               false},
                      StopCase{"Slot30KeepsPending", StopSlot::k30, em_Playback, 1700000000, 0, false, false, true},
                      StopCase{"Slot181KeepsPending", StopSlot::k181, em_RVC, 0, 0, false, false, true},
                      StopCase{"TourWindow", StopSlot::k29, em_RotateTour, 0, 0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class QzSdkStopTest : public ::testing::Test {
 protected:
  playerbed::PlayerBed bed_;
  CQzSdk& module() { return bed_.module(); }
};

// Each stop, whether by window, by serial or by id, answers -1 when it finds no record, so a
// caller can tell it from a stop that was made, which returns 0.
TEST_F(QzSdkStopTest, AWindowWithoutRecordAnswersMinusOneAndTellsNothing) {
  EXPECT_EQ(module().StopPlayerWindow(WindowHandle(kStopWnd), 0), -1);
  EXPECT_EQ(module().StopPlayerWindow2(WindowHandle(kStopWnd), 0), -1);
  EXPECT_EQ(module().StopPlayerWindow3(WindowHandle(kStopWnd), 0), -1);
  EXPECT_EQ(module().StopPlayerWindowBySn("nobody"), -1);
  EXPECT_EQ(module().StopPlayerWindowById(1, 2, 3), -1);
  EXPECT_TRUE(bed_.relay().All().empty());
}

TEST_F(QzSdkStopTest, StopAllPlayerVisitsEveryRecordOnceAndStopsOnlyWhatItRemovesOrKeepsRunning) {
  PlayWndInfo live = playertest::Window(kStopWnd, "live", "dl");
  PlayWndInfo playback = playertest::Window(kStopWnd + 1, "back", "db", em_Playback);
  playback.llPlayTime = 1700000000;
  bed_.AddPlaying(live);
  bed_.AddPlaying(playback);
  // Goes into the registry directly, with no player on the bed behind it. Its window is 0, so its
  // removal must cause neither a native stop nor a message.
  module().Registry().AddPlayWnd(playertest::Window(0, "empty"));
  EXPECT_EQ(module().StopAllPlayer(1), 0);
  // Of the three records just the live one is stopped natively; the playback record is removed
  // without a native stop or a message.
  EXPECT_EQ(bed_.native().CallsOf("stopPlay"), (std::vector<std::string>{"stopPlay dl/0/0"}));
  ASSERT_EQ(bed_.relay().Of(WM_HUB_PLAY_STOPPED).size(), 1u);
  EXPECT_EQ(module().GetPlayWndCount(), 0) << "every record goes";
  EXPECT_TRUE(bed_.native().HasElement(NativeKeyOf(playback))) << "mode 1 leaves the playback player running";
  EXPECT_EQ(module().StopAllPlayer(1), -1);
}

TEST_F(QzSdkStopTest, StopAllPlayerInMode2StopsPlaybackToo) {
  PlayWndInfo playback = playertest::Window(kStopWnd + 1, "back", "db", em_Playback);
  playback.llPlayTime = 1700000000;
  bed_.AddPlaying(playback);
  EXPECT_EQ(module().StopAllPlayer(2), 0);
  EXPECT_FALSE(bed_.native().HasElement(NativeKeyOf(playback)));
}

TEST_F(QzSdkStopTest, StopOtherWndPlayersStopsConfirmedStreamsOfOtherDevicesAndNotifiesOnce) {
  bed_.AddPlaying(playertest::Window(kStopWnd, "shown", "ds", em_GroupTour));
  CTourPlayLists& tours = module().TourLists();
  tours.AddPollPlay(playertest::Window(kStopWnd, "other1", "d1", em_GroupTour));
  tours.StopOtherPollPlays(playertest::Window(kStopWnd, "other1", "d1"));  // confirms it
  tours.AddPollPlay(playertest::Window(kStopWnd, "shown", "ds", em_GroupTour));
  bed_.relay().Clear();
  bed_.native().ClearCalls();

  EXPECT_EQ(module().StopOtherWndPlayers(WindowHandle(kStopWnd), true), 0);
  EXPECT_EQ(bed_.relay().Of(WM_HUB_PLAY_WINDOW_INFO).size(), 1u);
  // The relay is not cleared between the two calls, so a total that stays at 1 means that the
  // second call told nothing, although it returns 0 as well.
  EXPECT_EQ(module().StopOtherWndPlayers(WindowHandle(kStopWnd), true), 0);
  EXPECT_EQ(bed_.relay().Of(WM_HUB_PLAY_WINDOW_INFO).size(), 1u) << "nothing more to stop, nothing told";
}

TEST_F(QzSdkStopTest, StopOtherWndPlayersKeepsThePicturesWhileATourStepWaitsForItsToken) {
  CTourPlayLists& tours = module().TourLists();
  tours.AddPollPlay(playertest::Window(kStopWnd, "shown", "ds", em_GroupTour));
  tours.StopOtherPollPlays(playertest::Window(kStopWnd, "shown", "ds"));  // confirms it
  // The step's fresh record: the window, its tour state, no stream yet.
  PlayWndInfo waiting{};
  waiting.hWnd = kStopWnd;
  waiting.emState = em_GroupTour;
  // Added without AddPlaying, so the window has a tour record but no native player. The record's
  // device serial is still empty and matches no stream in the list; stopping the confirmed one now
  // would leave the window without a picture.
  module().Registry().AddPlayWnd(waiting);
  bed_.relay().Clear();
  bed_.native().ClearCalls();

  EXPECT_EQ(module().StopOtherWndPlayers(WindowHandle(kStopWnd), true), 0);
  EXPECT_TRUE(bed_.native().CallsOf("stopPlay").empty()) << "the picture stays until the new player runs";
  EXPECT_TRUE(bed_.relay().Of(WM_HUB_PLAY_STOPPED).empty());
  EXPECT_TRUE(tours.HasPollPlay(playertest::Window(kStopWnd, "shown", "ds")));
}

TEST_F(QzSdkStopTest, ReStartPlayOnAWindowThatIsNotLiveStopsNothing) {
  PlayWndInfo playback = playertest::Window(kStopWnd, "back", "db", em_Playback);
  playback.llPlayTime = 1700000000;
  bed_.AddPlaying(playback);
  EXPECT_EQ(module().ReStartPlay(WindowHandle(kStopWnd), 0), 0);
  EXPECT_EQ(module().GetPlayWndCount(), 1);
  bed_.AddPlaying(playertest::Window(kStopWnd, "live", "dl"));
  EXPECT_EQ(module().ReStartPlay(WindowHandle(kStopWnd), 0), 0);
  // ReStartPlay returns 0 whether or not it stops something, so the messages have to tell the
  // difference. This total covers both calls: the one message is the live play's, and the playback
  // call told none.
  EXPECT_EQ(bed_.relay().Of(WM_HUB_PLAY_STOPPED).size(), 1u);
}

// A peer that records the command-thread calls.
class RecordingPeers final : public IQzSdkPeers {
 public:
  // The recording methods append to one shared list, so a test can check the order of calls across
  // them.
  void PostStop(const DeviceChannel& key, uint32_t, IQZNativeSDK*, bool audio) override {
    calls.push_back("post " + playerbed::FakeNativeSdk::KeyText(key) + (audio ? " audio" : ""));
  }
  void WaitStopped(const DeviceChannel& key) override {
    calls.push_back("wait " + playerbed::FakeNativeSdk::KeyText(key));
  }
  bool IsTalkCapturing() override { return capturing; }
  void StopTalkCapture(uint32_t window) override {
    calls.push_back("talk " + std::to_string(window));
    capturing = false;
  }
  std::vector<std::string> calls;
  bool capturing = false;
};

TEST_F(QzSdkStopTest, LinkWindowsStopOnTheCommandThreadAndTalkBackEndsFirst) {
  RecordingPeers peers;
  peers.capturing = true;
  module().SetPeers(&peers);
  PlayWndInfo link = playertest::Window(kStopWnd, "url", "du", em_Playback);
  link.llPlayTime = 1700000000;
  // The link value stays in the native key: the expected text is du/0/2 although the record is in
  // playback, where the table test's rate of 3 became 0.
  link.nRate = QZ_LINK_GB28181;
  link.nAudioState = 1;
  bed_.AddPlaying(link);
  EXPECT_EQ(module().StopPlayerWindow(WindowHandle(kStopWnd), 0), 0);
  // The order is part of the check: talk-back ends before the stop is posted, and the wait follows
  // the post, as there is nothing to wait for until then.
  EXPECT_EQ(peers.calls, (std::vector<std::string>{"talk " + std::to_string(kStopWnd), "post du/0/2 audio",
                                                   "wait du/0/2"}));
  EXPECT_TRUE(bed_.native().CallsOf("stopPlay").empty());
  // The peers object is a local and is destroyed before the fixture's bed, so the module must drop
  // its pointer here.
  module().SetPeers(nullptr);
}

TEST_F(QzSdkStopTest, AGb28181WindowStopsThroughTheModulesOwnCommandThread) {
  PlayWndInfo gb = playertest::Window(kStopWnd, "gb", "dg");
  // Marked by device type, not by nRate as in the link test. No peers are installed here, so the
  // stop is left to the module's own command thread.
  gb.nDeviceType = kGb28181DeviceTypeId;
  bed_.AddPlaying(gb);
  EXPECT_EQ(module().StopPlayerWindow3(WindowHandle(kStopWnd), 0), 0) << "the wait ends: no link of the key runs";
  EXPECT_TRUE(bed_.native().CallsOf("stopPlay").empty());
  EXPECT_EQ(module().Threads().Commands().StateOf(NativeKeyOf(gb)), PlayerModule::kNoWindow);
}

}  // namespace
