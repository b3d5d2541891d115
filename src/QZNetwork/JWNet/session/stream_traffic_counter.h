#pragma once
// StreamTrafficCounter: bytes a stream session sent and received, in total
// and per second over the last minute, for the receive-rate report. Host
// threads read the received total, so every operation takes the lock.
#include <cstdint>
#include <map>
#include <string>

#include "mediakit/vex_mutex.h"

namespace qznet {

class StreamTrafficCounter {
 public:
  void AddSent(uint32_t bytes);
  void AddReceived(uint32_t bytes);
  // Received bits per second over the buckets of the last `windowSeconds`.
  uint32_t Rate(uint32_t windowSeconds);
  void Reset();
  uint64_t TotalSent();
  uint64_t TotalReceived();

 private:
  struct Bucket {
    uint32_t sent = 0;
    uint32_t received = 0;
  };
  static uint32_t NowSecond();
  // This second's bucket, the older ones pruned when it is a new one.
  Bucket& BucketOf(uint32_t now);
  void Prune(uint32_t now);

  VEX_Common_Player::vex_CMutex lock_;
  uint64_t totalSent_ = 0;
  uint64_t totalReceived_ = 0;
  std::map<uint32_t, Bucket> buckets_;
};

// "1.0KB/s" and its kin, from bits per second.
std::string FormatRate(uint32_t bitsPerSecond);
// "1023B", "1.0KB" and their kin, from a byte count.
std::string FormatVolume(uint64_t bytes);

}  // namespace qznet
