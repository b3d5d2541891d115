#include "CNetworkCondition.h"

#include <algorithm>

#include "mediakit/vex_log.h"

namespace VEX_Common_HLS {

using VEX_Common_Player::vex_AutoMutex;

namespace {

// A media clock below this that falls this far behind the newest pair has
// restarted.
constexpr uint32_t kConditionRestartMs = 5000;
constexpr int64_t kLateStepMs = 100;

// Arrival interval minus media interval. Ticks only move forward, so their
// difference is taken modulo 2^32 (safe across the tick's wrap); media time
// may step back, so its difference is signed.
int64_t ArrivalExcess(uint32_t fromTick, uint32_t fromTimestamp, uint32_t toTick, uint32_t toTimestamp) {
  const int64_t arrival = static_cast<uint32_t>(toTick - fromTick);
  const int64_t media = static_cast<int32_t>(toTimestamp - fromTimestamp);
  return arrival - media;
}

}  // namespace

CNetworkCondition::CNetworkCondition() = default;

CNetworkCondition::~CNetworkCondition() = default;  // the pool frees every pair

void CNetworkCondition::addSample(uint32_t tick, uint32_t timestamp) {
  vex_AutoMutex lock(&mutex_);
  VEX_INFO("system =%u,timestamp =%u", tick, timestamp);
  if (!window_.empty()) {
    const uint32_t last = window_.back()->timestamp;
    if (timestamp < kConditionRestartMs && timestamp + kConditionRestartMs < last) {
      VEX_INFO("timestamp rollback, we need flush %u %u!", timestamp, last);
      flush();
    } else {
      // Unsigned on purpose: a timestamp below the oldest pair's drops it too.
      while (!window_.empty() && timestamp - window_.front()->timestamp > kWindowMs) DropOldest();
    }
  }
  if (window_.size() >= kMaxPairs) DropOldest();
  auto* pair = static_cast<Pair*>(pool_.alloc());
  if (!pair) {
    VEX_WARNING("out of memory, arrival %u of timestamp %u left out\n", tick, timestamp);
    return;
  }
  *pair = Pair{tick, timestamp};
  window_.push_back(pair);
}

void CNetworkCondition::flush() {
  vex_AutoMutex lock(&mutex_);
  while (!window_.empty()) DropOldest();
}

bool CNetworkCondition::estimate(uint32_t* lag) {
  vex_AutoMutex lock(&mutex_);
  if (window_.size() < 2 || !lag) return false;
  int64_t worstStep = 0;
  for (size_t i = 1; i < window_.size(); ++i) {
    const Pair& prev = *window_[i - 1];
    const Pair& pair = *window_[i];
    const int64_t excess = ArrivalExcess(prev.tick, prev.timestamp, pair.tick, pair.timestamp);
    if (excess > kLateStepMs) worstStep = std::max(worstStep, excess);
  }
  const Pair& first = *window_.front();
  const Pair& last = *window_.back();
  const int64_t drift = std::max<int64_t>(0, ArrivalExcess(first.tick, first.timestamp, last.tick, last.timestamp));
  *lag = static_cast<uint32_t>(std::min<int64_t>(std::max(worstStep, drift), UINT32_MAX));
  return true;
}

size_t CNetworkCondition::pairCount() {
  vex_AutoMutex lock(&mutex_);
  return window_.size();
}

void CNetworkCondition::DropOldest() {
  pool_.free(window_.front());
  window_.pop_front();
}

}  // namespace VEX_Common_HLS
