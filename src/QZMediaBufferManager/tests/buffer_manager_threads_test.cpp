// A producer thread adding while the player's video and audio threads take
// and another thread queries (or, as a dragged seek does, refuses arrivals
// and takes them again), as in a playing source. Built with
// ThreadSanitizer, which fails the test on any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QZMediaBufferManager.h"
#include "mediakit/vex_thread.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

constexpr uint32_t kSamplesPerTrack = 3000;

QZMediaSample* Sample(uint32_t avSeq, uint32_t timestamp, uint32_t flags) {
  QZMediaSample* sample = createMediaSample(64);
  sample->avSeq = avSeq;
  sample->timestamp = timestamp;
  sample->flags = flags;
  sample->data[0] = static_cast<uint8_t>(avSeq);
  return sample;
}

// Takes one track until the producer is done and the track is drained,
// reading every payload it gets, as a decoder would.
class Taker : public VEX_Common_Player::vex_thread {
 public:
  Taker(IQZMediaBufferManager& manager, int32_t track, const std::atomic<bool>& producing)
      : manager_(manager), track_(track), producing_(producing) {}
  ~Taker() override { stop(); }
  void ut_thread_function() override {
    QZMediaSample out{};
    uint32_t lastSeq = 0;
    for (;;) {
      const bool more = producing_.load();
      if (manager_.getFrame(track_, &out) == VMM_OK) {
        ++taken_;
        inOrder_ = inOrder_ && out.avSeq > lastSeq;
        lastSeq = out.avSeq;
        payloadIntact_ = payloadIntact_ && out.data[0] == static_cast<uint8_t>(out.avSeq);
      } else if (!more) {
        return;
      } else {
        std::this_thread::yield();
      }
    }
  }
  uint32_t taken() const { return taken_; }
  bool inOrder() const { return inOrder_; }
  bool payloadIntact() const { return payloadIntact_; }

 private:
  IQZMediaBufferManager& manager_;
  int32_t track_;
  const std::atomic<bool>& producing_;
  uint32_t taken_ = 0;
  bool inOrder_ = true;
  bool payloadIntact_ = true;
};

TEST(MediaBufferThreads, ProducerTakersAndQueriesRunTogether) {
  vextest::ScopedManualClock clock(0xFFFFFF00u);
  VEX_Common_HLS::QZMediaBufferManager manager;
  std::atomic<bool> producing{true};
  Taker video(manager, QZ_TRACK_VIDEO, producing);
  Taker audio(manager, QZ_TRACK_AUDIO, producing);
  video.start(0, "video");
  audio.start(0, "audio");
  std::thread querier([&] {
    int32_t value = 0;
    const int32_t ids[] = {VMM_PID_VIDEO_LAST_TIME, VMM_PID_AUDIO_CACHE_DURATION, VMM_PID_BUFFER_INFO,
                           VMM_PID_VIDEO_TRACK_INFO, VMM_PID_TOTAL, VMM_PID_BLOCK_ENTRY};
    while (producing.load()) {
      for (int32_t id : ids) manager.query(id, &value);
      const int32_t maxCache = 200;
      manager.setParam(VMM_PID_MAX_CACHE_DURATION, &maxCache);
    }
  });

  for (uint32_t seq = 1; seq <= kSamplesPerTrack; ++seq) {
    manager.addFrame(QZ_TRACK_VIDEO, Sample(seq, seq * 40, seq % 50 == 1 ? SAMPLE_FLAG_KEY_FRAME : 0));
    manager.addFrame(QZ_TRACK_AUDIO, Sample(seq, seq * 20, 0));
    clock->AdvanceMs(20);
  }
  // A last pair past the threshold so that even a track still pre-buffering
  // drains completely.
  manager.addFrame(QZ_TRACK_VIDEO, Sample(kSamplesPerTrack + 1, kSamplesPerTrack * 40 + 1000, 0));
  manager.addFrame(QZ_TRACK_AUDIO, Sample(kSamplesPerTrack + 1, kSamplesPerTrack * 20 + 1000, 0));
  producing = false;
  querier.join();
  video.stop();
  audio.stop();

  EXPECT_EQ(kSamplesPerTrack + 1, video.taken());
  EXPECT_EQ(kSamplesPerTrack + 1, audio.taken());
  EXPECT_TRUE(video.inOrder());
  EXPECT_TRUE(audio.inOrder());
  EXPECT_TRUE(video.payloadIntact());
  EXPECT_TRUE(audio.payloadIntact());
}

// Refusals come and go on a thread of their own while the producer adds and
// the takers take; once arrivals stay refused nothing added is queued.
TEST(MediaBufferThreads, RefusalsBetweenProducerAndTakersLeaveNothingAddedAfterThem) {
  vextest::ScopedManualClock clock(0xFFFFFF00u);
  VEX_Common_HLS::QZMediaBufferManager manager;
  std::atomic<bool> producing{true};
  Taker video(manager, QZ_TRACK_VIDEO, producing);
  Taker audio(manager, QZ_TRACK_AUDIO, producing);
  video.start(0, "video");
  audio.start(0, "audio");
  std::thread seeker([&] {
    for (int32_t refuse = 1; producing.load(); refuse = 1 - refuse) {
      manager.setParam(VMM_PID_REFUSE_ARRIVALS, &refuse);
      std::this_thread::yield();
    }
  });
  for (uint32_t seq = 1; seq <= kSamplesPerTrack; ++seq) {
    manager.addFrame(QZ_TRACK_VIDEO, Sample(seq, seq * 40, seq % 50 == 1 ? SAMPLE_FLAG_KEY_FRAME : 0));
    manager.addFrame(QZ_TRACK_AUDIO, Sample(seq, seq * 20, 0));
    clock->AdvanceMs(20);
  }
  const int32_t refuse = 1;
  manager.setParam(VMM_PID_REFUSE_ARRIVALS, &refuse);
  producing = false;
  seeker.join();
  manager.setParam(VMM_PID_REFUSE_ARRIVALS, &refuse);
  for (uint32_t seq = kSamplesPerTrack + 1; seq <= kSamplesPerTrack + 10; ++seq) {
    EXPECT_EQ(VMM_E_FAIL, manager.addFrame(QZ_TRACK_VIDEO, Sample(seq, seq * 40, SAMPLE_FLAG_KEY_FRAME)));
    EXPECT_EQ(VMM_E_FAIL, manager.addFrame(QZ_TRACK_AUDIO, Sample(seq, seq * 20, 0)));
  }
  video.stop();
  audio.stop();

  int32_t queued = -1;
  ASSERT_EQ(VMM_OK, manager.query(VMM_PID_VIDEO_TRACK_INFO, &queued));
  EXPECT_EQ(0, queued);
  ASSERT_EQ(VMM_OK, manager.query(VMM_PID_AUDIO_TRACK_INFO, &queued));
  EXPECT_EQ(0, queued);
  EXPECT_LE(video.taken(), kSamplesPerTrack);
  EXPECT_TRUE(video.inOrder());
  EXPECT_TRUE(audio.inOrder());
  EXPECT_TRUE(video.payloadIntact());
  EXPECT_TRUE(audio.payloadIntact());
}

}  // namespace
