// A window's sound, picture and one-minute replay on the bed: the one
// audible window, volumes and mute, zoom, aspect and refresh, the flip rows
// of the account's user_info.db, and the one-minute replay's speed steps,
// position, pause and stop, at the fake facade and the relay window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/player_record_store.h"
#include "modules/login/store_registry.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kSoundWnd = 0x78001;
constexpr uint32_t kSettingsOtherWnd = 0x78002;

// Gives the tests a bare bed without simulator or sign-in. Windows get their records straight from
// Play, so a test sets the sound state it wants instead of reaching it by calls.
class WindowSettings : public ::testing::Test {
 protected:
  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }
  // Opens a window with a given sound state; playing the same window again sets it back to known
  // values. The position is set to 1 because a one-minute replay is refused for a window whose
  // position is still 0.
  PlayWndInfo Play(uint32_t window, const char* serial, int32_t mute, int32_t volume, int32_t audioState) {
    PlayWndInfo record = playertest::Window(window, serial, (std::string("dev-") + serial).c_str());
    record.nMute = mute;
    record.nVolume = volume;
    record.nAudioState = audioState;
    record.nPosition = 1;
    return bed_.AddPlaying(record);
  }
  // Lists the speaker messages as window and lParam in the order they were told, so a comparison
  // also checks that the silenced window comes before the new audible one.
  std::vector<std::pair<uint32_t, LPARAM>> SpeakerStates() {
    std::vector<std::pair<uint32_t, LPARAM>> told;
    for (const playerbed::Told& t : relay().Of(WM_HUB_SPEAKER_STATE)) told.emplace_back(static_cast<uint32_t>(t.wParam), t.lParam);
    return told;
  }

  playerbed::PlayerBed bed_;
};

TEST_F(WindowSettings, AWindowThatTakesTheSoundSilencesTheAudibleOneFirst) {
  enum Op { kVolume, kUnmute, kListen };
  struct Case {
    const char* what;
    Op op;
    int32_t ownAudio;    // the asking window's audio mode
    int32_t otherMute;   // the other window before
    int32_t otherAudio;
    int result;
    int32_t ownMuteAfter;
    int32_t ownAudioAfter;
    std::vector<std::pair<uint32_t, LPARAM>> told;
  };
  // Audio mode 0 means no audio link, 1 a link that is not heard and 2 listening. In the second
  // row the other window goes from 2 to below 2 and is told with 0 before the asking window is
  // told with 30. An audible video is silenced without a message of its own, as the first row
  // shows.
  const std::vector<Case> cases = {
      {"volume over an audible video", kVolume, 0, 0, 0, 1, 0, 0, {{kSoundWnd, 30}}},
      {"volume over a listening window", kVolume, 0, 1, 2, 1, 0, 0, {{kSettingsOtherWnd, 0}, {kSoundWnd, 30}}},
      {"volume drops the window's own listening", kVolume, 2, 1, 1, 1, 0, 1, {{kSoundWnd, 30}}},
      {"unmute over an audible video", kUnmute, 0, 0, 0, 1, 0, 0, {{kSoundWnd, 0}}},
      {"listen over an audible video", kListen, 1, 0, 0, 1, 1, 2, {{kSoundWnd, 0}}},
      {"listen without an audio link", kListen, 0, 0, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both windows are played anew for each row, so no row depends on what the one before left
    // behind.
    Play(kSoundWnd, "own", 0, 20, c.ownAudio);
    Play(kSettingsOtherWnd, "other", c.otherMute, 60, c.otherAudio);
    // Setting the windows up may tell messages too; they must not count as the operation's.
    relay().Clear();
    int result = 0;
    if (c.op == kVolume) result = module().SetSpeakerVol(WindowHandle(kSoundWnd), 30, 30);
    if (c.op == kUnmute) result = module().SetMuteSpeaker(WindowHandle(kSoundWnd), false);
    if (c.op == kListen) result = module().SetMixMuteSpeaker(WindowHandle(kSoundWnd), false);
    EXPECT_EQ(result, c.result);
    const PlayWndInfo other = module().PlayRecordOf(kSettingsOtherWnd);
    // Holds for each row, including the refused listen: the other window is already silent when
    // the missing audio link makes the call return 0.
    EXPECT_EQ(other.nMute, 1) << "the other window is silent";
    EXPECT_LT(other.nAudioState, 2);
    const PlayWndInfo own = module().PlayRecordOf(kSoundWnd);
    // After a refused listen the asking window's own mute is left out of the comparison; its audio
    // mode is still checked below.
    if (c.op != kListen || c.result != 0) {
      EXPECT_EQ(own.nMute, c.ownMuteAfter);
    }
    EXPECT_EQ(own.nAudioState, c.ownAudioAfter);
    EXPECT_EQ(SpeakerStates(), c.told);
  }
}

TEST_F(WindowSettings, VolumesMuteAndTheirReadings) {
  // Starts muted with volume 0, the state in which an unmute has no earlier volume to go back to.
  PlayWndInfo record = Play(kSoundWnd, "vol", 1, 0, 0);
  const DeviceChannel video = NativeKeyOf(record);
  EXPECT_EQ(module().GetMuteSpeaker(WindowHandle(kSoundWnd)), 1);
  EXPECT_EQ(module().SetMuteSpeaker(WindowHandle(kSoundWnd), false), 1);
  EXPECT_EQ(native().VolumeOf(video), 50) << "a window without a volume plays at 50";
  EXPECT_EQ(module().GetSpeakerVol(WindowHandle(kSoundWnd)), 50);
  EXPECT_EQ(module().GetMuteSpeaker(WindowHandle(kSoundWnd)), 0);

  EXPECT_EQ(module().SetSpeakerVol(WindowHandle(kSoundWnd), 75, 3), 1);
  EXPECT_EQ(native().VolumeOf(video), 75);
  EXPECT_EQ(module().SetMuteSpeaker(WindowHandle(kSoundWnd), true), 1);
  // The reading is 0 while muted, but the volume of 75 stays in the record, as the unmute two
  // lines on shows.
  EXPECT_EQ(module().GetSpeakerVol(WindowHandle(kSoundWnd)), 0) << "muted";
  EXPECT_EQ(module().SetMuteSpeaker(WindowHandle(kSoundWnd), false), 1);
  EXPECT_EQ(module().GetSpeakerVol(WindowHandle(kSoundWnd)), 75) << "the kept volume comes back";
  // A volume of 0 works as a mute: the window reads as muted afterwards and the facade was told to
  // disable the audio.
  EXPECT_EQ(module().SetSpeakerVol(WindowHandle(kSoundWnd), 0, 0), 1);
  EXPECT_EQ(module().GetMuteSpeaker(WindowHandle(kSoundWnd)), 1);
  EXPECT_FALSE(native().CallsOf("disableAudio").empty());

  // A window without a record refuses a volume and reads as silent: volume 0 and muted.
  EXPECT_EQ(module().SetSpeakerVol(WindowHandle(kSettingsOtherWnd), 10, 0), 0) << "no record";
  EXPECT_EQ(module().GetSpeakerVol(WindowHandle(kSettingsOtherWnd)), 0);
  EXPECT_EQ(module().GetMuteSpeaker(WindowHandle(kSettingsOtherWnd)), 1);
  relay().Clear();
  EXPECT_EQ(module().NotifySpeakerState(WindowHandle(kSettingsOtherWnd), 0), 1);
  // State 1 is accepted and returns 1 like state 0, but it is not passed on; the list below holds
  // the first message alone.
  EXPECT_EQ(module().NotifySpeakerState(WindowHandle(kSettingsOtherWnd), 1), 1);
  EXPECT_EQ(SpeakerStates(), (std::vector<std::pair<uint32_t, LPARAM>>{{kSettingsOtherWnd, 0}}));
}

TEST_F(WindowSettings, ZoomAspectAndRefreshReachOnlyAPlayingWindow) {
  native().ClearCalls();
  // Without a playing record the scale and ratio calls return 0 and the refresh returns -1, and
  // none of them reaches the facade.
  EXPECT_EQ(module().SetWindowScale(WindowHandle(kSoundWnd), 10, 20, 2.0f), 0);
  EXPECT_EQ(module().SetWindowRatio(WindowHandle(kSoundWnd), 1), 0);
  EXPECT_EQ(module().RefreshPlayWnd(WindowHandle(kSoundWnd)), -1);
  EXPECT_TRUE(native().Calls().empty());

  SdkChannelInfo channel{};
  std::strcpy(channel.achSerial, "pic");
  // The registry is shared by the whole process, so this channel has to be cleared again at the
  // end of the test.
  CStoreRegistry::GetInstance()->AddChannel(channel);
  const PlayWndInfo record = Play(kSoundWnd, "pic", 1, 0, 0);
  const std::string key = playerbed::FakeNativeSdk::KeyText(NativeKeyOf(record));
  native().ClearCalls();
  EXPECT_EQ(module().SetWindowScale(WindowHandle(kSoundWnd), 10, 20, 2.0f), 1);
  EXPECT_EQ(module().SetWindowRatio(WindowHandle(kSoundWnd), 1), 1);
  EXPECT_EQ(module().RefreshPlayWnd(WindowHandle(kSoundWnd)), 1);
  // Scale and ratio are each followed by a render refresh, so that the change also shows on a
  // picture that stands still. The last entry is the explicit refresh.
  EXPECT_EQ(native().Calls(), (std::vector<std::string>{"setWindowScale " + key, "refreshRender " + key,
                                                        "setWindowRatio " + key, "refreshRender " + key,
                                                        "refreshRender " + key}));
  HubletDevice* devices = CModuleSet::Existing()->GetDevice();
  EXPECT_EQ(devices->GetDeviceWndRatio("pic"), 1) << "the device keeps its aspect";
  native().Script("setWindowRatio", false);
  native().ClearCalls();
  // The call still returns 1 although the facade refuses. The refusal shows in two other ways: no
  // refresh follows, and the device keeps its former aspect of 1.
  EXPECT_EQ(module().SetWindowRatio(WindowHandle(kSoundWnd), 0), 1);
  EXPECT_EQ(native().Calls(), (std::vector<std::string>{"setWindowRatio " + key}));
  EXPECT_EQ(devices->GetDeviceWndRatio("pic"), 1) << "a refused aspect is not kept";
  CStoreRegistry::GetInstance()->ClearChannels();
}

TEST_F(WindowSettings, FlipRowsAreKeptPerChannelAndTurnAWindowThatShowsTheDevice) {
  struct Case {
    int channel;
    bool flip;
    bool showing;
    int result;
    int stored;
    bool turned;
  };
  // The rows build on one another through the stored flips, so their order matters. Channel 2 is
  // stored without turning the picture, unlike channels 0 and 1. The last two rows have no window:
  // the result is 0, yet the last one still changes channel 1's stored value from 1 to 0. The
  // result thus tells whether a window showed the device, not whether the row was kept.
  const std::vector<Case> cases = {{0, true, true, 1, 1, true},    {1, true, true, 1, 1, true},
                                   {2, true, true, 1, 1, false},   {0, false, true, 1, 0, true},
                                   {1, true, false, 0, 1, false},  {1, false, false, 0, 0, false}};
  // The account's user folder and its store, as a sign-in opens them.
  PlayerRecordStore::GetInstance()->SetAccount("flip-user");
  VideoFlipStore::GetInstance()->SetAccount("flip-user");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channel) + (c.flip ? " flip" : " unflip") + (c.showing ? " shown" : ""));
    // Closes the window of the row before; otherwise the rows without a showing window would still
    // find one.
    module().StopPlayerWindow(WindowHandle(kSoundWnd), 0);
    if (c.showing) Play(kSoundWnd, "flip-sn", 1, 0, 0);
    // Cleared after the window is played, so a turn made while opening it is not counted as this
    // call's.
    native().ClearCalls();
    EXPECT_EQ(module().SetVideoImageFlip("flip-sn", c.channel, c.flip), c.result);
    EXPECT_EQ(module().GetVideoImageFlip("flip-sn", c.channel), c.stored);
    EXPECT_EQ(native().CallsOf("rotateScreen").size(), c.turned ? 1u : 0u);
  }
  EXPECT_EQ(module().GetVideoImageFlip("flip-sn", 0), 0) << "channel 0's row went with its unflip";
  // A device without a row reads as not flipped.
  EXPECT_EQ(module().GetVideoImageFlip("other-sn", 1), 0);
}

TEST_F(WindowSettings, OneMinuteSpeedStepsHalveOrDoubleUpToTheirLimitsAndTheClientSeesDivisors) {
  struct Case {
    int faster;
    std::vector<LPARAM> told;
  };
  // Both directions tell 2, 4, 4. Slower means half, then a quarter; faster means double, then
  // four times. The client must know the direction, since the number alone does not give it. The
  // third step is at the limit, and the unchanged speed is told again.
  for (const Case& c : std::vector<Case>{{0, {2, 4, 4}}, {1, {2, 4, 4}}}) {
    SCOPED_TRACE(c.faster);
    Play(kSoundWnd, "min", 1, 0, 0);
    ASSERT_EQ(module().SetPlayMinStart("min", WindowHandle(kSoundWnd)), 0);
    relay().Clear();
    for (int step = 0; step < 3; ++step) EXPECT_EQ(module().SetPlayMinSpeed("min", WindowHandle(kSoundWnd), c.faster), 0);
    std::vector<LPARAM> told;
    for (const playerbed::Told& t : relay().Of(WM_HUB_PLAY_MIN_SPEED)) told.push_back(t.lParam);
    EXPECT_EQ(told, c.told);
    // Ends the replay so that the next row begins at normal speed; its first step would not give 2
    // otherwise.
    ASSERT_EQ(module().SetPlayMinStop("min", WindowHandle(kSoundWnd)), 0);
  }
}

TEST_F(WindowSettings, OneMinuteReplayStartsPausesResumesSeeksAndEndsWithItsWindow) {
  Play(kSoundWnd, "min", 1, 0, 0);
  const HWND window = WindowHandle(kSoundWnd);
  EXPECT_EQ(module().SetPlayMinPause("min", window), -1) << "no replay yet";
  EXPECT_EQ(module().SetPlayMinTop("min", window, 50), -1);
  // The facade refuses the first start. The module must return -1 and keep no replay, yet the
  // attempt stays in the call log and counts further down.
  native().Script("startMinPlay", false);
  EXPECT_EQ(module().SetPlayMinStart("min", window), -1);
  native().Script("startMinPlay", true);
  ASSERT_EQ(module().SetPlayMinStart("min", window), 0);
  EXPECT_EQ(module().SetPlayMinPause("min", window), 0);
  // Replays are kept by device serial and not by window, so the serial is the key here.
  EXPECT_EQ(module().Registry().MinutePlays().FindMinutePlay("min")->state, kMinutePlayPaused);
  EXPECT_EQ(module().SetPlayMinStart("min", window), 0);
  // The two calls are the refused start and the one that worked.
  EXPECT_EQ(native().CallsOf("startMinPlay").size(), 2u) << "the paused replay was resumed, not started again";
  EXPECT_EQ(native().CallsOf("resumeMinPlay").size(), 1u);
  EXPECT_EQ(module().SetPlayMinTop("min", window, 0), 0);
  ASSERT_EQ(relay().Of(WM_HUB_PLAY_MIN_SPEED).size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_MIN_SPEED)[0].lParam, 1) << "a seek goes back to normal speed";
  // A resume tells a start as well, hence two messages: the first real start and the resumed one.
  // The refused start told none.
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_MIN_START).size(), 2u);
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_MIN_PAUSE).size(), 1u);

  // Closing the window is enough to end its replay; no SetPlayMinStop is needed. The facade player
  // is stopped and the client is told.
  module().StopPlayerWindow(window, 0);
  EXPECT_EQ(native().CallsOf("stopMinPlay").size(), 1u);
  EXPECT_EQ(relay().Of(WM_HUB_PLAY_MIN_STOP).size(), 1u);
  EXPECT_EQ(module().Registry().MinutePlays().GetMinutePlayWindow("min"), 0u) << "the stop ended the replay";

  PlayWndInfo fresh = Play(kSoundWnd, "min", 1, 0, 0);
  // Position 0 is the state of a window that has not shown a picture, and the start is refused
  // although the window has a record.
  fresh.nPosition = 0;
  module().Registry().UpdatePlayWnd(fresh);
  EXPECT_EQ(module().SetPlayMinStart("min", window), -1) << "no picture yet";
}

}  // namespace
