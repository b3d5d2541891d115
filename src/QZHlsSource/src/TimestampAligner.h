#pragma once
// Keeps the audio and video timestamps of a stream continuous and on one
// time line across timestamp resets (an HLS segment whose clock restarts).
// The two tracks are coupled: each compares itself with a reference that
// the other track also writes, so after either track resets, the other one
// re-aligns on its next sample to the latest raw timestamp of the first.
#include <cstdint>

namespace VEX_Common_HLS {

class TimestampAligner {
 public:
  // A raw timestamp below this that lies this far behind the reference is a
  // reset of the stream's clock.
  static constexpr uint32_t kRollbackMs = 5000;

  // Aligns the raw timestamp `raw` (ms) of a sample of `track` (1 audio,
  // 2 video; any other value is treated as audio) and returns the timestamp
  // to give the sample. `avSeq` only labels the debug line.
  uint32_t align(uint32_t raw, int32_t track, uint32_t avSeq);

  int32_t videoOffset() const { return static_cast<int32_t>(videoOffset_); }
  int32_t audioOffset() const { return static_cast<int32_t>(audioOffset_); }

 private:
  static bool IsRollback(uint32_t raw, uint32_t reference) {
    return raw < kRollbackMs && raw + kRollbackMs < reference;
  }
  uint32_t AlignVideo(uint32_t raw);
  uint32_t AlignAudio(uint32_t raw);

  uint32_t videoReference_ = 0xFFFFFFFF;
  uint32_t audioReference_ = 0xFFFFFFFF;
  uint32_t videoOffset_ = 0xFFFFFFFF;
  uint32_t audioOffset_ = 0xFFFFFFFF;
  bool videoAligned_ = false;
  bool audioAligned_ = false;
};

}  // namespace VEX_Common_HLS
