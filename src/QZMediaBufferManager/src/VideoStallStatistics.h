#pragma once
// Video stalls: a stall begins when the taker finds nothing after video has
// flowed and ends at the next hand-out (or when the statistics are read).
// Stalls of two seconds or more are recorded, in whole seconds.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace VEX_Common_HLS {

class VideoStallStatistics {
 public:
  static constexpr uint32_t kShortestRecordedSeconds = 2;
  // Unread records are kept up to this many; older ones give way, since a
  // stream that stalls over and over must not grow memory without end.
  static constexpr size_t kMaxUnreadRecords = 256;

  // Marks a stall as begun at `nowMs` unless one is already under way.
  void Begin(uint32_t nowMs);
  // Ends a stall under way; returns its seconds when it was recorded.
  std::optional<uint32_t> Close(uint32_t nowMs);

  uint32_t totalSeconds() const { return totalSeconds_; }
  uint32_t count() const { return count_; }
  // Shortest recorded stall, 0 before the first.
  uint32_t shortestSeconds() const { return shortestSeconds_; }
  // Takes the oldest unread record; false when none is left.
  bool TakeOldest(uint32_t* seconds);
  size_t unreadCount() const { return unread_.size(); }
  void ClearUnread() { unread_.clear(); }

 private:
  bool underWay_ = false;
  uint32_t startMs_ = 0;
  uint32_t totalSeconds_ = 0;
  uint32_t count_ = 0;
  uint32_t shortestSeconds_ = 0;
  std::deque<uint32_t> unread_;
};

}  // namespace VEX_Common_HLS
