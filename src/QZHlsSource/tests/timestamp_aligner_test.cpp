#include "TimestampAligner.h"

#include <gtest/gtest.h>

#include <vector>

namespace VEX_Common_HLS {
namespace {

constexpr int32_t A = 1;
constexpr int32_t V = 2;

struct Step {
  int32_t track;
  uint32_t raw;
  uint32_t expected;
};

void RunSteps(const std::vector<Step>& steps) {
  TimestampAligner aligner;
  uint32_t seq = 0;
  for (const Step& step : steps) {
    EXPECT_EQ(aligner.align(step.raw, step.track, ++seq), step.expected)
        << "step " << seq << " track " << step.track << " raw " << step.raw;
  }
}

TEST(QZHlsSourceAligner, FirstTrackKeepsItsRawTimeOneMillisecondUp) {
  RunSteps({{V, 20000, 20001}, {V, 20100, 20101}, {V, 20200, 20201}});
}

TEST(QZHlsSourceAligner, LaterTrackStartsOnTheOtherTracksLatestRawTime) {
  // Audio begins 300 ms after video: its first sample lands on video's
  // latest raw timestamp and keeps that offset.
  RunSteps({{V, 20000, 20001}, {V, 20100, 20101}, {A, 20400, 20100}, {A, 20464, 20164}, {V, 20200, 20201}});
}

TEST(QZHlsSourceAligner, VideoResetRestartsVideoAndRealignsAudio) {
  RunSteps({{V, 20000, 20001},
            {A, 20300, 20000},
            {V, 20900, 20901},
            {A, 21200, 20900},
            // The clock restarts at 0: video takes its raw time line...
            {V, 0, 0},
            {V, 100, 100},
            // ...and audio is put on video's latest raw timestamp.
            {A, 120, 100},
            {A, 184, 164},
            {V, 200, 200}});
}

TEST(QZHlsSourceAligner, AudioResetRestartsAudioAndRealignsVideo) {
  // Audio ran 300 ms behind; had it kept that offset through the reset its
  // timestamps would wrap below zero.
  RunSteps({{V, 20000, 20001},
            {A, 20300, 20000},
            {V, 20900, 20901},
            {A, 21200, 20900},
            {A, 10, 10},
            {V, 40, 10},
            {A, 74, 74},
            {V, 140, 110}});
}

TEST(QZHlsSourceAligner, SmallBackStepIsNotAReset) {
  // 4000 after 8000 is not a reset (4000 + 5000 is not below 8000).
  RunSteps({{V, 8000, 8001}, {V, 4000, 4001}, {V, 4100, 4101}});
}

TEST(QZHlsSourceAligner, ResetNeedsASmallTimestamp) {
  // A big jump back that does not land below 5000 keeps the offset.
  RunSteps({{V, 60000, 60001}, {V, 30000, 30001}});
}

}  // namespace
}  // namespace VEX_Common_HLS
