#include "VideoStallStatistics.h"

#include <algorithm>

namespace VEX_Common_HLS {

void VideoStallStatistics::Begin(uint32_t nowMs) {
  if (underWay_) return;
  // A flag of its own rather than a start time of 0, which the wrapping
  // timer really reads once every 49.7 days.
  underWay_ = true;
  startMs_ = nowMs;
}

std::optional<uint32_t> VideoStallStatistics::Close(uint32_t nowMs) {
  if (!underWay_) return std::nullopt;
  underWay_ = false;
  const uint32_t seconds = (nowMs - startMs_) / 1000;
  if (seconds < kShortestRecordedSeconds) return std::nullopt;
  totalSeconds_ += seconds;
  shortestSeconds_ = shortestSeconds_ == 0 ? seconds : std::min(shortestSeconds_, seconds);
  ++count_;
  if (unread_.size() >= kMaxUnreadRecords) unread_.pop_front();
  unread_.push_back(seconds);
  return seconds;
}

bool VideoStallStatistics::TakeOldest(uint32_t* seconds) {
  if (unread_.empty()) return false;
  *seconds = unread_.front();
  unread_.pop_front();
  return true;
}

}  // namespace VEX_Common_HLS
