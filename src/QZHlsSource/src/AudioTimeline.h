#pragma once
// The time line of the audio-only source: the locations of a queue play as
// one track, each continuing 1 ms after the previous one's last timestamp,
// the first starting at its seek position. Not locked; its owner guards it.
#include <cstdint>

namespace VEX_Common_HLS {

class AudioTimeline {
 public:
  static constexpr uint32_t kRollbackMs = 5000;

  // A new location: the time line fields of the old one go, the base stays.
  // A seek above 0 becomes pending; a duration above 0 becomes the limit.
  void startLocation(int32_t seekMs, int32_t durationMs);
  // A seek inside the current location starts the time line again there.
  void seekTo(int32_t positionMs);
  // The pending seek has been done.
  void seekDone();
  void setPlayLimit(int32_t limitMs) { playLimit_ = static_cast<uint32_t>(limitMs); }

  // Timestamp for a sample with raw timestamp `raw` (ms); a raw clock that
  // wraps back to its start adds 1 ms.
  uint32_t align(uint32_t raw);
  // True once the location has played longer than its play limit.
  bool pastPlayLimit() const;
  // The location ended: the next one continues after its last timestamp.
  void endLocation();

  bool seekPending() const { return seekPending_; }
  uint32_t seekTarget() const { return seekTarget_; }
  uint32_t base() const { return base_; }

 private:
  int64_t lastRaw_ = -1;
  int64_t elapsed_ = -1;  // -1: no sample of this location yet
  uint32_t base_ = 0;
  uint32_t seekTarget_ = 0;
  uint32_t playLimit_ = 0;  // 0: none
  bool seekPending_ = false;
};

}  // namespace VEX_Common_HLS
