/*
 * Sleepers block on one condition variable until the stepped time reaches their deadline; Advance
 * moves that time and waits for the threads it woke to sleep again. One mutex guards the time, the
 * sleep count and the deadlines. A woken thread that ends instead of sleeping again makes Advance
 * run into its real-time bound.
 */
#include "stepped_clock.h"

#include <chrono>

namespace qznet::testing {

uint64_t SteppedClock::MonotonicMs() {
  std::lock_guard lock(mutex_);
  return now_;
}

int64_t SteppedClock::WallTimeMs() {
  std::lock_guard lock(mutex_);
  return 1'700'000'000'000 + static_cast<int64_t>(now_);
}

void SteppedClock::SleepMs(uint32_t ms) {
  std::unique_lock lock(mutex_);
  if (released_) return;
  const uint64_t deadline = now_ + ms;
  const auto slot = deadlines_.insert(deadline);
  ++sleeps_;
  // Advance and WaitForSleepers wait on the same condition variable, so a new sleeper has to
  // announce itself.
  changed_.notify_all();
  changed_.wait(lock, [&] { return now_ >= deadline || released_; });
  // Erasing by iterator removes this sleeper's entry alone; erasing by value would also drop
  // others with the same deadline.
  deadlines_.erase(slot);
}

bool SteppedClock::Advance(uint64_t ms, uint32_t realBoundMs) {
  std::unique_lock lock(mutex_);
  now_ += ms;
  uint64_t woken = 0;
  for (uint64_t deadline : deadlines_) woken += deadline <= now_ ? 1 : 0;
  // sleeps_ counts sleeps ever begun: at 7, with two deadlines reached, the target is 9. The size
  // of deadlines_ would not do, as woken threads have not yet removed their entries.
  const uint64_t target = sleeps_ + woken;
  changed_.notify_all();
  return changed_.wait_for(lock, std::chrono::milliseconds(realBoundMs), [&] { return sleeps_ >= target; });
}

bool SteppedClock::WaitForSleepers(size_t count, uint32_t realBoundMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realBoundMs), [&] { return deadlines_.size() >= count; });
}

void SteppedClock::Release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

}  // namespace qznet::testing
