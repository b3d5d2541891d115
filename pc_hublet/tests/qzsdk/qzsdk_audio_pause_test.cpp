// In-store listening clips and pause on the bed: where a clip is entered
// for a video time, the clip riding the window's start to the command
// thread's audio link, further clips, and pause and resume of device
// streams and of windows with an audio link, at the fake facade.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hublet/audio_list_item.h"
#include "hublet/wm_hub_ids.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kListenWnd = 0x77001;
constexpr int32_t kClipStart = 1700004000;

// end_time is derived from start and length, so a test states a clip's seconds directly. The url
// must fit the record's field, since it is copied without a length.
SdkAudioListItem ListeningClip(const char* url, int32_t start, int32_t seconds) {
  SdkAudioListItem clip{};
  std::strcpy(clip.id, "audio-1");
  clip.start_time = start;
  clip.end_time = start + seconds;
  clip.file_size = 48000;  // bytes of the recording: never a position in it
  std::strcpy(clip.url, url);
  return clip;
}

class ListeningClips : public ::testing::Test {
 protected:
  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }
  // Link calls are made on the command thread, so a test has to pump until they appear in the
  // facade's log. The count covers the whole log, not just new calls: a second appendLink is
  // awaited with 2.
  bool CommandThreadCalled(const std::string& op, size_t count = 1) {
    return hubtest::PumpUntil([&] { return native().CallsOf(op).size() >= count; });
  }
  // A live device stream of "dev-l" started as the token answer starts it.
  PlayWndInfo StartLive() {
    // Request's default channel 1 ends up in the key of the audio link, which is why the tests
    // expect dev-l/1/10. The record returned is the one the registry holds after the start.
    PlayRequest request = playertest::Request(kListenWnd, "sn-l");
    std::strcpy(request.stToken.achLiveDeviceId, "dev-l");
    std::strcpy(request.stToken.achLiveToken, "tok-l");
    EXPECT_EQ(module().StartPlay(request, ""), 0);
    return module().PlayRecordOf(kListenWnd);
  }

  playerbed::PlayerBed bed_;
};

TEST_F(ListeningClips, AClipIsEnteredByTheTimeThatPassedSinceItsStartAndReplacesTheWindowsLastOne) {
  struct Case {
    int64_t videoTime;
    int32_t from;
    int32_t seek;
    int32_t duration;
  };
  // The seek is the time passed since the clip's start, but not below 0; the entry time is start
  // plus seek, and the duration is what remains. A video 30 seconds in gives seek 30 and 600 - 30
  // = 570 seconds left, while one 100 seconds early enters at the clip's start with the full 600.
  const std::vector<Case> cases = {{kClipStart - 100, kClipStart, 0, 600},
                                   {kClipStart, kClipStart, 0, 600},
                                   {kClipStart + 30, kClipStart + 30, 30, 570}};
  // The cases share one window and nothing starts in between, so each new clip has to replace the
  // one kept before. In the last case a clip left over from the second would still show seek 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.videoTime - kClipStart);
    const SdkAudioListItem clip = ListeningClip("http://127.0.0.1:9/a.mp3", kClipStart, 600);
    // An unknown device asks for no token; the clip waits for the start.
    module().StartAudioWindow("no-such-device", WindowHandle(kListenWnd), c.videoTime, 1, &clip);
    const std::optional<AudioPlayInfo> kept = module().Registry().GetAudioPlay(kListenWnd);
    ASSERT_TRUE(kept.has_value());
    EXPECT_STREQ(kept->achClipUrl, "http://127.0.0.1:9/a.mp3");
    EXPECT_EQ(kept->nClipStartTime, c.from);
    EXPECT_EQ(kept->nSeek, c.seek);
    EXPECT_EQ(kept->nDuration, c.duration);
  }
  // A null window with a null clip is accepted and answered with 0.
  EXPECT_EQ(module().StartAudioWindow("no-such-device", nullptr, 0, 0, nullptr), 0);
}

TEST_F(ListeningClips, TheStartPlaysTheClipOnTheAudioLinkMutedAndFurtherClipsAreAppendedToIt) {
  const SdkAudioListItem clip = ListeningClip("http://127.0.0.1:9/a.mp3", kClipStart, 600);
  // The clip has to be entered before the stream starts, because the start takes it out of the
  // registry. Entered for exactly kClipStart, it plays from its beginning.
  module().StartAudioWindow("no-such-device", WindowHandle(kListenWnd), kClipStart, 1, &clip);
  const PlayWndInfo record = StartLive();
  EXPECT_EQ(record.nAudioState, 1);
  EXPECT_EQ(record.nMute, 1);
  EXPECT_EQ(record.nVolume, 0);
  EXPECT_FALSE(module().Registry().GetAudioPlay(kListenWnd).has_value()) << "the start took the clip";
  // Waiting for appendLink also settles the openLink check below, since the link is opened before
  // a clip can be appended to it.
  ASSERT_TRUE(CommandThreadCalled("appendLink"));
  EXPECT_EQ(native().CallsOf("openLink"), (std::vector<std::string>{"openLink dev-l/1/10"}));

  // This clip begins where the first one ends, 600 seconds after kClipStart, and is expected on
  // the link already open, under the same key.
  const SdkAudioListItem next = ListeningClip("http://127.0.0.1:9/b.mp3", kClipStart + 600, 300);
  EXPECT_EQ(module().AppendAudioPlay(WindowHandle(kListenWnd), &next), 0);
  ASSERT_TRUE(CommandThreadCalled("appendLink", 2));
  EXPECT_EQ(native().CallsOf("appendLink").back(), "appendLink dev-l/1/10");

  // Pause and resume reach the video and its audio link on the command thread.
  const std::string video = playerbed::FakeNativeSdk::KeyText(NativeKeyOf(record));
  module().SetPausePlay(WindowHandle(kListenWnd), true, 0);
  // Two calls are awaited because one pause covers two streams. The exact comparison also fixes
  // their order: the video first, then its audio link.
  ASSERT_TRUE(CommandThreadCalled("pausePlay", 2));
  EXPECT_EQ(native().CallsOf("pausePlay"), (std::vector<std::string>{"pausePlay " + video, "pausePlay dev-l/1/10"}));
  module().SetPausePlay(WindowHandle(kListenWnd), false, 0);
  ASSERT_TRUE(CommandThreadCalled("resumePlay", 2));
  EXPECT_EQ(native().CallsOf("resumePlay"), (std::vector<std::string>{"resumePlay " + video, "resumePlay dev-l/1/10"}));
  EXPECT_EQ(relay().Of(WM_HUB_PAUSE_STATE).size(), 2u);
}

TEST_F(ListeningClips, AWindowStartedWithoutAClipGetsNoFurtherClip) {
  StartLive();
  const SdkAudioListItem next = ListeningClip("http://127.0.0.1:9/b.mp3", kClipStart, 300);
  // AppendAudioPlay answers 0 both for a window without a link and for a window without any
  // record, so the result does not tell whether a clip was taken; the facade's log does.
  EXPECT_EQ(module().AppendAudioPlay(WindowHandle(kListenWnd), &next), 0);
  EXPECT_EQ(module().AppendAudioPlay(WindowHandle(kListenWnd + 1), &next), 0);
  // Work already queued gets its turn before the log is checked for a call that must be absent.
  bed_.loop().Pump();
  EXPECT_TRUE(native().CallsOf("appendLink").empty());
}

TEST_F(ListeningClips, PausingADeviceStreamMutesItAndResumingGivesBackItsVolumeUnlessMuted) {
  struct Case {
    int32_t mute;
    int32_t volume;
    int32_t resumed;
  };
  // An unmuted stream gets its volume 40 back on resume; a muted one stays at 0 although its
  // record still says 40.
  for (const Case& c : std::vector<Case>{{0, 40, 40}, {1, 40, 0}}) {
    SCOPED_TRACE(c.mute);
    PlayWndInfo record = playertest::Window(kListenWnd, "sn-p", "dev-p");
    record.nMute = c.mute;
    record.nVolume = c.volume;
    bed_.AddPlaying(record);
    const DeviceChannel key = NativeKeyOf(record);
    // Adding the window and the previous case leave entries in the logs. They are cleared so that
    // the counts of one pause, one resume and two pause states belong to this case alone.
    native().ClearCalls();
    relay().Clear();
    module().SetPausePlay(WindowHandle(kListenWnd), true, 0);
    // Pausing silences the facade but must leave the record's nVolume alone, because that is the
    // value the resume restores. No pump is needed here: without an audio link the facade has been
    // called by the time SetPausePlay returns.
    EXPECT_EQ(native().VolumeOf(key), 0);
    EXPECT_EQ(module().GetPausePlay(WindowHandle(kListenWnd)), 1);
    module().SetPausePlay(WindowHandle(kListenWnd), false, 0);
    EXPECT_EQ(native().VolumeOf(key), c.resumed);
    EXPECT_EQ(module().GetPausePlay(WindowHandle(kListenWnd)), 0);
    EXPECT_EQ(native().CallsOf("pausePlay").size(), 1u);
    EXPECT_EQ(native().CallsOf("resumePlay").size(), 1u);
    EXPECT_EQ(relay().Of(WM_HUB_PAUSE_STATE).size(), 2u);
  }
}

TEST_F(ListeningClips, ATimerOnlyPauseLeavesThePictureAndAnUnknownWindowCountsAsPaused) {
  PlayWndInfo record = playertest::Window(kListenWnd, "sn-t", "dev-t", em_GroupTour);
  record.nTimerID = 2999;
  record.nKeepTime = 7;
  bed_.AddPlaying(record);
  native().ClearCalls();
  // A third argument of 1 limits the pause to the window's timer: GetPausePlay and the client see
  // the change, but the facade gets no call.
  EXPECT_EQ(module().SetPausePlay(WindowHandle(kListenWnd), true, 1), 0);
  EXPECT_EQ(module().GetPausePlay(WindowHandle(kListenWnd)), 1);
  module().SetPausePlay(WindowHandle(kListenWnd), false, 1);
  EXPECT_EQ(module().GetPausePlay(WindowHandle(kListenWnd)), 0);
  EXPECT_TRUE(native().Calls().empty()) << "the picture plays on";
  EXPECT_EQ(relay().Of(WM_HUB_PAUSE_STATE).size(), 2u);

  relay().Clear();
  EXPECT_EQ(module().SetPausePlay(WindowHandle(kListenWnd + 5), true, 0), 0);
  EXPECT_TRUE(relay().All().empty()) << "no record: nothing told";
  // An unknown window reads as paused even though the pause above was not recorded anywhere, so 1
  // does not prove that a record exists.
  EXPECT_EQ(module().GetPausePlay(WindowHandle(kListenWnd + 5)), 1);
}

}  // namespace
