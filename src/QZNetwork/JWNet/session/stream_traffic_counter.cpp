/*
 * Counts a connection's bytes in buckets of one second and turns them into a receive rate and
 * printable text. AddSent and AddReceived add to the current second's bucket and to running
 * totals; Rate reads the recent buckets. Pruning old buckets leaves the totals alone, and Reset
 * clears both. The public counting and reading methods take lock_, while BucketOf and Prune expect
 * their caller to hold it.
 */
#include "stream_traffic_counter.h"

#include <cstdio>

#include "vexor/base/clock.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr uint32_t kKeptSeconds = 60;

// Number with one decimal and its unit.
std::string Printed(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.1f%s", value, unit);
  return text;
}
}  // namespace

uint32_t StreamTrafficCounter::NowSecond() { return vexbase::Clock().TickCount() / 1000; }

void StreamTrafficCounter::AddSent(uint32_t bytes) {
  vex_AutoMutex guard(&lock_);
  BucketOf(NowSecond()).sent += bytes;
  totalSent_ += bytes;
}

void StreamTrafficCounter::AddReceived(uint32_t bytes) {
  vex_AutoMutex guard(&lock_);
  BucketOf(NowSecond()).received += bytes;
  totalReceived_ += bytes;
}

// A stream adds many times a second: while the newest bucket is this
// second's, nothing has aged out since the last add, so the add neither
// looks the second up nor prunes.
StreamTrafficCounter::Bucket& StreamTrafficCounter::BucketOf(uint32_t now) {
  if (!buckets_.empty() && buckets_.rbegin()->first == now) return buckets_.rbegin()->second;
  Bucket& bucket = buckets_[now];
  Prune(now);  // never this second's own bucket
  return bucket;
}

// Walks from the oldest second and stops at the first one worth keeping. At second 100, bucket 39
// is 61 seconds old and goes, while bucket 40 stays.
void StreamTrafficCounter::Prune(uint32_t now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    // A bucket later than now means the seconds count has gone back; its age would wrap in the
    // unsigned subtraction below.
    if (it->first > now) {
      it = buckets_.erase(it);
      continue;
    }
    if (now - it->first <= kKeptSeconds) break;
    it = buckets_.erase(it);
  }
}

// Averages over the age of the oldest bucket in the window, not over the window's length, so a
// young stream is not understated. At second 100, with 1000000 bytes since second 90, the result
// is 8000000 / 10 = 800000 bits per second.
uint32_t StreamTrafficCounter::Rate(uint32_t windowSeconds) {
  vex_AutoMutex guard(&lock_);
  const uint32_t now = NowSecond();
  Prune(now);
  uint64_t sum = 0;
  uint32_t oldest = 0;
  for (auto it = buckets_.rbegin(); it != buckets_.rend() && now - it->first <= windowSeconds; ++it) {
    sum += it->second.received;
    oldest = it->first;
  }
  // Covers an empty window and one that holds just the current second, where the division would be
  // by zero.
  if (oldest == 0 || oldest >= now) return 0;
  return static_cast<uint32_t>(sum * 8 / (now - oldest));
}

void StreamTrafficCounter::Reset() {
  vex_AutoMutex guard(&lock_);
  totalSent_ = 0;
  totalReceived_ = 0;
  buckets_.clear();
}

uint64_t StreamTrafficCounter::TotalSent() {
  vex_AutoMutex guard(&lock_);
  return totalSent_;
}

uint64_t StreamTrafficCounter::TotalReceived() {
  vex_AutoMutex guard(&lock_);
  return totalReceived_;
}

// Takes bits but prints bytes: 800000 becomes 100000 bytes and reads 97.7KB/s.
std::string FormatRate(uint32_t bitsPerSecond) {
  const double bytes = bitsPerSecond / 8.0;
  if (bytes < 1024.0) return Printed(bytes, "B/s");
  if (bytes < 1048576.0) return Printed(bytes / 1024.0, "KB/s");
  if (bytes < 1073741824.0) return Printed(bytes / 1048576.0, "MB/s");
  return Printed(bytes / 1073741824.0, "GB/s");
}

std::string FormatVolume(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + "B";
  const double kilo = static_cast<double>(bytes) / 1024.0;
  if (bytes <= 1048575) return Printed(kilo, "KB");
  if (bytes <= 1073741823) return Printed(kilo / 1024.0, "MB");
  // kilo is already divided by 1024, so two more steps of 1024 give the largest unit.
  return Printed(kilo / 1048576.0, "GB");
}

}  // namespace qznet
