#pragma once
// A test clock that moves in lock-step with the threads sleeping on it:
// Advance moves time and then waits (in real time, bounded) until every
// thread it woke is asleep again, so each step is a finished pass of every
// worker, and the test sees the state between passes.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

#include "vexor/base/clock.h"

namespace qznet::testing {

class SteppedClock final : public vexbase::IClock {
 public:
  uint64_t MonotonicMs() override;
  int64_t WallTimeMs() override;
  void SleepMs(uint32_t ms) override;

  // False when a woken thread did not sleep again within the real bound.
  bool Advance(uint64_t ms, uint32_t realBoundMs = 8000);
  // Blocks until count threads sleep.
  bool WaitForSleepers(size_t count, uint32_t realBoundMs = 8000);
  // From now on sleeps return at once (for shutting workers down).
  void Release();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t now_ = 5'000'000;
  uint64_t sleeps_ = 0;
  std::multiset<uint64_t> deadlines_;
  bool released_ = false;
};

// Installs a SteppedClock for one scope; releases it and restores the
// system clock when the scope ends.
class ScopedSteppedClock {
 public:
  ScopedSteppedClock() { vexbase::SetClock(&clock_); }
  ~ScopedSteppedClock() {
    clock_.Release();
    vexbase::SetClock(nullptr);
  }
  SteppedClock& operator*() { return clock_; }
  SteppedClock* operator->() { return &clock_; }

 private:
  SteppedClock clock_;
};

}  // namespace qznet::testing
