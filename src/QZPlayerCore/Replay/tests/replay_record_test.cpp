/*
 * Checks the recording side of the buffer: what leaves when the minute is exceeded, what a copy
 * keeps, the process's byte count, and what a reset drops. A record cannot be read directly, so
 * the tests start a replay, which moves the record into it, and drain that. Eviction looks at the
 * frames stored before the new one, so a span over the minute shows its effect one frame later.
 */
#include <gtest/gtest.h>

#include <vector>

#include "replay_samples.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/win32/picture_counts.h"

namespace {

TEST(ReplayRecordTest, VideoRecordTheMinuteFromAKeyFrameInWholeGroups) {
  const struct {
    const char* name;
    std::vector<ReplayFrame> added;
    std::vector<ReplayFrame> recorded;
  } rows[] = {
      {"leading P frames are dropped", {{0, false}, {40, false}, {80, true}, {120, false}}, {{80, true}, {120, false}}},
      {"a span of 60000 stays",
       {{0, true}, {30000, true}, {60000, false}, {60001, false}},
       {{0, true}, {30000, true}, {60000, false}, {60001, false}}},
      {"a span of 60001 sends the first group out",
       {{0, true}, {10000, false}, {30000, true}, {60000, false}, {60001, false}, {60040, false}},
       {{30000, true}, {60000, false}, {60001, false}, {60040, false}}},
      // A group longer than the minute leaves whole; the record then waits
      // for the next key frame instead of starting on a P frame.
      {"a group longer than the minute",
       {{0, true}, {30000, false}, {60001, false}, {60040, false}, {60080, false}, {60120, true}, {60160, false}},
       {{60120, true}, {60160, false}}},
  };
  // In the 60001 row, adding 60001 finds a stored span of 60000 and evicts nothing. Adding 60040
  // finds 60001, so 0 and 10000 leave and 30000 becomes the front.
  for (const auto& row : rows) {
    CMediaOneMinPlay buffer;
    AddVideo(&buffer, row.added);
    EXPECT_EQ(Recorded(&buffer, QZ_TRACK_VIDEO), row.recorded) << row.name;
  }
}

// The process's count of replay bytes follows what the buffers hold: up with
// each copy, down with each group that leaves the minute and each replay
// cleared, and back where it was when the buffer goes.
TEST(ReplayRecordTest, TheProcessCountsTheBytesTheBuffersHold) {
  // The count is shared by the whole process, so the test compares differences from this start.
  const int64_t before = VexReplayBytes();
  {
    CMediaOneMinPlay buffer;
    AddVideo(&buffer, {{0, true}, {40, false}, {80, false}});
    AddSample(&buffer, QZ_TRACK_AUDIO, 0);
    const int64_t four = VexReplayBytes() - before;
    EXPECT_GT(four, 0);
    EXPECT_EQ(four % 4, 0) << "four copies of one byte each";
    // Adding 60041 finds a span of 80 and evicts nothing; adding 60081 finds 60041, and the three
    // old pictures leave. Two pictures and one audio frame remain, three quarters of the four.
    AddVideo(&buffer, {{60041, true}, {60081, false}});  // the first group leaves
    EXPECT_EQ(VexReplayBytes() - before, four / 4 * 3);
    buffer.startVideoReplay();
    EXPECT_EQ(VexReplayBytes() - before, four / 4 * 3) << "moved to the replay, still held";
    buffer.clearVideoReplay();
    // The audio copy is what is left.
    EXPECT_EQ(VexReplayBytes() - before, four / 4);
  }
  EXPECT_EQ(VexReplayBytes(), before);
}

// In the first row, adding 60010 finds a span of exactly 60000, so 0 stays. In the second, adding
// 60002 finds 60001 and 0 leaves alone.
TEST(ReplayRecordTest, AudioRecordTheMinuteByMediaTime) {
  const struct {
    std::vector<uint32_t> added;
    std::vector<ReplayFrame> recorded;
  } rows[] = {
      {{0, 60000, 60010}, {{0, false}, {60000, false}, {60010, false}}},
      {{0, 60000, 60001, 60002}, {{60000, false}, {60001, false}, {60002, false}}},
  };
  for (const auto& row : rows) {
    CMediaOneMinPlay buffer;
    for (uint32_t timestamp : row.added) AddSample(&buffer, QZ_TRACK_AUDIO, timestamp);
    EXPECT_EQ(Recorded(&buffer, QZ_TRACK_AUDIO), row.recorded);
  }
}

TEST(ReplayRecordTest, AudioStampedAllZeroLeavesByArrivalTime) {
  vextest::ScopedManualClock clock;
  CMediaOneMinPlay buffer;
  // 100 s of 20 ms frames, every one stamped 0.
  for (int i = 0; i < 5000; ++i) {
    // Added before the clock moves, so frame i arrives at 20 * i ms. The last comes at 99980, when
    // the newest stored is 99960; frames from 39960 on stay, (99960 - 39960) / 20 + 1 = 3001 of
    // them.
    AddSample(&buffer, QZ_TRACK_AUDIO, 0);
    clock->AdvanceMs(20);
  }
  // The minute before the last arrival (3001 frames), and the last one.
  EXPECT_EQ(Recorded(&buffer, QZ_TRACK_AUDIO).size(), 3002u);
}

TEST(ReplayRecordTest, KeepsItsOwnCopyOfTimestampFlagsAndPayloadOnly) {
  CMediaOneMinPlay buffer;
  QZMediaSample* sample = createMediaSample(3);
  sample->timestamp = 500;
  sample->absTime = 1700000000;
  sample->avSeq = 9;
  sample->flags = SAMPLE_FLAG_KEY_FRAME;
  sample->data[0] = 'a';
  sample->data[1] = 'b';
  sample->data[2] = 'c';
  EXPECT_EQ(buffer.addFrame(QZ_TRACK_VIDEO, sample), 0);
  // Another track and a null sample are both answered with 0 but store nothing, as the last read
  // of this test confirms.
  EXPECT_EQ(buffer.addFrame(QZ_TRACK_UNQUEUED, sample), 0);
  EXPECT_EQ(buffer.addFrame(QZ_TRACK_VIDEO, nullptr), 0);
  // Let go before the replay is read, so the payload checked below has to come from the buffer's
  // own copy.
  releaseMediaSample(sample);

  buffer.startVideoReplay();
  QZMediaSample out{};
  ASSERT_EQ(buffer.getFrame(QZ_TRACK_VIDEO, &out), 0);
  EXPECT_EQ(out.timestamp, 500u);
  EXPECT_EQ(out.flags, SAMPLE_FLAG_KEY_FRAME);
  EXPECT_EQ(out.absTime, 0u);
  EXPECT_EQ(out.avSeq, 0u);
  EXPECT_EQ(out.trackInfo, nullptr);
  ASSERT_EQ(out.size, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data), 3), "abc");
  EXPECT_EQ(buffer.getFrame(QZ_TRACK_VIDEO, &out), kReplayNoMore);
}

TEST(ReplayRecordTest, ResetDropsTheRecordsAndKeepsTheReplay) {
  CMediaOneMinPlay buffer;
  AddVideo(&buffer, {{0, true}, {40, false}});
  AddSample(&buffer, QZ_TRACK_AUDIO, 0);
  buffer.startVideoReplay();
  // This picture goes to the new record, not to the replay already started, so the reset drops it.
  AddVideo(&buffer, {{80, true}});
  EXPECT_EQ(buffer.reset(), 0);
  EXPECT_EQ(buffer.reserved(), 0);
  buffer.startAudioReplay();
  EXPECT_TRUE(Drain(&buffer, QZ_TRACK_AUDIO).empty());
  // The record is empty, so this appends nothing and the replay still begins at its first picture.
  buffer.startVideoReplay();
  EXPECT_EQ(Drain(&buffer, QZ_TRACK_VIDEO), (std::vector<ReplayFrame>{{0, true}, {40, false}}));
}

}  // namespace
