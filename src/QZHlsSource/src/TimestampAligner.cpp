#include "TimestampAligner.h"

#include "QZMediaSample.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_HLS {

namespace {
constexpr uint32_t kUnset = 0xFFFFFFFF;
}

uint32_t TimestampAligner::align(uint32_t raw, int32_t track, uint32_t avSeq) {
  VEX_INFO("time =%u, avSeq =%u\n", raw, avSeq);
  if (track == QZ_TRACK_VIDEO) {
    audioReference_ = raw;
    return AlignVideo(raw);
  }
  videoReference_ = raw;
  return AlignAudio(raw);
}

uint32_t TimestampAligner::AlignVideo(uint32_t raw) {
  if (!videoAligned_) {
    videoAligned_ = true;
    if (videoReference_ != kUnset) {
      videoOffset_ = raw - videoReference_;
      VEX_INFO("timestamp %d <-> %d, offset %d\n", static_cast<int32_t>(raw), static_cast<int32_t>(videoReference_),
               static_cast<int32_t>(videoOffset_));
    }
  } else if (IsRollback(raw, videoReference_)) {
    VEX_INFO("timestamp rollback, we need reset timestamp offset %u %u!\n", raw, videoReference_);
    videoOffset_ = 0;
    audioAligned_ = false;
  }
  videoReference_ = raw;
  return raw - videoOffset_;
}

// The mirror of the video step: when the audio clock is the one that resets
// first, audio restarts on its raw time line and video re-aligns on audio's
// latest raw timestamp (the reference this sample has just written).
uint32_t TimestampAligner::AlignAudio(uint32_t raw) {
  if (!audioAligned_) {
    audioAligned_ = true;
    if (audioReference_ != kUnset) {
      audioOffset_ = raw - audioReference_;
      VEX_INFO("timestamp %d <-> %d, offset %d\n", static_cast<int32_t>(raw), static_cast<int32_t>(videoReference_),
               static_cast<int32_t>(audioOffset_));
    }
  } else if (IsRollback(raw, audioReference_)) {
    VEX_INFO("timestamp rollback, we need reset timestamp offset %u %u!\n", raw, audioReference_);
    audioOffset_ = 0;
    videoAligned_ = false;
  }
  audioReference_ = raw;
  return raw - audioOffset_;
}

}  // namespace VEX_Common_HLS
