/*
 * Feeds hand-stamped samples into a CMediaCache and checks which timestamps come back per track.
 * Samples enter through Add, which returns the cache's verdict, and leave through Taken, which
 * turns the cached frames into a list of times. A track can be taken once until resetTaken, so a
 * test that reads the same track twice calls that in between. Video key frames drive everything:
 * they open a group, restart it and decide how much audio stays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QZMediaSample.h"
#include "record/CMediaCache.h"
#include "record/CRecord.h"
#include "vexor/base/debug_output.h"

namespace {

// A frame turned away without an error; 0 means stored, and the error codes have the top bit set,
// so they are negative as int32_t.
constexpr int32_t kNotCached = 1;

class RecordCacheTest : public ::testing::Test {
 protected:
  // The sample points into payload_, which the next Add overwrites. The eight bytes repeat the low
  // byte of the timestamp, so 300 gives 44; the tests compare times, not these bytes.
  int32_t Add(int32_t track, uint32_t timestamp, bool key = false) {
    payload_.assign(8, static_cast<uint8_t>(timestamp));
    QZMediaSample sample{};
    sample.timestamp = timestamp;
    sample.flags = key ? SAMPLE_FLAG_KEY_FRAME : 0;
    sample.size = static_cast<uint32_t>(payload_.size());
    sample.data = payload_.data();
    return cache_.addSample(track, &sample);
  }
  // Uses up the track's one take. A refused take and an empty track both give an empty list.
  std::vector<uint32_t> Taken(int32_t track) {
    std::vector<CachedFrame> frames;
    std::vector<uint32_t> times;
    if (cache_.take(track, &frames) != 0) return {};
    for (const CachedFrame& frame : frames) times.push_back(frame.timestamp);
    return times;
  }

  CMediaCache cache_;
  std::vector<uint8_t> payload_;
};

TEST_F(RecordCacheTest, NothingIsCachedBeforeTheFirstKeyFrame) {
  EXPECT_EQ(cache_.addSample(RECORD_TRACK_VIDEO, nullptr), static_cast<int32_t>(0x80000004u));
  EXPECT_EQ(Add(RECORD_TRACK_VIDEO, 0), kNotCached);
  EXPECT_EQ(Add(RECORD_TRACK_AUDIO, 10), kNotCached);
  EXPECT_EQ(Add(RECORD_TRACK_AUDIO2, 10), kNotCached);
  // This key frame opens the group, so the audio at 50 is stored while the audio at 10 stays lost.
  EXPECT_EQ(Add(RECORD_TRACK_VIDEO, 40, true), 0);
  EXPECT_EQ(Add(RECORD_TRACK_AUDIO, 50), 0);
  EXPECT_EQ(Taken(RECORD_TRACK_VIDEO), (std::vector<uint32_t>{40}));
  EXPECT_EQ(Taken(RECORD_TRACK_AUDIO), (std::vector<uint32_t>{50}));
}

TEST_F(RecordCacheTest, AKeyFrameRestartsTheGroupAndTrimsTheAudioToIt) {
  Add(RECORD_TRACK_VIDEO, 0, true);
  Add(RECORD_TRACK_VIDEO, 40, true);  // at most two cached: joins the group
  for (uint32_t t = 80; t <= 160; t += 40) Add(RECORD_TRACK_VIDEO, t);
  for (uint32_t t = 0; t <= 300; t += 100) Add(RECORD_TRACK_AUDIO, t);
  EXPECT_EQ(Taken(RECORD_TRACK_VIDEO), (std::vector<uint32_t>{0, 40, 80, 120, 160}));
  cache_.resetTaken();
  // With five video frames cached, this key frame starts a new group at 200. Audio at 0 and 100
  // goes, 200 and 300 stay.
  Add(RECORD_TRACK_VIDEO, 200, true);
  Add(RECORD_TRACK_VIDEO, 240);
  EXPECT_EQ(Taken(RECORD_TRACK_VIDEO), (std::vector<uint32_t>{200, 240}));
  EXPECT_EQ(Taken(RECORD_TRACK_AUDIO), (std::vector<uint32_t>{200, 300}));
}

TEST_F(RecordCacheTest, SecondAudioIsTrimmedByTheLengthOfThePreviousGroup) {
  Add(RECORD_TRACK_VIDEO, 1000, true);
  for (uint32_t t = 1040; t <= 1160; t += 40) Add(RECORD_TRACK_VIDEO, t);
  // The attached player's clock: its own origin.
  for (uint32_t t = 0; t <= 700; t += 100) Add(RECORD_TRACK_AUDIO2, t);
  // The second audio cannot be compared with 1500, so the length 1500 - 1000 is counted from its
  // own first stamp: 0 to 500 go, 600 and 700 stay.
  Add(RECORD_TRACK_VIDEO, 1500, true);  // the previous group lasted 500 ms
  EXPECT_EQ(Taken(RECORD_TRACK_AUDIO2), (std::vector<uint32_t>{600, 700}));
}

TEST_F(RecordCacheTest, EachTrackIsTakenOncePerRecording) {
  Add(RECORD_TRACK_VIDEO, 0, true);
  std::vector<CachedFrame> frames;
  EXPECT_EQ(cache_.take(RECORD_TRACK_VIDEO, &frames), 0);
  EXPECT_EQ(cache_.take(RECORD_TRACK_VIDEO, &frames), static_cast<int32_t>(0x80000005u));
  cache_.resetTaken();
  EXPECT_EQ(cache_.take(RECORD_TRACK_VIDEO, &frames), 0);
  // The same vector is passed again and must hold one frame, not two.
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].key);
}

// A stream whose key frames are rare cannot grow the cache without end: the
// group is dropped, the log says so, and caching resumes at a key frame.
TEST_F(RecordCacheTest, AGroupOverItsBoundIsDroppedUntilTheNextKeyFrame) {
  std::vector<std::string> lines;
  vexbase::SetDebugSink([&](std::string_view line) { lines.emplace_back(line); });
  Add(RECORD_TRACK_VIDEO, 0, true);
  Add(RECORD_TRACK_AUDIO, 0);
  uint32_t t = 0;
  // The key frame was the first, so this loop fills the group exactly to kMaxVideoFrames and the
  // next frame is one too many.
  for (size_t n = 1; n < CMediaCache::kMaxVideoFrames; ++n) ASSERT_EQ(Add(RECORD_TRACK_VIDEO, t += 40), 0);
  EXPECT_EQ(Add(RECORD_TRACK_VIDEO, t += 40), kNotCached);
  EXPECT_EQ(Add(RECORD_TRACK_VIDEO, t += 40), kNotCached);
  EXPECT_EQ(Add(RECORD_TRACK_AUDIO, t), kNotCached);
  vexbase::SetDebugSink(nullptr);
  EXPECT_TRUE(cache_.isEmpty(RECORD_TRACK_VIDEO));
  EXPECT_TRUE(cache_.isEmpty(RECORD_TRACK_AUDIO));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("group is dropped"), std::string::npos) << lines.back();
  EXPECT_EQ(Add(RECORD_TRACK_VIDEO, t += 40, true), 0);
  EXPECT_EQ(Add(RECORD_TRACK_VIDEO, t += 40), 0);
  EXPECT_EQ(Taken(RECORD_TRACK_VIDEO).size(), 2u);
}

TEST_F(RecordCacheTest, AnAudioTrackKeepsItsNewestFramesWithinItsBound) {
  Add(RECORD_TRACK_VIDEO, 0, true);
  for (uint32_t n = 0; n < CMediaCache::kMaxAudioFrames + 5; ++n) ASSERT_EQ(Add(RECORD_TRACK_AUDIO, n), 0);
  const std::vector<uint32_t> times = Taken(RECORD_TRACK_AUDIO);
  ASSERT_EQ(times.size(), CMediaCache::kMaxAudioFrames);
  // Stamps run from 0 to kMaxAudioFrames + 4, so the five oldest, 0 to 4, are pushed out and no
  // Add is refused.
  EXPECT_EQ(times.front(), 5u);
  EXPECT_EQ(times.back(), CMediaCache::kMaxAudioFrames + 4);
}

}  // namespace
