#pragma once
// The bit rate of an encoded stream, measured on its frames as they pass:
// the bytes of every frame but the last over the time from the first
// frame's timestamp to the last one's.
#include <cstdint>

class SourceBitRate {
 public:
  void Add(uint32_t timestampMs, uint32_t bytes) {
    if (frames_ == 0) firstMs_ = timestampMs;
    spanBytes_ += lastBytes_;
    lastBytes_ = bytes;
    lastMs_ = timestampMs;
    ++frames_;
  }
  uint32_t SpanMs() const { return frames_ < 2 || lastMs_ < firstMs_ ? 0 : lastMs_ - firstMs_; }
  // Bits per second; 0 until two frames with time between them have passed.
  int32_t BitsPerSecond() const {
    const uint32_t spanMs = lastMs_ - firstMs_;
    if (frames_ < 2 || spanMs == 0 || lastMs_ < firstMs_) return 0;
    const uint64_t rate = spanBytes_ * 8 * 1000 / spanMs;
    return rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
  }

 private:
  uint64_t frames_ = 0;
  uint64_t spanBytes_ = 0;
  uint32_t lastBytes_ = 0;
  uint32_t firstMs_ = 0;
  uint32_t lastMs_ = 0;
};
