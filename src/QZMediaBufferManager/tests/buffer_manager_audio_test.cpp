// Audio track: ordering, repeats, pre-buffer and clock restarts.
#include <gtest/gtest.h>

#include <vector>

#include "manager_fixture.h"

namespace {

using namespace mediabuf_test;

using MediaBufferAudio = ManagerTest;

// The three samples have times 180, 20 and 100, so the sorted list spans 160 ms and passes the
// zero threshold. The track then stays started, which is why the lone sample 3 comes out at once
// although 9 went before it.
TEST_F(MediaBufferAudio, OrderedBySequenceWithoutAGapRule) {
  for (uint32_t seq : {9u, 1u, 5u}) Add(manager(), QZ_TRACK_AUDIO, MakeSample(seq, seq * 20));
  EXPECT_EQ((std::vector<uint32_t>{1, 5, 9}), TakeAll(manager(), QZ_TRACK_AUDIO));
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(3, 60));  // behind what was handed out: still passes
  EXPECT_EQ(std::vector<uint32_t>{3}, TakeAll(manager(), QZ_TRACK_AUDIO));
}

// The second sample 5 takes over the first one's map entry, so two samples are counted and the
// 64-byte one is handed out.
TEST_F(MediaBufferAudio, RepeatedNumberKeepsOnlyTheLaterSample) {
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(4, 0));
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(5, 20, 0, 16));
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(5, 20, 0, 64));
  int32_t count = 0;
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_AUDIO_TRACK_INFO, &count));
  EXPECT_EQ(2, count);
  QZMediaSample out{};
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_AUDIO, &out));
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_AUDIO, &out));
  EXPECT_EQ(5u, out.avSeq);
  EXPECT_EQ(64u, out.size);
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_AUDIO, &out));
}

// Spans are (samples - 1) * step: 49 samples at 20 ms give 960 ms, and the 50th starts the track
// by count alone. Eleven at 100 ms give exactly 1000, which is not past the threshold; twelve give
// 1100.
TEST_F(MediaBufferAudio, PreBufferThresholdTable) {
  struct Case {
    const char* what;
    int32_t maxCacheMs;
    uint32_t samples;
    uint32_t stepMs;
    uint32_t frontFlags;
    bool starts;
  };
  const Case cases[] = {
      {"lone sample", 0, 1, 20, 0, false},
      {"two samples past a zero threshold", 0, 2, 20, 0, true},
      {"49 samples inside 10 s", 10000, 49, 20, 0, false},
      {"50 samples inside 10 s", 10000, 50, 20, 0, true},
      {"span exactly at the threshold", 1000, 11, 100, 0, false},
      {"span past the threshold", 1000, 12, 100, 0, true},
      {"a header passes at once", 10000, 1, 20, SAMPLE_FLAG_MEDIA_HEADER, true},
      {"an end mark passes at once", 10000, 1, 20, SAMPLE_FLAG_END_OF_STREAM, true},
  };
  for (const Case& c : cases) {
    // Each case needs its own manager, because a track that has started no longer pre-buffers.
    VEX_Common_HLS::QZMediaBufferManager fresh;
    SetMaxCache(fresh, c.maxCacheMs);
    for (uint32_t i = 0; i < c.samples; ++i) {
      Add(fresh, QZ_TRACK_AUDIO, MakeSample(i + 1, i * c.stepMs, i == 0 ? c.frontFlags : 0));
    }
    QZMediaSample out{};
    EXPECT_EQ(c.starts ? VMM_OK : VMM_NOTHING_READY, fresh.getFrame(QZ_TRACK_AUDIO, &out)) << c.what;
  }
}

// The first batch ends at 59000 + 29 * 40 = 60160. A front of 1000 then counts as a restart, so
// the started flag is cleared and the 500 ms threshold applies again.
TEST_F(MediaBufferAudio, ClockRestartStartsPreBufferingOver) {
  SetMaxCache(manager(), 500);
  for (uint32_t i = 0; i < 30; ++i) Add(manager(), QZ_TRACK_AUDIO, MakeSample(i + 1, 59000 + i * 40));
  ASSERT_EQ(30u, TakeAll(manager(), QZ_TRACK_AUDIO).size());
  for (uint32_t i = 0; i < 10; ++i) Add(manager(), QZ_TRACK_AUDIO, MakeSample(31 + i, 1000 + i * 40));
  QZMediaSample out{};
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_AUDIO, &out));  // span 360 of 500
  // Four more samples stretch the span to 13 * 40 = 520. The ten from before are still in the
  // ready list, so all 14 come out.
  for (uint32_t i = 10; i < 14; ++i) Add(manager(), QZ_TRACK_AUDIO, MakeSample(31 + i, 1000 + i * 40));
  EXPECT_EQ(14u, TakeAll(manager(), QZ_TRACK_AUDIO).size());  // span 520
}

// Track 7 doesn't exist, yet flushTrack answers VMM_OK and empties audio, since whatever isn't
// video selects that track.
TEST_F(MediaBufferAudio, FlushOfAnyTrackButVideoFlushesAudio) {
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(1, 0));
  Add(manager(), QZ_TRACK_AUDIO, MakeSample(2, 20));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 0, SAMPLE_FLAG_KEY_FRAME));
  ASSERT_EQ(VMM_OK, manager().flushTrack(7));
  int32_t audio = -1;
  int32_t video = -1;
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_AUDIO_TRACK_INFO, &audio));
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_TRACK_INFO, &video));
  EXPECT_EQ(0, audio);
  EXPECT_EQ(1, video);
}

}  // namespace
