#pragma once
// The FFmpeg stream source: HLS playlists, HTTP, RTSP and any other location
// FFmpeg's demuxers open. Its worker opens the location (fast, fast, plain),
// sends a media header per track, reads packets into the buffer manager
// with continuous timestamps, reconnects when reading keeps failing, and
// reports "can't open url\n" once opening keeps failing.
// A new location (VMS_PID_MEDIA_SOURCE_FROM) restarts the worker on it.
//
// The worker owns the demuxer; the controlling thread only aborts the
// interrupt budget (so a blocking FFmpeg call returns at once) and joins.
#include <atomic>
#include <cstdint>

#include "CQZDemuxSource.h"
#include "TimestampAligner.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVPacket;

namespace VEX_Common_HLS {

class CQZHlsSource final : public CQZDemuxSource {
 public:
  CQZHlsSource();
  ~CQZHlsSource() override;

  int32_t open() override;
  int32_t run() override;
  int32_t stopSource() override;
  int32_t seekTo(const int32_t* positionMs) override;
  int32_t setParam(int32_t id, const void* value) override;
  int32_t getParam(int32_t id, int32_t* out) override;

  void ut_thread_function() override;

 private:
  // Read-loop answers.
  static constexpr int kStopped = 0;
  static constexpr int kReconnect = 1;

  int32_t initHLSDemuxContext(bool fast);
  void unitHLSDemuxContext();
  void AddMediaTrackInfo();
  void AddTrackHeader(int32_t track, AVCodecContext* context);
  int DealHlsDemux();
  // One packet that passed the key-frame gate, as a sample of its track.
  void AddPacketSample(const AVPacket* packet);
  bool PassesKeyFrameGate(const AVPacket* packet) const;

  // Set by run, cleared by the worker as it ends.
  std::atomic<bool> workerActive_{false};
  AVCodecContext* videoCodec_ = nullptr;
  AVCodecContext* audioCodec_ = nullptr;
  AVRational videoTimeBase_{0, 1};
  AVRational audioTimeBase_{0, 1};
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  uint32_t videoSeq_ = 0;
  uint32_t audioSeq_ = 0;
  bool videoZeroTaken_ = false;  // a header went in as number 0
  bool audioZeroTaken_ = false;
  uint32_t firstKeyFrameTime_ = 0;
  TimestampAligner aligner_;
};

}  // namespace VEX_Common_HLS
