// The video thread's pacing against the reference clock on the manual
// clock: a scripted source fills a real buffer manager with ffmpeg-made
// H.264 whose key frames are red and other frames blue, and the headless
// window tells which pictures were presented and when.
#include <gtest/gtest.h>

#include <vector>

#include "player_fixture.h"
#include "scripted_source.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/windows.h"

namespace playertest {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kFrameMs = 40;
constexpr int kGop = 25;

struct Presented {
  uint64_t clockMs;
  bool key;
};

class PlayerPacing : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string stream = dir_.File("marked.h264");
    ASSERT_TRUE(MakeMarkedKeyFrameStream(stream, 64, 48, 16.0, kGop));
    units_ = ReadAccessUnits(stream);
    ASSERT_EQ(units_.size(), 400u);
    ASSERT_TRUE(units_[0].key && units_[kGop].key && !units_[1].key);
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

  void Queue(size_t first, size_t count) {
    for (size_t i = first; i < first + count && i < units_.size(); ++i) {
      source_.AddVideo(units_[i], static_cast<uint32_t>(i * kFrameMs));
    }
  }
  void Play() {
    FillConfig(&config_, &source_, &log_, &user_);
    ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
    ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
    ASSERT_EQ(player_->run(), 0);
    // Both threads wait on the clock before it moves.
    ASSERT_TRUE(clock_->WaitForSleepers(2));
  }
  // Runs the player for `ms` of the manual clock in 10 ms steps, noting
  // each presented picture (red: a key frame) with the clock time it came.
  void RunFor(uint64_t ms) {
    clock_->StaysQuietFor(
        ms,
        [&] {
          const int count = vexwin32::headless::PresentCount(window_);
          if (count > presents_) {
            presents_ = count;
            shown_.push_back({clock_->MonotonicMs() - startMs_, NearColour(PixelAt(window_, 32, 24), kRed, 60)});
          }
          return false;
        },
        10);
  }
  size_t CountShown(bool key, uint64_t fromMs, uint64_t toMs) const {
    size_t count = 0;
    for (const Presented& picture : shown_) {
      count += picture.key == key && picture.clockMs >= fromMs && picture.clockMs < toMs ? 1 : 0;
    }
    return count;
  }

  vextest::ScopedManualClock clock_;
  uint64_t startMs_ = clock_->MonotonicMs();
  vextest::TempDir dir_;
  std::vector<AccessUnit> units_;
  CapturedAudio audio_;
  ScriptedSource source_;
  NoticeLog log_;
  int user_ = 33;
  HWND window_ = nullptr;
  MediaPlayerConfig config_{};
  IQZMediaPlayer* player_ = nullptr;
  int presents_ = 0;
  std::vector<Presented> shown_;
};

// 16 s arrive at once: live play catches up at 1.2 and, while more than
// 8 s are queued, skips to the next key frame each turn without presenting
// the frames between; below 8 s every frame is presented again.
TEST_F(PlayerPacing, LivePlaySkipsToKeyFramesWhileMoreThanEightSecondsAreQueued) {
  source_.AddVideoHeader();
  Queue(0, units_.size());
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

}  // namespace
}  // namespace playertest
