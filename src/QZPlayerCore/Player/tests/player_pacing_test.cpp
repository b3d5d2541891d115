// The player's pacing on the manual clock: a scripted source fills a real
// buffer manager with ffmpeg-made H.264 whose key frames are red and other
// frames blue, and with G.711 sound that bursts at the start of every
// second. The headless window tells which pictures were presented and when,
// the player's playing time how far the video has come, and the null sink's
// capture when each second was heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "player_fixture.h"
#include "scripted_source.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/windows.h"
#include "videorender/IVideoRender.h"

namespace playertest {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kFrameMs = 40;
constexpr int kGop = 25;
constexpr double kStreamSeconds = 16.0;
constexpr int32_t kPlayLive = 1;
constexpr int32_t kPlayBack = 2;
constexpr uint64_t kStepMs = 10;
// The player's threads that sleep on the clock: the video and the audio thread.
constexpr int kPlayerThreads = 2;
// 80 ms of 8 kHz mono mu-law per audio sample; the sink plays 16-bit PCM.
constexpr uint32_t kAudioBlockMs = 80;
constexpr size_t kAudioBlockBytes = 640;
constexpr uint64_t kSinkBytesPerMs = 16;
// The audio renderer's play buffer is two halves of 125 ms each.
constexpr uint64_t kSinkPeriodMs = 125;
// The sound written stays this close to the clock plus the output latency.
constexpr uint32_t kSyncWindowMs = 200;

// The live delay control's bound: the 800 ms floor of the player's cache
// target plus one frame.
constexpr uint64_t kLiveLagBoundMs = 800 + kFrameMs;

struct Presented {
  uint64_t clockMs;
  bool key;
  // The player's presented timestamp (VMP_PID_PRESENTED_TIMESTAMP) when the
  // window counted the present; false when it gave none.
  bool stamped;
  uint32_t timestamp;
};

struct Progress {
  uint64_t clockMs;
  uint32_t renderedMs;
  uint32_t newestVideoMs;
};

// A burst of the sound heard while the video stood at `renderedMs`: the
// second of media it belongs to, and how far the video was from it.
struct HeardBurst {
  uint32_t second;
  int32_t offsetMs;
};

class PlayerPacing : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string stream = dir_.File("marked.h264");
    ASSERT_TRUE(MakeMarkedKeyFrameStream(stream, 64, 48, kStreamSeconds, kGop));
    units_ = ReadAccessUnits(stream);
    ASSERT_EQ(units_.size(), 400u);
    ASSERT_TRUE(units_[0].key && units_[kGop].key && !units_[1].key);
    const std::string tone = dir_.File("marked.ulaw");
    ASSERT_TRUE(MakeSecondMarkedTone(tone, kStreamSeconds));
    blocks_ = ReadBlocks(tone, kAudioBlockBytes);
    ASSERT_EQ(blocks_.size(), 200u);
    log_.expectedUser = &user_;
    window_ = MakeVideoWindow(64, 48);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // A stopped thread sleeping on the manual clock wakes only when it moves.
    clock_->ReleaseSleepers();
    destroyMediaPlayerInstance(&player_);
    DestroyWindow(window_);
    destroyMediaPlayerResource();
  }

  uint64_t Now() { return clock_->MonotonicMs() - startMs_; }

  // Media that reaches the source `atMs` after the test began.
  void ArriveVideo(size_t index, uint64_t atMs) {
    arrivals_.emplace(atMs, [this, index] {
      const auto timestamp = timelineStartMs_ + static_cast<uint32_t>(index * kFrameMs);
      source_.AddVideo(units_[index], timestamp);
      newestVideo_ = timestamp;
    });
  }
  void ArriveAudio(size_t block, uint64_t atMs) {
    arrivals_.emplace(atMs, [this, block] {
      source_.AddAudio(blocks_[block], timelineStartMs_ + static_cast<uint32_t>(block * kAudioBlockMs));
    });
  }
  void Deliver() {
    while (!arrivals_.empty() && arrivals_.begin()->first <= Now()) {
      arrivals_.begin()->second();
      arrivals_.erase(arrivals_.begin());
    }
  }

  // `watermark`: the overlay's image, none when empty.
  void Play(int32_t mode = kPlayLive, const std::string& watermark = "") {
    Deliver();
    FillConfig(&config_, &source_, &log_, &user_);
    ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
    if (!watermark.empty()) {
      ASSERT_EQ(player_->setParam(VMP_PID_WATERMARK_IMAGE, const_cast<char*>(watermark.c_str())), 0);
    }
    ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
    ASSERT_EQ(player_->setParam(VMP_PID_PLAY_MODE, &mode), 0);
    ASSERT_EQ(player_->run(), 0);
    // Both threads wait on the clock before it moves.
    ASSERT_TRUE(clock_->WaitForSleepers(kPlayerThreads));
  }
  // Runs the player for `ms` of the manual clock in 10 ms steps, delivering
  // the media due and noting each presented picture (red: a key frame) and
  // the playing time.
  void RunFor(uint64_t ms) {
    clock_->StaysQuietFor(
        ms,
        [&] {
          KeepSinkFed();
          NotePresented();
          progress_.push_back({Now(), RenderedMs(), newestVideo_});
          Deliver();
          AwaitThePlayersThreadsAsleep();
          return false;
        },
        kStepMs);
  }
  // A step of the clock waits only for the threads that slept when it was
  // taken: a thread busy in real time then (the first picture builds the
  // decoder, the overlay and a recording's encoder; a recording's encoder
  // may hold the video thread back) would have the clock run away from it.
  // The next step is taken once both of the player's threads sleep again.
  void AwaitThePlayersThreadsAsleep() {
    ASSERT_TRUE(vextest::WaitUntil([&] { return clock_->FutureSleepers() >= kPlayerThreads; }, 60000))
        << "the player's threads sleep on the clock";
  }

  // 16 s arrive at once and a recording runs over 5 s of the catch-up.
  void ExpectTheRecordingKeepsEveryPictureWhileSkipping(const std::string& watermark) {
    source_.AddVideoHeader();
    for (size_t i = 0; i < units_.size(); ++i) ArriveVideo(i, 0);
    ASSERT_NO_FATAL_FAILURE(Play(kPlayLive, watermark));
    const std::string file = dir_.File("record.mp4");
    ASSERT_EQ(player_->setParam(VMP_PID_RECORD_FILE, const_cast<char*>(file.c_str())), 0);
    RunFor(5000);
    int32_t off = 0;
    ASSERT_EQ(player_->setParam(VMP_PID_RECORD, &off), 0);
    EXPECT_EQ(CountShown(false, 100, 5000), 0u) << "the display skipped to key frames";
    const std::vector<double> times = ProbeVideoPacketTimes(file);
    // About 5 s at 1.2 from 16 s queued: at least five groups of pictures.
    ASSERT_GE(times.size(), static_cast<size_t>(5 * kGop)) << file;
    for (size_t i = 1; i < times.size(); ++i) {
      ASSERT_NEAR((times[i] - times[i - 1]) * 1000, kFrameMs, 1) << "frame " << i << " of " << times.size();
    }
  }

  uint32_t RenderedMs() {
    int32_t rendered = 0;
    player_->getParam(VMP_PID_PLAYING_TIME, &rendered);
    return static_cast<uint32_t>(rendered);
  }
  void NotePresented() {
    const int count = vexwin32::headless::PresentCount(window_);
    if (count <= presents_) return;
    presents_ = count;
    int32_t timestamp = 0;
    const bool stamped = player_->getParam(VMP_PID_PRESENTED_TIMESTAMP, &timestamp) == 0;
    shown_.push_back(
        {Now(), NearColour(PixelAt(window_, 32, 24), kRed, 60), stamped, static_cast<uint32_t>(timestamp)});
  }
  // The sink's feeder runs in real time beside the manual clock: before the
  // clock moves on it has to have refilled every half the sink reached, or
  // the capture would replay stale sound.
  void KeepSinkFed() {
    uint64_t startedAt = 0;
    if (!audio_.LastStartMs(&startedAt)) return;
    sinkStartMs_ = startedAt - startMs_;
    const auto periods = static_cast<uint32_t>((Now() - sinkStartMs_) / kSinkPeriodMs + 1);
    ASSERT_TRUE(vextest::WaitUntil([&] { return audio_.Writes() >= periods; }));
  }

  size_t CountShown(bool key, uint64_t fromMs, uint64_t toMs) const {
    size_t count = 0;
    for (const Presented& picture : shown_) {
      count += picture.key == key && picture.clockMs >= fromMs && picture.clockMs < toMs ? 1 : 0;
    }
    return count;
  }
  const Progress& ProgressAt(uint64_t clockMs) const {
    auto after = std::upper_bound(progress_.begin(), progress_.end(), clockMs,
                                  [](uint64_t ms, const Progress& p) { return ms < p.clockMs; });
    return after == progress_.begin() ? *after : *(after - 1);
  }
  // Media milliseconds the video advanced per clock millisecond.
  double RateBetween(uint64_t fromMs, uint64_t toMs) const {
    return (static_cast<double>(ProgressAt(toMs).renderedMs) - ProgressAt(fromMs).renderedMs) /
           static_cast<double>(toMs - fromMs);
  }
  // The longest stretch of clock before `untilMs` over which no picture
  // came.
  uint64_t LongestStillMs(uint64_t untilMs) const {
    uint64_t longest = 0;
    uint64_t since = 0;
    for (size_t i = 1; i < progress_.size() && progress_[i].clockMs < untilMs; ++i) {
      if (progress_[i].renderedMs != progress_[i - 1].renderedMs) since = progress_[i].clockMs;
      longest = std::max(longest, progress_[i].clockMs - since);
    }
    return longest;
  }
  uint32_t DelayAt(uint64_t clockMs) const {
    const Progress& at = ProgressAt(clockMs);
    return at.newestVideoMs - at.renderedMs;
  }

  // The video's playing time at each burst the sink played, in the order
  // heard.
  std::vector<uint32_t> RenderedAtBursts() {
    constexpr int kLoud = 1000;
    constexpr int kQuiet = 64;
    constexpr size_t kQuietSamplesBefore = 320;  // 40 ms
    const std::vector<uint8_t> bytes = audio_.Consumed();
    std::vector<uint32_t> rendered;
    size_t quiet = kQuietSamplesBefore;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const int level = PcmLevel(bytes, i);
      if (level > kLoud && quiet >= kQuietSamplesBefore) {
        rendered.push_back(ProgressAt(sinkStartMs_ + i / kSinkBytesPerMs).renderedMs);
      }
      quiet = level < kQuiet ? quiet + 1 : 0;
    }
    return rendered;
  }

  vextest::ScopedManualClock clock_;
  uint64_t startMs_ = clock_->MonotonicMs();
  vextest::TempDir dir_;
  std::vector<AccessUnit> units_;
  std::vector<std::vector<uint8_t>> blocks_;
  CapturedAudio audio_;
  ScriptedSource source_;
  NoticeLog log_;
  int user_ = 33;
  HWND window_ = nullptr;
  MediaPlayerConfig config_{};
  IQZMediaPlayer* player_ = nullptr;
  std::multimap<uint64_t, std::function<void()>> arrivals_;
  uint32_t newestVideo_ = 0;
  // Where the media's time line starts: a camera's need not start at 0.
  uint32_t timelineStartMs_ = 0;
  int presents_ = 0;
  std::vector<Presented> shown_;
  std::vector<Progress> progress_;
  uint64_t sinkStartMs_ = 0;
};

// 16 s arrive at once: live play catches up at 1.2 and, while more than
// 8 s are queued, skips to the next key frame each turn without presenting
// the frames between; below 8 s every frame is presented again.
TEST_F(PlayerPacing, LivePlaySkipsToKeyFramesWhileMoreThanEightSecondsAreQueued) {
  source_.AddVideoHeader();
  for (size_t i = 0; i < units_.size(); ++i) ArriveVideo(i, 0);
  Play();
  RunFor(8000);
  ASSERT_GE(shown_.size(), 3u);
  EXPECT_TRUE(shown_.front().key);
  // From 16 s queued down to 8 s at 1.2 takes about 6.7 s of clock: only
  // key frames, one per 1/1.2 s; afterwards every frame at 1.2.
  EXPECT_EQ(CountShown(false, 100, 6600), 0u);
  EXPECT_GE(CountShown(true, 100, 6600), 7u);
  EXPECT_GE(CountShown(false, 6800, 8000), 20u);
}

// A recording made while live play skips to key frames to catch up keeps
// every picture the source sent: the display shows only key frames, the
// file holds each frame from its first key frame on, 40 ms apart.
TEST_F(PlayerPacing, ARecordingKeepsEveryPictureLivePlaySkipsToCatchUp) {
  ExpectTheRecordingKeepsEveryPictureWhileSkipping("");
}

// With a watermark the file is encoded from the pictures, so the skipped
// ones are decoded for it.
TEST_F(PlayerPacing, AWatermarkedRecordingKeepsEveryPictureLivePlaySkipsToCatchUp) {
  const std::string image = dir_.File("watermark.png");
  ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red@0.5:s=192x108,format=rgba -frames:v 1", image));
  ExpectTheRecordingKeepsEveryPictureWhileSkipping(image);
}

// A watermarked recording asked for as the camera opens, before the
// stream's header (its codec type only) reached the player: the player had
// no decoder when the recording began, and the recording still keeps every
// picture that follows, 40 ms apart.
TEST_F(PlayerPacing, AWatermarkedRecordingStartedBeforeTheStreamsHeaderKeepsThePicturesThatFollow) {
  constexpr uint64_t kHeaderAtMs = 200;
  const std::string image = dir_.File("watermark.png");
  ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red@0.5:s=192x108,format=rgba -frames:v 1", image));
  arrivals_.emplace(kHeaderAtMs, [this] { source_.AddVideoHeader(); });
  for (size_t i = 0; i < static_cast<size_t>(4 * kGop); ++i) ArriveVideo(i, kHeaderAtMs + i * kFrameMs);
  ASSERT_NO_FATAL_FAILURE(Play(kPlayLive, image));
  const std::string file = dir_.File("record.mp4");
  ASSERT_EQ(player_->setParam(VMP_PID_RECORD_FILE, const_cast<char*>(file.c_str())), 0);
  RunFor(3500);
  int32_t off = 0;
  ASSERT_EQ(player_->setParam(VMP_PID_RECORD, &off), 0);
  ASSERT_GE(shown_.size(), static_cast<size_t>(2 * kGop)) << "the live pictures were shown";
  const std::vector<double> times = ProbeVideoPacketTimes(file);
  ASSERT_GE(times.size(), static_cast<size_t>(2 * kGop)) << file;
  for (size_t i = 1; i < times.size(); ++i) {
    ASSERT_NEAR((times[i] - times[i - 1]) * 1000, kFrameMs, 1) << "frame " << i << " of " << times.size();
  }
}

// A playback dragged to a new time while a second of the old one is still
// queued (and a picture of it waits for its time): after the seek nothing
// of the old time is shown, and the first picture is the new time's key
// picture, which arrives after the seek.
TEST_F(PlayerPacing, APlaybackSeekShowsNothingMoreOfTheOldTime) {
  source_.AddVideoHeader();
  for (size_t i = 0; i < static_cast<size_t>(kGop); ++i) ArriveVideo(i, 0);
  Play(kPlayBack);
  RunFor(200);
  ASSERT_GE(shown_.size(), 3u) << "the old time plays";
  const size_t before = shown_.size();
  const uint64_t seekAt = Now();
  int32_t position = 600;
  ASSERT_EQ(player_->seekTo(&position), 0);
  int32_t queued = -1;
  ASSERT_EQ(source_.getTrackInfo(QZ_TRACK_VIDEO, &queued), 0);
  EXPECT_EQ(queued, 0) << "the old time's queue goes with the seek";
  constexpr uint64_t kNewTimeAfterMs = 300;
  for (size_t i = kGop; i < static_cast<size_t>(2 * kGop); ++i) ArriveVideo(i, seekAt + kNewTimeAfterMs);
  RunFor(2000);
  ASSERT_GT(shown_.size(), before) << "the new time plays";
  EXPECT_GE(shown_[before].clockMs, seekAt + kNewTimeAfterMs) << "a picture of the old time after the seek";
  EXPECT_TRUE(shown_[before].key) << "the new time starts at its key picture";
  EXPECT_GE(CountShown(false, seekAt, Now()), 20u) << "and goes on";
}

// A watermarked player among six rendering windows shows every second
// picture: the next one shown is due two frames on, and the video thread
// waits for it in one sleep, not in pieces that each wake it for nothing.
TEST_F(PlayerPacing, APlayerShowingEverySecondPictureWaitsForEachInOneSleep) {
  const std::string image = dir_.File("watermark.png");
  ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red@0.5:s=192x108,format=rgba -frames:v 1", image));
  std::vector<HWND> windows;
  std::vector<VEX_Common_Player::IVideoRender*> others;
  for (int i = 0; i < 5; ++i) {
    windows.push_back(MakeVideoWindow(64, 48));
    others.push_back(nullptr);
    ASSERT_TRUE(VEX_Common_Player::CreateVideoRenderOfType(VEX_Common_Player::kRenderTypeD3D, &others.back()));
    others.back()->SetWindow(windows.back(), 0);
  }
  source_.AddVideoHeader();
  for (size_t i = 0; i < static_cast<size_t>(2 * kGop); ++i) ArriveVideo(i, 0);
  ASSERT_NO_FATAL_FAILURE(Play(kPlayBack, image));
  RunFor(1600);
  const size_t shown = shown_.size();
  const std::vector<uint32_t> sleeps = clock_->SleepsAsked();
  for (VEX_Common_Player::IVideoRender*& other : others) VEX_Common_Player::DestroyVideoRender(&other);
  for (HWND window : windows) DestroyWindow(window);
  // About 1.6 s of pictures two frames apart: one every 80 ms.
  ASSERT_GE(shown, 15u);
  const auto longerThanAFrame = static_cast<size_t>(
      std::count_if(sleeps.begin(), sleeps.end(), [](uint32_t ms) { return ms > kFrameMs && ms <= 2 * kFrameMs; }));
  EXPECT_GE(longerThanAFrame + 2, shown) << "waits longer than a frame for " << shown << " pictures shown";
}

// Sound and picture arrive live, each at its media time, on a time line
// that starts at 1 s as a camera's may: the player's presented timestamp
// names the picture the window shows (a key frame is red), and each
// picture is presented within the live delay control's bound of its
// arrival, the sound output's latency included.
TEST_F(PlayerPacing, ALivePictureIsPresentedWithinTheDelayControlsBoundOfItsArrival) {
  timelineStartMs_ = 1000;
  source_.AddVideoHeader();
  source_.AddG711Header(8000, 1);
  for (size_t i = 0; i < units_.size(); ++i) ArriveVideo(i, i * kFrameMs);
  for (size_t k = 0; k < blocks_.size(); ++k) ArriveAudio(k, k * kAudioBlockMs);
  int32_t before = 0;
  Play();
  EXPECT_NE(player_->getParam(VMP_PID_PRESENTED_TIMESTAMP, &before), 0) << "nothing presented yet";
  RunFor(6000);
  ASSERT_GE(shown_.size(), 140u) << log_.Describe();
  uint32_t previous = 0;
  for (const Presented& picture : shown_) {
    ASSERT_TRUE(picture.stamped) << "present at " << picture.clockMs;
    ASSERT_GE(picture.timestamp, timelineStartMs_);
    const uint32_t mediaMs = picture.timestamp - timelineStartMs_;
    ASSERT_EQ(mediaMs % kFrameMs, 0u) << "a timestamp of the stream";
    EXPECT_EQ(picture.key, mediaMs / kFrameMs % kGop == 0) << "picture of " << mediaMs << " ms";
    EXPECT_GT(picture.timestamp, previous) << "each present a newer picture";
    previous = picture.timestamp;
    // The picture arrived at its media time after the test began.
    const int64_t lagMs = static_cast<int64_t>(picture.clockMs) - mediaMs;
    EXPECT_LE(lagMs, static_cast<int64_t>(kLiveLagBoundMs)) << "picture of " << mediaMs << " ms";
  }
}

struct CatchUpCase {
  const char* name;
  uint32_t backlogMs;
  bool catchesUp;
};

void PrintTo(const CatchUpCase& param, std::ostream* out) { *out << param.name; }

class PlayerCatchUp : public PlayerPacing, public ::testing::WithParamInterface<CatchUpCase> {};

// The source's second frame comes 640 ms after its first, 600 ms later than
// its media time: the delay estimate is 600 ms, which live play takes
// 1.8-fold (1080). Then a backlog arrives at once and live frames follow,
// 25 a second. Play speeds up to 1.2 when 0.8 x the queued time exceeds
// 1080 + 500 (more than 1975 ms queued), and returns to 1.0 once less than
// max(500, 1080) + 100 = 1180 ms are queued.
TEST_P(PlayerCatchUp, PlaysAtOnePointTwoUntilTheQueueFallsBelowTheLowMark) {
  constexpr uint64_t kLateMs = 640;
  constexpr uint32_t kLowMarkMs = 1180;
  const CatchUpCase& param = GetParam();
  source_.AddVideoHeader();
  ArriveVideo(0, 0);
  Deliver();
  clock_->AdvanceMs(kLateMs);
  const size_t backlog = param.backlogMs / kFrameMs;
  for (size_t i = 1; i < units_.size(); ++i) ArriveVideo(i, kLateMs + (i > backlog ? (i - backlog) * kFrameMs : 0));
  Play();
  RunFor(7500);
  const uint64_t first = kLateMs + 100;
  const uint64_t last = Now();
  if (param.catchesUp) {
    EXPECT_NEAR(RateBetween(first, first + 2000), 1.2, 0.05);
    EXPECT_NEAR(RateBetween(last - 1500, last), 1.0, 0.05);
    // The delay seen here may exceed the player's by a frame the source
    // had not yet handed out and by the time the shown frame trails the
    // clock, which restarts from the shown frame when the speed changes.
    EXPECT_GE(DelayAt(last), kLowMarkMs - kFrameMs);
    EXPECT_LE(DelayAt(last), kLowMarkMs + 3 * kFrameMs);
  } else {
    EXPECT_NEAR(RateBetween(first, last), 1.0, 0.05);
    EXPECT_GE(DelayAt(last), param.backlogMs - kFrameMs);
  }
}

INSTANTIATE_TEST_SUITE_P(Backlogs, PlayerCatchUp,
                         ::testing::Values(CatchUpCase{"BelowTheThreshold", 1700, false},
                                           CatchUpCase{"BeyondTheThreshold", 2200, true}),
                         [](const ::testing::TestParamInfo<CatchUpCase>& info) { return std::string(info.param.name); });

struct SyncCase {
  const char* name;
  // Audio from `firstAudioMs` on comes `audioLeadMs` before its media time
  // (negative: after it), but none before `audioJoinsMs` after the test
  // began; video always comes 400 ms before its time.
  uint32_t firstAudioMs;
  int32_t audioLeadMs;
  uint32_t audioJoinsMs;
  // Audio of [missingFrom, missingTo) never comes; audio of [heldFrom,
  // heldTo) comes only with the audio of heldTo.
  uint32_t missingFrom, missingTo;
  uint32_t heldFrom, heldTo;
  // The seconds whose burst is heard, in order.
  std::vector<uint32_t> heardSeconds;
  // The picture holds still at least this long once in the first second,
  // while the clock falls back to the sound.
  uint64_t pictureWaitsMs;
};

void PrintTo(const SyncCase& param, std::ostream* out) { *out << param.name; }

class PlayerSync : public PlayerPacing, public ::testing::WithParamInterface<SyncCase> {};

// When media of `timestamp` reaches the source: `lead` before it, not
// before `earliestMs`.
uint64_t ArrivalMs(uint32_t timestamp, int64_t lead, int64_t earliestMs) {
  return static_cast<uint64_t>(std::max<int64_t>(earliestMs, static_cast<int64_t>(timestamp) - lead));
}

// Sound and picture from a live source; each burst is checked against the
// video's playing time when the sink played it, which is the time of the
// last frame shown, up to a frame behind the clock.
// - AudioFromTheStartJustBehind: the sound comes just after its time from
//   0 on, so its second sample is already behind the clock, by less than
//   the output latency: the clock falls back to 0 and the picture waits
//   (below 0 the clock would wrap around to 49 days ahead).
// - AudioJoinsLate: the sound starts 480 ms in, just after its time; the
//   clock falls back to it once (the picture waits), then the sound plays
//   as it comes.
// - AudioJoinsLateJustAhead: the sound starts 480 ms in, 20 ms before its
//   time, after the picture has run on its own: what is heard is the
//   output latency behind the picture, so the clock falls back to it once
//   (the picture waits), where the picture would otherwise stay that far
//   ahead of the sound.
// - AudioAheadSkipsHalfASecond: the sound comes 1.5 s ahead and its time
//   line skips 2000-2480: silence goes in before the sound after the skip,
//   which would otherwise be heard 480 ms early.
// - AudioStallsThenComesAtOnce: after joining late, the sound comes 700 ms
//   ahead, but 2200-3600 comes only with 3600: what is already late then is
//   dropped, where it would otherwise be heard some 800 ms late.
TEST_P(PlayerSync, SoundStaysWithinTheSyncWindowOfThePicture) {
  constexpr int64_t kVideoLeadMs = 400;
  const SyncCase& param = GetParam();
  source_.AddVideoHeader();
  source_.AddG711Header(8000, 1);
  for (size_t i = 0; i < units_.size(); ++i) ArriveVideo(i, ArrivalMs(static_cast<uint32_t>(i * kFrameMs), kVideoLeadMs, 0));
  for (size_t k = param.firstAudioMs / kAudioBlockMs; k < blocks_.size(); ++k) {
    const auto timestamp = static_cast<uint32_t>(k * kAudioBlockMs);
    if (timestamp >= param.missingFrom && timestamp < param.missingTo) continue;
    const uint32_t comes = timestamp >= param.heldFrom && timestamp < param.heldTo ? param.heldTo : timestamp;
    ArriveAudio(k, ArrivalMs(comes, param.audioLeadMs, param.audioJoinsMs));
  }
  Play();
  RunFor(6500);
  const std::vector<uint32_t> rendered = RenderedAtBursts();
  ASSERT_EQ(rendered.size(), param.heardSeconds.size());
  for (size_t n = 0; n < rendered.size(); ++n) {
    EXPECT_NEAR(static_cast<double>(rendered[n]), param.heardSeconds[n] * 1000.0, kSyncWindowMs + kFrameMs)
        << "burst of second " << param.heardSeconds[n];
  }
  EXPECT_GE(LongestStillMs(1000), param.pictureWaitsMs);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PlayerSync,
    ::testing::Values(SyncCase{"AudioFromTheStartJustBehind", 0, -20, 0, 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6}, 150},
                      SyncCase{"AudioJoinsLate", 480, -20, 0, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}, 0},
                      SyncCase{"AudioJoinsLateJustAhead", 480, 20, 0, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}, 200},
                      SyncCase{"AudioAheadSkipsHalfASecond", 0, 1500, 0, 2000, 2480, 0, 0, {0, 1, 3, 4, 5, 6}, 0},
                      SyncCase{"AudioStallsThenComesAtOnce", 480, 700, 500, 0, 0, 2200, 3600, {1, 2, 3, 4, 5, 6}, 0}),
    [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playertest
