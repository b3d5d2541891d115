// Timestamp rules of the hand-off into the buffer manager.
#include <gtest/gtest.h>

#include "JWNet/camera/media_timeline.h"

namespace qznet {
namespace {

TEST(QZNetStreamTimeline, LaterTrackIsRebasedOntoTheFirst) {
  MediaTimeline timeline;
  EXPECT_EQ(timeline.Align(MediaTimeline::kVideo, 1000), 1000u);
  EXPECT_EQ(timeline.Align(MediaTimeline::kAudio, 5000), 1000u);
  EXPECT_EQ(timeline.Align(MediaTimeline::kAudio, 5040), 1040u);
  EXPECT_EQ(timeline.Align(MediaTimeline::kVideo, 1040), 1040u);
}

TEST(QZNetStreamTimeline, SenderRestartResetsTheOffsets) {
  MediaTimeline timeline;
  timeline.Align(MediaTimeline::kVideo, 1000);
  timeline.Align(MediaTimeline::kAudio, 9000);  // audio offset 8000
  EXPECT_EQ(timeline.Align(MediaTimeline::kAudio, 9100), 1100u);
  timeline.Align(MediaTimeline::kVideo, 1100);
  timeline.Align(MediaTimeline::kAudio, 20000);
  // The audio sender starts again from 10: its offset is dropped and the
  // video offset is taken again at the next video frame.
  EXPECT_EQ(timeline.Align(MediaTimeline::kAudio, 10), 10u);
  EXPECT_EQ(timeline.Align(MediaTimeline::kVideo, 2000), 10u);
}

TEST(QZNetStreamTimeline, OutputOfATrackStrictlyIncreases) {
  MediaTimeline timeline;
  EXPECT_EQ(timeline.MakeMonotonic(MediaTimeline::kVideo, 100), 100u);
  EXPECT_EQ(timeline.MakeMonotonic(MediaTimeline::kVideo, 100), 101u);
  EXPECT_EQ(timeline.MakeMonotonic(MediaTimeline::kVideo, 90), 102u);
  EXPECT_EQ(timeline.MakeMonotonic(MediaTimeline::kVideo, 95), 107u);
  EXPECT_EQ(timeline.MakeMonotonic(MediaTimeline::kAudio, 50), 50u) << "tracks are independent";
}

}  // namespace
}  // namespace qznet
