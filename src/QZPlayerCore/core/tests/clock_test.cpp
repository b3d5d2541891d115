/*
 * Checks how a media clock turns rendered frames and passing time into a playing time, with the
 * tick moved by hand so that the expected values are exact. A frame followed by a query sets an
 * anchor, and later queries add the elapsed time, scaled by the speed, to it. A large drift, a
 * jump back, a speed change or a restart moves the anchor to the latest frame. The results
 * therefore depend on the order in which a test renders, queries and advances.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "playercore/CMediaRefClock.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

class RefClockTest : public ::testing::Test {
 protected:
  explicit RefClockTest(uint64_t startMs = 1'000'000) : manual_(startMs) {}

  void Advance(uint64_t ms) { manual_->AdvanceMs(ms); }
  // One rendered frame followed by the query that sees it first.
  uint32_t RenderAndQuery(uint32_t timestamp) {
    clock_.UpdateByVideoRender(timestamp);
    return clock_.GetPlayingTime();
  }

  // Declared before the clock, so manual time is in force when the clock is built and until it is
  // destroyed.
  vextest::ScopedManualClock manual_;
  CMediaRefClock clock_;
};

TEST_F(RefClockTest, FreshClockIsZeroAndResetToTimeHoldsUntilTheFirstFrame) {
  EXPECT_EQ(clock_.GetPlayingTime(), 0u);
  // With no frame there is no anchor to count from, so the 500 ms below add nothing to 4242.
  clock_.ResetToTime(4242);
  Advance(500);
  EXPECT_EQ(clock_.GetPlayingTime(), 4242u);
  EXPECT_FALSE(clock_.HasVideoRender());
}

struct SpeedCase {
  float speed;
  uint32_t after100Ms;
};

class RefClockSpeedTest : public RefClockTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RefClockSpeedTest, PlayingTimeFollowsTheAnchorTimesTheSpeed) {
  clock_.SetPlaySpeed(GetParam().speed);
  EXPECT_EQ(RenderAndQuery(1000), 1000u);  // the anchor
  Advance(100);
  EXPECT_EQ(clock_.GetPlayingTime(), 1000u + GetParam().after100Ms);
  // A frame on the clock's line keeps the anchor.
  EXPECT_EQ(RenderAndQuery(1000 + GetParam().after100Ms), 1000u + GetParam().after100Ms);
  Advance(100);
  // Both steps count from the anchor at 1000: at speed 2 this is 1000 + 2 * 200 = 1400.
  EXPECT_EQ(clock_.GetPlayingTime(), 1000u + 2 * GetParam().after100Ms);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RefClockSpeedTest,
                         ::testing::Values(SpeedCase{1.0f, 100}, SpeedCase{2.0f, 200}, SpeedCase{0.5f, 50},
                                           SpeedCase{4.0f, 400}));

struct DriftCase {
  const char* name;
  uint32_t secondFrame;    // timestamp of the frame rendered after 500 ms
  uint32_t playingTime;    // the query right after that frame
  uint32_t tenMsLater;     // and 10 ms after
};

class RefClockDriftTest : public RefClockTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(RefClockDriftTest, DriftBeyondTheAdjustTimeReanchorsOnTheLatestFrame) {
  RenderAndQuery(1000);
  Advance(500);
  // The clock's own line reads 1000 + 500 = 1500 here. Frames at 1040 and 2200 are 460 and 700
  // off, past the limit of 200, while 1650 is only 150 off.
  EXPECT_EQ(RenderAndQuery(GetParam().secondFrame), GetParam().playingTime);
  Advance(10);
  EXPECT_EQ(clock_.GetPlayingTime(), GetParam().tenMsLater);
}

INSTANTIATE_TEST_SUITE_P(
    Drifts, RefClockDriftTest,
    ::testing::Values(
        // 40 ms of media in 500 ms: lags by more than 200, re-anchors on 1040.
        DriftCase{"slow", 1040, 1040, 1050},
        // 1200 ms of media in 500 ms: runs ahead, re-anchors on 2200.
        DriftCase{"fast", 2200, 2200, 2210},
        // 650 ms of media in 500 ms: within 200, the anchor stays.
        DriftCase{"within", 1650, 1500, 1510}),
    [](const ::testing::TestParamInfo<DriftCase>& info) { return std::string(info.param.name); });

TEST_F(RefClockTest, AdjustOffIgnoresSpeedAndDrift) {
  ASSERT_EQ(clock_.SetVideoAdjustTime(CMediaRefClock::kAdjustOff), 0);
  clock_.SetPlaySpeed(2.0f);
  RenderAndQuery(1000);
  Advance(500);
  clock_.UpdateByVideoRender(1040);
  // Speed 2 would have given 2000 and a re-anchor 1040; with adjusting off just the 500 ms are
  // added to the first frame.
  EXPECT_EQ(clock_.GetPlayingTime(), 1500u);
}

TEST_F(RefClockTest, AdjustTimeBelongsToTheVideoReferredClockOnly) {
  clock_.SetType(CMediaRefClock::kTypeAudioPlayer);
  // The result 1 means refused, where 0 meant accepted. Had the 1000 been taken, the query at the
  // end would read 1340 and not 1040.
  EXPECT_EQ(clock_.SetVideoAdjustTime(1000), 1);
  // Still 200: a 300 ms lag re-anchors.
  RenderAndQuery(1000);
  Advance(340);
  EXPECT_EQ(RenderAndQuery(1040), 1040u);
}

TEST_F(RefClockTest, TimestampRollbackKeepsRenderedTimeAndReanchors) {
  RenderAndQuery(90000);
  Advance(40);
  RenderAndQuery(90040);
  EXPECT_EQ(clock_.GetRenderedTime(), 40u);
  Advance(40);
  EXPECT_EQ(RenderAndQuery(1000), 1000u);
  // The jump from 90040 to 1000 adds nothing and takes nothing away, so the 40 ms rendered before
  // it stand.
  EXPECT_EQ(clock_.GetRenderedTime(), 40u);
  Advance(40);
  EXPECT_EQ(clock_.GetPlayingTime(), 1040u);
}

TEST_F(RefClockTest, StepBackOutsideTheRollbackWindowLowersRenderedTime) {
  clock_.UpdateByVideoRender(90000);
  clock_.UpdateByVideoRender(80000);
  // This step of 10000 does count, unlike the rollback of 89040 above, and the unsigned total
  // wraps below zero.
  EXPECT_EQ(clock_.GetRenderedTime(), static_cast<uint32_t>(-10000));
}

TEST_F(RefClockTest, UnchangedSpeedKeepsTheAnchorAndAChangeDropsIt) {
  RenderAndQuery(1000);
  Advance(50);
  EXPECT_FALSE(clock_.SetPlaySpeed(1.0f));
  EXPECT_EQ(clock_.GetPlayingTime(), 1050u);
  EXPECT_TRUE(clock_.SetPlaySpeed(2.0f));
  // The change drops the anchor and the next query takes a new one on the last frame, so the time
  // steps back from 1050 to 1000. From there 50 ms at speed 2 add 100.
  EXPECT_EQ(clock_.GetPlayingTime(), 1000u);
  Advance(50);
  EXPECT_EQ(clock_.GetPlayingTime(), 1100u);
}

TEST_F(RefClockTest, PauseFreezesStopZeroesStartResumes) {
  RenderAndQuery(1000);
  Advance(100);
  EXPECT_EQ(clock_.GetPlayingTime(), 1100u);
  clock_.Pause();
  Advance(100);
  EXPECT_EQ(clock_.GetPlayingTime(), 1100u);
  clock_.Stop();
  EXPECT_EQ(clock_.GetPlayingTime(), 0u);
  clock_.Start();
  EXPECT_EQ(clock_.GetPlayingTime(), 1000u);  // re-anchored on the last frame
}

TEST_F(RefClockTest, HoldModeFreezesThePlayingTime) {
  clock_.SetHoldMode(1);
  RenderAndQuery(1000);
  Advance(100);
  EXPECT_EQ(clock_.GetPlayingTime(), 1100u);
  // The mode alone does not stop the clock, as the 1100 above shows; the hold itself does.
  clock_.SetHold(1);
  Advance(100);
  EXPECT_EQ(clock_.GetPlayingTime(), 1100u);
}

TEST_F(RefClockTest, AudioReferredClockReportsZero) {
  clock_.SetType(CMediaRefClock::kTypeReferAudio);
  RenderAndQuery(1000);
  Advance(100);
  // The rendered frame and the 100 ms would give 1100 for a clock of the default type.
  EXPECT_EQ(clock_.GetPlayingTime(), 0u);
}

TEST_F(RefClockTest, AudioTimesRunOnFromTheirLastUpdate) {
  EXPECT_EQ(clock_.GetAudioRenderTime(), 0u);
  EXPECT_EQ(clock_.GetAudioPlayerTime(), 0u);
  clock_.UpdateByAudioRender(0);  // a first chunk at media time 0 still counts
  clock_.UpdateByAudioPlayer(7000);
  Advance(30);
  EXPECT_EQ(clock_.GetAudioRenderTime(), 30u);
  EXPECT_EQ(clock_.GetAudioPlayerTime(), 7030u);
  EXPECT_TRUE(clock_.HasAudioUpdate());
}

TEST_F(RefClockTest, FirstAudioAfterExactlyOneFrameReanchors) {
  RenderAndQuery(1000);
  Advance(300);
  clock_.UpdateByAudioPlayer(1000);
  // The old anchor would read 1300 here; the first audio moves it to the frame at 1000.
  EXPECT_EQ(clock_.GetPlayingTime(), 1000u);
}

TEST_F(RefClockTest, SignedTimeCountsFromTheSeekOrTheLastSign) {
  clock_.SignTime(50);
  EXPECT_EQ(clock_.GetSignedTime(), 0u);  // no seek yet
  clock_.Reset();
  clock_.SetSeekTime(100);
  clock_.SignTime(60);  // below the seek: ignored
  // Rendered time is in milliseconds and the sign in seconds: 1000 to 4000 is 3000 ms, so 100 + 3
  // = 103.
  for (uint32_t t = 1000; t <= 4000; t += 1000) clock_.UpdateByVideoRender(t);
  EXPECT_EQ(clock_.GetSignedTime(), 103u);
  clock_.SignTime(200);
  // The new sign counts from the frame at 4000, the last one before it, so 7000 gives 200 + 3.
  for (uint32_t t = 5000; t <= 7000; t += 1000) clock_.UpdateByVideoRender(t);
  EXPECT_EQ(clock_.GetSignedTime(), 203u);
  clock_.Reset();
  EXPECT_EQ(clock_.GetSignedTime(), 0u);
  EXPECT_EQ(clock_.GetRenderedTime(), 0u);
}

// Starts just below a multiple of 2^32, so the low 32 bits of the time reach 0 after 60 ms while
// the full value keeps growing.
class RefClockWrapTest : public RefClockTest {
 protected:
  // 60 ms before the 32-bit tick wraps to 0.
  RefClockWrapTest() : RefClockTest((uint64_t{1} << 32) * 3 - 60) {}
};

TEST_F(RefClockWrapTest, PlayingTimeRunsOnAcrossTheTickWrap) {
  EXPECT_EQ(RenderAndQuery(1000), 1000u);
  Advance(60);  // the tick reads exactly 0
  EXPECT_EQ(RenderAndQuery(1060), 1060u);
  Advance(40);
  // The anchor's tick is 2^32 - 60 and the present one 40; their unsigned 32-bit difference is
  // still 100.
  EXPECT_EQ(clock_.GetPlayingTime(), 1100u);
  clock_.UpdateByVideoRender(1100);
  Advance(40);
  EXPECT_EQ(clock_.GetPlayingTime(), 1140u);
}

// Zero is a valid tick for an anchor. If it were taken for no anchor, these queries would start
// again from the frame and read 1000.
TEST_F(RefClockWrapTest, AnchorTakenAtTickZeroHolds) {
  Advance(60);
  EXPECT_EQ(RenderAndQuery(1000), 1000u);
  Advance(40);
  EXPECT_EQ(clock_.GetPlayingTime(), 1040u);
  Advance(40);
  EXPECT_EQ(clock_.GetPlayingTime(), 1080u);
}

}  // namespace
