/*
 * Checks the replay side of the buffer: seeking, duration and elapsed time, the answers at the end
 * or on an empty replay, and appending to a replay that has been read. The fixture records 20
 * seconds and starts both replays, so each test begins with empty records and both read positions
 * at the start. Reads move those positions, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "replay_samples.h"

namespace {

// Video every second from 0 to 20000 ms with key frames at 0, 4000 and
// 12000; audio every 500 ms from 0 to 20000.
class ReplayPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 20 seconds stay within the minute, so nothing is evicted: 21 pictures and, below, 41
    // audio frames.
    for (uint32_t t = 0; t <= 20000; t += 1000) AddSample(&buffer_, QZ_TRACK_VIDEO, t, t == 0 || t == 4000 || t == 12000);
    for (uint32_t t = 0; t <= 20000; t += 500) AddSample(&buffer_, QZ_TRACK_AUDIO, t);
    buffer_.startVideoReplay();
    buffer_.startAudioReplay();
  }

  uint32_t NextTimestamp(int32_t track) {
    QZMediaSample out{};
    EXPECT_EQ(buffer_.getFrame(track, &out), 0);
    return out.timestamp;
  }

  CMediaOneMinPlay buffer_;
};

// All rows share one buffer, so each seek starts from where the row before left off. 5000000
// seconds wraps to 705032704 ms in 32 bits, which is still beyond 20000.
TEST_F(ReplayPlayTest, SeekLandsOnAKeyFrameAndTakesTheAudioWithIt) {
  const struct {
    uint32_t seconds;
    uint32_t video;
    uint32_t audio;
  } rows[] = {
      {0, 0, 0}, {3, 0, 0}, {4, 4000, 4000}, {5, 4000, 4000}, {11, 4000, 4000}, {13, 12000, 12000},
      {20, 12000, 12000},
      // Beyond the end: the last key frame, never a P frame.
      {25, 12000, 12000}, {5000000, 12000, 12000},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(buffer_.seekReplay(row.seconds), 0);
    EXPECT_EQ(NextTimestamp(QZ_TRACK_VIDEO), row.video) << row.seconds << " s";
    EXPECT_EQ(NextTimestamp(QZ_TRACK_AUDIO), row.audio) << row.seconds << " s";
  }
}

TEST_F(ReplayPlayTest, DurationAndElapsedInWholeSeconds) {
  uint32_t seconds = 99;
  EXPECT_EQ(buffer_.getReplayDuration(&seconds), 0);
  EXPECT_EQ(seconds, 20u);
  // Elapsed time is set by handing out a picture, and none has been yet.
  EXPECT_EQ(buffer_.getReplayElapsed(&seconds), 0);
  EXPECT_EQ(seconds, 0u);
  // Lands on 12000, so the second read gives 13000 and thus 13 seconds.
  buffer_.seekReplay(13);
  NextTimestamp(QZ_TRACK_VIDEO);
  NextTimestamp(QZ_TRACK_VIDEO);
  EXPECT_EQ(buffer_.getReplayElapsed(&seconds), 0);
  EXPECT_EQ(seconds, 13u);
  EXPECT_EQ(Drain(&buffer_, QZ_TRACK_VIDEO).back().timestamp, 20000u);
  buffer_.getReplayElapsed(&seconds);
  EXPECT_EQ(seconds, 20u);

  buffer_.clearVideoReplay();
  EXPECT_EQ(buffer_.getReplayDuration(&seconds), 0);
  EXPECT_EQ(seconds, 0u);
  EXPECT_EQ(buffer_.getReplayDuration(nullptr), VMM_E_INVALID_ARG);
}

TEST_F(ReplayPlayTest, AnswersAtTheEndOnAnEmptyReplayAndForOtherTracks) {
  EXPECT_EQ(Drain(&buffer_, QZ_TRACK_VIDEO).size(), 21u);
  QZMediaSample out{};
  EXPECT_EQ(buffer_.getFrame(QZ_TRACK_VIDEO, &out), kReplayNoMore);
  EXPECT_EQ(kReplayNoMore, static_cast<int32_t>(0x80000008u));
  EXPECT_EQ(buffer_.getFrame(QZ_TRACK_UNQUEUED, &out), VMM_E_INVALID_ARG);
  EXPECT_EQ(buffer_.getFrame(QZ_TRACK_AUDIO, nullptr), VMM_E_INVALID_ARG);
  buffer_.clearVideoReplay();
  // Clearing put the index back to 0, so the empty list itself is reported; the seek below sets it
  // to -1, which reads as no more.
  EXPECT_EQ(buffer_.getFrame(QZ_TRACK_VIDEO, &out), VMM_E_FAIL);
  // A seek into an empty replay leaves nothing to hand out.
  buffer_.seekReplay(0);
  EXPECT_EQ(buffer_.getFrame(QZ_TRACK_VIDEO, &out), kReplayNoMore);
}

TEST_F(ReplayPlayTest, RecordingGoesOnDuringAReplayAndAStartAppendsIt) {
  // The start in the fixture emptied the record, so 21000, not a key frame, is dropped and
  // recording resumes at 22000.
  AddVideo(&buffer_, {{21000, false}, {22000, true}, {23000, false}});
  EXPECT_EQ(Drain(&buffer_, QZ_TRACK_VIDEO).size(), 21u);
  // The drained replay stands at index 21, just where the two new pictures are appended.
  buffer_.startVideoReplay();
  EXPECT_EQ(Drain(&buffer_, QZ_TRACK_VIDEO), (std::vector<ReplayFrame>{{22000, true}, {23000, false}}));
}

TEST(ReplayAudioOnlyTest, AudioReplaysWithoutVideoAndASeekLeavesItsPosition) {
  CMediaOneMinPlay buffer;
  for (uint32_t t = 0; t <= 3000; t += 1000) AddSample(&buffer, QZ_TRACK_AUDIO, t);
  buffer.startVideoReplay();
  buffer.startAudioReplay();
  QZMediaSample out{};
  ASSERT_EQ(buffer.getFrame(QZ_TRACK_AUDIO, &out), 0);
  // With no video to search, the seek returns before it touches the audio, whose next frame is
  // still 1000.
  EXPECT_EQ(buffer.seekReplay(2), 0);
  EXPECT_EQ(buffer.getFrame(QZ_TRACK_VIDEO, &out), kReplayNoMore);
  EXPECT_EQ(Drain(&buffer, QZ_TRACK_AUDIO), (std::vector<ReplayFrame>{{1000, false}, {2000, false}, {3000, false}}));
  uint32_t seconds = 99;
  buffer.getReplayDuration(&seconds);
  EXPECT_EQ(seconds, 0u);
}

}  // namespace
