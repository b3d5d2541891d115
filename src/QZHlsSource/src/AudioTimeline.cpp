/*
 * Turns raw sample times into one continuous track time, the sum of seek target, base and time
 * elapsed in the location; startLocation, align per sample and endLocation follow in that order.
 */
#include "AudioTimeline.h"

#include "mediakit/vex_log.h"

namespace VEX_Common_HLS {

void AudioTimeline::startLocation(int32_t seekMs, int32_t durationMs) {
  lastRaw_ = -1;
  elapsed_ = -1;
  seekPending_ = false;
  seekTarget_ = 0;
  playLimit_ = 0;
  if (seekMs > 0) {
    seekTarget_ = static_cast<uint32_t>(seekMs);
    seekPending_ = true;
  }
  if (durationMs > 0) playLimit_ = static_cast<uint32_t>(durationMs);
}

void AudioTimeline::seekTo(int32_t positionMs) {
  base_ = 0;
  seekTarget_ = static_cast<uint32_t>(positionMs);
  seekPending_ = true;
}

void AudioTimeline::seekDone() {
  // A later location continues from the base: with base 60001 and a seek to 5000, its first sample
  // gets 60001, not 65001.
  if (base_ > 0) seekTarget_ = 0;
  elapsed_ = -1;
  seekPending_ = false;
}

uint32_t AudioTimeline::align(uint32_t raw) {
  if (elapsed_ == -1) {
    elapsed_ = 0;
  } else if (raw < kRollbackMs && static_cast<int64_t>(raw) + kRollbackMs < lastRaw_) {
    VEX_INFO("timestamp %d <-> %d, offset %d\n", static_cast<int32_t>(raw), static_cast<int32_t>(lastRaw_),
             static_cast<int32_t>(elapsed_));
    // A wrap, such as 9000 followed by 20, counts as 1 ms.
    elapsed_ += 1;
  } else if (lastRaw_ >= 0) {
    // Signed, so a raw clock that steps back a little does not throw the
    // time line four billion milliseconds ahead.
    elapsed_ += static_cast<int32_t>(raw - static_cast<uint32_t>(lastRaw_));
    // Also keeps a backward step from producing -1, which would mean no sample yet.
    if (elapsed_ < 0) elapsed_ = 0;
  }
  lastRaw_ = raw;
  return static_cast<uint32_t>(seekTarget_ + base_ + elapsed_);
}

bool AudioTimeline::pastPlayLimit() const {
  // Call after align, because the -1 of an unstarted location casts to a huge value.
  return playLimit_ != 0 && static_cast<uint32_t>(elapsed_) > playLimit_;
}

// Example: target 5000 and elapsed 2000 end at 7000, so the base becomes 7001.
void AudioTimeline::endLocation() { base_ = static_cast<uint32_t>(base_ + seekTarget_ + elapsed_ + 1); }

}  // namespace VEX_Common_HLS
