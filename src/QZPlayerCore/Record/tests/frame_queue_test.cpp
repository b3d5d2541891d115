#include <gtest/gtest.h>

#include "FrameQueue.h"

namespace {

RecordFrame Frame(uint32_t timestamp, bool key, size_t bytes = 4) {
  RecordFrame frame;
  frame.key = key ? 1 : 0;
  frame.payload.assign(bytes, 0);
  frame.timestamp = timestamp;
  return frame;
}

// A recorder whose writer stalls holds a bounded amount; a video queue
// that overflowed starts again only at a key frame, so what it writes
// later still decodes.
TEST(RecordFrameQueue, AFullVideoQueueTakesNothingUntilTheNextKeyFrame) {
  FrameQueue queue(3, 1000, true);
  EXPECT_TRUE(queue.Push(Frame(0, true)));
  EXPECT_TRUE(queue.Push(Frame(40, false)));
  EXPECT_TRUE(queue.Push(Frame(80, false)));
  EXPECT_FALSE(queue.Push(Frame(120, false)));
  queue.PopFront();
  EXPECT_FALSE(queue.Push(Frame(160, false))) << "room again, but no key frame yet";
  EXPECT_TRUE(queue.Push(Frame(200, true)));
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.queuedEver(), 4u);
}

TEST(RecordFrameQueue, BytesAreBoundedToo) {
  FrameQueue queue(100, 10, false);
  EXPECT_TRUE(queue.Push(Frame(0, false, 6)));
  EXPECT_FALSE(queue.Push(Frame(20, false, 6)));
  queue.PopFront();
  EXPECT_TRUE(queue.Push(Frame(40, false, 6))) << "an audio queue takes the next frame once there is room";
}

}  // namespace
