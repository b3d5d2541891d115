#pragma once
// The audio-only source of an audio link: a queue of audio locations played
// one after another as one continuous audio track. The audio-only player
// polls the state and hands over the next location (VMS_PID_MEDIA_SOURCE_FROM)
// whenever the current one has ended or failed.
//
// The mutex guards the state, the location and the time line; the worker
// never holds it while it calls FFmpeg.
#include <atomic>
#include <mutex>
#include <cstdint>

#include "AudioTimeline.h"
#include "CQZDemuxSource.h"
#include "VexMSFrom.h"
#include "mediakit/vex_mutex.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVPacket;

namespace VEX_Common_HLS {

class CQZAudioSource final : public CQZDemuxSource {
 public:
  // States read with VMS_PID_STATE.
  static constexpr int32_t kStateIdle = 0;
  static constexpr int32_t kStateLocationWaiting = 1;
  static constexpr int32_t kStateLocationEnded = 3;
  static constexpr int32_t kStateLocationFailed = 4;
  // Audio kept queued before reading pauses.
  static constexpr int32_t kAudioCacheLimitMs = 5000;

  CQZAudioSource();
  ~CQZAudioSource() override;

  int32_t setOpenParam(const MediaSourceOpenParam* param) override;
  int32_t open() override;
  int32_t run() override;
  int32_t stopSource() override;
  int32_t seekTo(const int32_t* positionMs) override;
  int32_t setParam(int32_t id, const void* value) override;
  int32_t getParam(int32_t id, int32_t* out) override;

  void ut_thread_function() override;

 protected:
  int32_t NoManagerTrackAnswer() const override { return VMS_E_INVALID_ARG; }
  bool AnswersTrack(int32_t track) const override { return track == QZ_TRACK_AUDIO; }

 private:
  int32_t State();
  void SetState(int32_t state);
  void SwitchLocation(const VexMSFrom& from);
  void PlayWaitingLocation();
  int32_t initHLSDemuxContext();
  void CloseLocation();
  void AddMediaTrackInfo();
  void DealHlsDemux();
  // False when the pending seek failed (the location then ends).
  bool DoPendingSeek();
  // True when the packet ended the location (play limit reached).
  bool AddPacketSample(const AVPacket* packet);
  // Ends the location with `sample` (no data) and moves the base past it.
  void AddEndSample(QZMediaSample* sample, uint32_t timestamp);

  VEX_Common_Player::vex_CMutex mutex_;
  int32_t state_ = kStateIdle;
  AudioTimeline timeline_;
  std::atomic<bool> finished_{false};
  // The controlling thread (a seek) and the audio-only player's thread (a
  // new location) may both start the worker: one at a time, so the second
  // sees the first worker running instead of starting over it.
  std::mutex runLock_;
  AVCodecContext* codec_ = nullptr;
  AVRational timeBase_{0, 1};
  int audioIndex_ = -1;
  uint32_t sequence_ = 0;
};

}  // namespace VEX_Common_HLS
