#pragma once
// A track's time line in a recording, rebuilt as a continuous clock: it
// follows the source's steps, and moves on by 1 ms where the source jumps
// back or forward by more than 5 s, so a reconnect or a wrap does not tear
// the file's timestamps apart.
#include <cstdint>

// Where an audio track starts on the file's time line, whose 0 is the first
// video key frame: at its distance from that frame when the two are within
// 4 s of each other; further apart they are different time lines, and the
// audio starts with the video.
inline uint32_t AlignedAudioStart(uint32_t firstAudio, uint32_t firstVideo) {
  constexpr int32_t kLargestAlignedStartMs = 4000;
  const int32_t offset = static_cast<int32_t>(firstAudio - firstVideo);
  return offset >= 0 && offset <= kLargestAlignedStartMs ? static_cast<uint32_t>(offset) : 0;
}

class TrackClock {
 public:
  static constexpr uint32_t kLargestStepMs = 5000;

  // The clock value for a source timestamp. After a start or ForgetLast
  // the value stays, or moves on by firstStepMs when it is not 0.
  uint32_t Advance(uint32_t sourceTimestamp, uint32_t firstStepMs = 0) {
    if (!haveLast_) {
      if (value_ != 0) value_ += firstStepMs;
    } else if (sourceTimestamp < last_ || sourceTimestamp > last_ + kLargestStepMs) {
      value_ += 1;
    } else {
      value_ += sourceTimestamp - last_;
    }
    last_ = sourceTimestamp;
    haveLast_ = true;
    return value_;
  }
  // The next source timestamp is taken as a new start (after a gap that
  // the recorder filled itself).
  void ForgetLast() { haveLast_ = false; }
  void Set(uint32_t value) { value_ = value; }
  uint32_t value() const { return value_; }
  bool started() const { return haveLast_ || value_ != 0; }

 private:
  uint32_t value_ = 0;
  uint32_t last_ = 0;
  bool haveLast_ = false;
};
