#pragma once
// The per-source frame queue. The producer's thread adds samples; the
// player's video and audio threads take them. In between the manager
//  - re-orders each track by avSeq (a repeated number replaces the sample);
//  - drops video that follows a lost frame until the next key frame;
//  - holds back the start of a track until more than the pre-buffer
//    threshold is buffered (audio also starts at 50 samples), and starts
//    over when the stream's clock runs back to its beginning;
//  - keeps the last handed-out sample of each track alive for its taker;
//  - feeds the network-delay estimate and counts video stalls.
// Each track has its own lock; none is ever held together with the other.
// A track holds at most kMaxSamplesPerTrack samples or kMaxBytesPerTrack
// payload bytes: beyond that a new sample is released on arrival and
// addFrame answers VMM_E_FAIL (a lost video frame then waits for the next
// key frame, as any loss does). While arrivals are refused
// (VMM_PID_REFUSE_ARRIVALS) every new sample is released in the same way.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "CNetworkCondition.h"
#include "IQZMediaBufferManager.h"
#include "VideoStallStatistics.h"
#include "mediakit/vex_mutex.h"

namespace VEX_Common_HLS {

class QZMediaBufferManager final : public IQZMediaBufferManager {
 public:
  static constexpr size_t kMaxSamplesPerTrack = 4096;
  static constexpr uint64_t kMaxBytesPerTrack = 64ull << 20;
  static constexpr size_t kAudioStartSamples = 50;

  QZMediaBufferManager();
  ~QZMediaBufferManager() override;
  QZMediaBufferManager(const QZMediaBufferManager&) = delete;
  QZMediaBufferManager& operator=(const QZMediaBufferManager&) = delete;

  int32_t reserved() override;
  int32_t reset() override;
  int32_t flushTrack(int32_t track) override;
  int32_t addFrame(int32_t track, QZMediaSample* sample) override;
  int32_t getFrame(int32_t track, QZMediaSample* out) override;
  int32_t setParam(int32_t id, const int32_t* value) override;
  int32_t query(int32_t id, int32_t* out) override;

 private:
  struct SampleReleaser {
    void operator()(QZMediaSample* sample) const { releaseMediaSample(sample); }
  };
  using OwnedSample = std::unique_ptr<QZMediaSample, SampleReleaser>;

  struct Track {
    VEX_Common_Player::vex_CMutex lock;
    std::map<uint32_t, OwnedSample> reorderMap;
    std::deque<OwnedSample> readyList;
    OwnedSample heldSample;
    bool started = false;
    uint32_t lastHandedOutTs = 0;
    uint64_t queuedBytes = 0;
    bool arrivedAny = false;
    uint32_t lastArrivedTs = 0;  // the newest sample stored, whatever became of it
  };

  int32_t Store(Track& track, QZMediaSample* sample);
  void NoteVideoArrival(const QZMediaSample& sample);
  void pumpVideo();
  void pumpAudio();
  int32_t takeVideo(QZMediaSample* out);
  int32_t takeAudio(QZMediaSample* out);
  void MoveToReady(Track& track, OwnedSample sample);
  void HandOutFront(Track& track, QZMediaSample* out);
  bool ClockRestarted(const Track& track) const;
  void singleBlockDurationStatistic();
  static void Drop(Track& track, OwnedSample& sample);
  static void DropQueued(Track& track);
  int32_t QueryReady(Track& track, int32_t id, int32_t* out);
  int32_t QueryStalls(int32_t id, int32_t* out);
  void RefuseArrivals(bool refuse);

  Track audio_;
  Track video_;
  // Video walk and pre-buffer state, under the video lock.
  uint32_t lastSeq_ = 0xFFFFFFFF;
  uint32_t firstHiddenTs_ = 0xFFFFFFFF;
  uint32_t hiddenSpan_ = 0;
  bool nothingHandedOutYet_ = true;
  VideoStallStatistics stalls_;
  CNetworkCondition network_;
  std::atomic<uint32_t> maxCacheDuration_{0};
  // Read under a track's lock by addFrame; set before the tracks are
  // emptied under their locks, so no sample added after the set stays.
  std::atomic<bool> refusing_{false};
};

}  // namespace VEX_Common_HLS
