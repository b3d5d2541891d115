// Video track: the gap walk, re-ordering, pre-buffer and clock restarts.
#include <gtest/gtest.h>

#include <vector>

#include "manager_fixture.h"

namespace {

using namespace mediabuf_test;

constexpr uint32_t kKey = SAMPLE_FLAG_KEY_FRAME;

struct Offer {
  uint32_t avSeq;
  uint32_t flags;
};

// One round: samples added, then everything the taker gets.
struct Round {
  // Samples go in by arrival order, which need not be avSeq order; `taken` is the complete
  // hand-out, so an empty list means the manager must give nothing at all.
  std::vector<Offer> added;
  std::vector<uint32_t> taken;
};

// Rounds of one case share the manager's state, so a loss or a hand-out in one round affects what
// later rounds get.
struct WalkCase {
  const char* what;
  std::vector<Round> rounds;
};

class MediaBufferVideo : public ManagerTest {
 protected:
  // Adds a whole round before taking anything, so samples within a round can be re-ordered, while
  // those of a later round meet a walk that has already moved on.
  void Run(const WalkCase& c) {
    for (size_t r = 0; r < c.rounds.size(); ++r) {
      for (const Offer& offer : c.rounds[r].added) {
        // Timestamps follow avSeq at 40 ms a step. The highest number in the table is 12, or 480
        // ms, so the clock-restart rule, which needs a drop of more than 5000 ms, never
        // interferes.
        Add(manager(), QZ_TRACK_VIDEO, MakeSample(offer.avSeq, offer.avSeq * 40, offer.flags));
      }
      EXPECT_EQ(c.rounds[r].taken, TakeAll(manager(), QZ_TRACK_VIDEO)) << c.what << ", round " << r;
    }
  }
};

TEST_F(MediaBufferVideo, GapWalkAndReorderTable) {
  // Each row is a description, then rounds of {added, taken}. In the stale-sample row 8 and 9 go
  // out, then 7 arrives behind the walk and 10 is withheld with it although it directly follows 9;
  // 11 is withheld too, and only key frame 12 resumes.
  const WalkCase cases[] = {
      {"lost frames wait for the next key frame", {{{{1, kKey}, {2, 0}, {4, 0}, {5, 0}, {6, kKey}}, {1, 2, 6}}}},
      {"re-ordered by sequence", {{{{3, 0}, {2, 0}, {1, kKey}}, {1, 2, 3}}}},
      {"the first sample must be a key frame", {{{{2, 0}, {3, 0}}, {}}, {{{4, kKey}, {5, 0}}, {4, 5}}}},
      {"a header numbered 0 starts the track",
       {{{{0, SAMPLE_FLAG_MEDIA_HEADER}, {1, 0}, {2, 0}}, {0, 1, 2}}}},
      {"a later header numbered 0 is stale", {{{{1, kKey}, {2, 0}}, {1, 2}}, {{{0, SAMPLE_FLAG_MEDIA_HEADER}}, {}}}},
      {"the loss carries over to later walks",
       {{{{1, kKey}, {2, 0}}, {1, 2}}, {{{4, 0}}, {}}, {{{5, 0}}, {}}, {{{6, kKey}, {7, 0}}, {6, 7}}}},
      {"a stale sample also costs the in-order one after it",
       {{{{8, kKey}, {9, 0}}, {8, 9}}, {{{7, 0}, {10, 0}}, {}}, {{{11, 0}}, {}}, {{{12, kKey}}, {12}}}},
      {"a key frame after a gap resumes at once", {{{{5, kKey}, {6, 0}, {8, kKey}, {9, 0}}, {5, 6, 8, 9}}}},
      {"a repeated number keeps only the later sample", {{{{1, kKey}, {2, 0}, {2, 0}, {3, 0}}, {1, 2, 3}}}},
  };
  for (const WalkCase& c : cases) {
    // Sequence numbers begin again in each case, so the walk must forget the previous one.
    // Pre-buffering is not started over by this.
    manager().reset();
    Run(c);
  }
}

// Both samples numbered 2 carry the same payload bytes, so only the size, 48 against 16, shows
// which one survived.
TEST_F(MediaBufferVideo, RepeatedNumberHandsOutTheLaterSample) {
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 0, kKey));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 40, 0, 16));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 40, 0, 48));
  QZMediaSample out{};
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &out));
  ASSERT_EQ(VMM_OK, manager().getFrame(QZ_TRACK_VIDEO, &out));
  EXPECT_EQ(2u, out.avSeq);
  EXPECT_EQ(48u, out.size);
  EXPECT_TRUE(PayloadIs(out, 2));
}

// One sample spans 0 ms, which does not exceed even a zero threshold; the second makes the span 40
// ms and releases both.
TEST_F(MediaBufferVideo, LoneFirstSampleWaitsForALaterOne) {
  QZMediaSample out{};
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 1000, kKey));
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_VIDEO, &out));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 1040, 0));
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), TakeAll(manager(), QZ_TRACK_VIDEO));
}

// The span from first to last timestamp must be strictly above the threshold. With 40000 ms, 7 to
// 40006 spans 39999 and waits although the last timestamp itself is past 40000; 7 to 40008 spans
// 40001 and starts.
TEST_F(MediaBufferVideo, PreBufferThresholdTable) {
  struct Case {
    int32_t maxCacheMs;
    std::vector<uint32_t> timestamps;
    bool starts;
  };
  const Case cases[] = {
      {0, {0}, false},         {0, {0, 1}, true},           {1000, {0, 500, 1000}, false},
      {1000, {0, 1001}, true}, {40000, {7, 40006}, false}, {40000, {7, 40008}, true},
  };
  for (const Case& c : cases) {
    // A new manager for each case is needed because a started track stays started through reset().
    VEX_Common_HLS::QZMediaBufferManager fresh;
    SetMaxCache(fresh, c.maxCacheMs);
    for (uint32_t seq = 1; seq <= c.timestamps.size(); ++seq) {
      Add(fresh, QZ_TRACK_VIDEO, MakeSample(seq, c.timestamps[seq - 1], seq == 1 ? kKey : 0));
    }
    QZMediaSample out{};
    EXPECT_EQ(c.starts ? VMM_OK : VMM_NOTHING_READY, fresh.getFrame(QZ_TRACK_VIDEO, &out))
        << c.maxCacheMs << " ms, last " << c.timestamps.back();
  }
}

// Hidden samples do not count towards the threshold but are still handed out in sequence. Sample 5
// raises the counted span to 1600 - 500 = 1100, above 1000, and the take then begins with hidden
// samples 1 and 2.
TEST_F(MediaBufferVideo, NoRenderVideoIsLeftOutOfTheBufferedSpan) {
  SetMaxCache(manager(), 1000);
  const uint32_t hidden = SAMPLE_FLAG_NO_RENDER;
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 0, kKey | hidden));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 500, hidden));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(3, 1000, 0));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(4, 1400, 0));
  QZMediaSample out{};
  EXPECT_EQ(VMM_NOTHING_READY, manager().getFrame(QZ_TRACK_VIDEO, &out));  // 1400 - 500 hidden = 900
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(5, 1600, 0));
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5}), TakeAll(manager(), QZ_TRACK_VIDEO));
}

// A restart needs both conditions: the front timestamp is below 5000, and front + 5000 is below
// the last one handed out. Sequence numbers run on from 2 to 3, so the gap walk has no part in the
// result.
TEST_F(MediaBufferVideo, ClockRestartTable) {
  struct Case {
    uint32_t lastHandedOut;
    uint32_t nextFront;
    bool restarts;
  };
  const Case cases[] = {
      {60000, 1000, true},  // far behind the last hand-out, near the start
      {8000, 4000, false},  // 4000 + 5000 is not below 8000
      {9001, 4000, true},   // 4000 + 5000 is below 9001
      {60000, 5000, false}, // not below 5000
      {60000, 4999, true},
  };
  for (const Case& c : cases) {
    VEX_Common_HLS::QZMediaBufferManager fresh;
    SetMaxCache(fresh, 2000);
    // The first pair spans 2001 ms, just over the 2000 ms threshold, so the track is started
    // before the clock jumps.
    Add(fresh, QZ_TRACK_VIDEO, MakeSample(1, c.lastHandedOut - 2001, kKey));
    Add(fresh, QZ_TRACK_VIDEO, MakeSample(2, c.lastHandedOut, 0));
    ASSERT_EQ((std::vector<uint32_t>{1, 2}), TakeAll(fresh, QZ_TRACK_VIDEO));
    Add(fresh, QZ_TRACK_VIDEO, MakeSample(3, c.nextFront, kKey));
    // This pair spans only 40 ms: a track that is still started hands it out, while one that has
    // gone back to pre-buffering holds it. That difference is how the restart is detected.
    Add(fresh, QZ_TRACK_VIDEO, MakeSample(4, c.nextFront + 40, 0));
    QZMediaSample out{};
    EXPECT_EQ(c.restarts ? VMM_NOTHING_READY : VMM_OK, fresh.getFrame(QZ_TRACK_VIDEO, &out))
        << c.lastHandedOut << " then " << c.nextFront;
    if (c.restarts) {
      // Pre-buffering starts over: the span must pass the threshold again.
      Add(fresh, QZ_TRACK_VIDEO, MakeSample(5, c.nextFront + 2001, 0));
      EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), TakeAll(fresh, QZ_TRACK_VIDEO));
    }
  }
}

TEST_F(MediaBufferVideo, ResetStartsTheWalkOverButKeepsPreBufferState) {
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(10, 400, kKey));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(11, 440, 0));
  ASSERT_EQ((std::vector<uint32_t>{10, 11}), TakeAll(manager(), QZ_TRACK_VIDEO));
  // Left queued on purpose, so that the count of 0 below shows reset() dropping it.
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(12, 480, 0));
  ASSERT_EQ(VMM_OK, manager().reset());
  int32_t count = -1;
  ASSERT_EQ(VMM_OK, manager().query(VMM_PID_VIDEO_TRACK_INFO, &count));
  EXPECT_EQ(0, count);
  // A header numbered 0 follows the reset sequence, and the track is still
  // started, so a lone sample passes.
  Add(manager(), QZ_TRACK_VIDEO, MakeHeader(2, QZ_VIDEO_CODEC_H265));
  // Header and sample both have timestamp 0, a span that could not start a pre-buffering track.
  // Nor does the drop from 440 count as a clock restart, since 0 + 5000 is not below 440.
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 0, 0));
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), TakeAll(manager(), QZ_TRACK_VIDEO));
}

// After the flush the walk still expects 3, so 4 is a gap and is withheld until key frame 5
// arrives.
TEST_F(MediaBufferVideo, FlushDropsQueuedVideoButKeepsTheWalkPosition) {
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(1, 0, kKey));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(2, 40, 0));
  ASSERT_EQ((std::vector<uint32_t>{1, 2}), TakeAll(manager(), QZ_TRACK_VIDEO));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(3, 80, 0));
  ASSERT_EQ(VMM_OK, manager().flushTrack(QZ_TRACK_VIDEO));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(4, 120, 0));  // 3 was lost in the flush
  EXPECT_EQ(std::vector<uint32_t>{}, TakeAll(manager(), QZ_TRACK_VIDEO));
  Add(manager(), QZ_TRACK_VIDEO, MakeSample(5, 160, kKey));
  EXPECT_EQ(std::vector<uint32_t>{5}, TakeAll(manager(), QZ_TRACK_VIDEO));
}

}  // namespace
