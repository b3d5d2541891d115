#include "AudioTimeline.h"

#include <gtest/gtest.h>

namespace VEX_Common_HLS {
namespace {

TEST(QZHlsSourceAudioTimeline, NextLocationContinuesOneMillisecondAfterTheLast) {
  AudioTimeline timeline;
  timeline.startLocation(0, 0);
  EXPECT_EQ(timeline.align(0), 0u);
  EXPECT_EQ(timeline.align(5000), 5000u);
  EXPECT_EQ(timeline.align(9976), 9976u);
  timeline.endLocation();
  timeline.startLocation(0, 0);
  EXPECT_EQ(timeline.align(0), 9977u);
  EXPECT_EQ(timeline.align(24), 10001u);
}

TEST(QZHlsSourceAudioTimeline, FirstLocationStartsAtItsSeekPosition) {
  AudioTimeline timeline;
  timeline.startLocation(3000, 0);
  EXPECT_TRUE(timeline.seekPending());
  timeline.seekDone();
  EXPECT_FALSE(timeline.seekPending());
  // After a backward seek the first packet may lie before the target.
  EXPECT_EQ(timeline.align(2950), 3000u);
  EXPECT_EQ(timeline.align(3050), 3100u);
  timeline.endLocation();
  EXPECT_EQ(timeline.base(), 3101u);
  // A later location's own seek does not move the continuing time line.
  timeline.startLocation(500, 0);
  timeline.seekDone();
  EXPECT_EQ(timeline.align(480), 3101u);
}

TEST(QZHlsSourceAudioTimeline, RawClockWrapAddsOneMillisecond) {
  AudioTimeline timeline;
  timeline.startLocation(0, 0);
  EXPECT_EQ(timeline.align(60000), 0u);
  EXPECT_EQ(timeline.align(60020), 20u);
  EXPECT_EQ(timeline.align(10), 21u);
  EXPECT_EQ(timeline.align(30), 41u);
}

TEST(QZHlsSourceAudioTimeline, PlayLimitEndsOnlyOnceExceeded) {
  AudioTimeline timeline;
  timeline.startLocation(0, 3000);
  timeline.align(0);
  EXPECT_FALSE(timeline.pastPlayLimit());
  timeline.align(3000);
  EXPECT_FALSE(timeline.pastPlayLimit());
  timeline.align(3020);
  EXPECT_TRUE(timeline.pastPlayLimit());
  timeline.setPlayLimit(0);
  EXPECT_FALSE(timeline.pastPlayLimit());
}

TEST(QZHlsSourceAudioTimeline, SeekInsideALocationRestartsItsTimeLine) {
  AudioTimeline timeline;
  timeline.startLocation(0, 0);
  timeline.align(0);
  timeline.align(4000);
  timeline.endLocation();
  timeline.seekTo(7000);
  EXPECT_EQ(timeline.base(), 0u);
  timeline.seekDone();
  EXPECT_EQ(timeline.align(6990), 7000u);
}

}  // namespace
}  // namespace VEX_Common_HLS
