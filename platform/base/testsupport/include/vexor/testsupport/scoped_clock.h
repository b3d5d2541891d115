#pragma once
// A manual clock installed as the process clock for as long as the object
// lives. Leaving the scope, also through a failed assertion, puts back the
// clock that was in force before and wakes every thread still sleeping on
// the manual one, so no later test runs on a stale clock.
#include "vexor/base/clock.h"

namespace vextest {

class ScopedManualClock {
 public:
  explicit ScopedManualClock(uint64_t startMonotonicMs = 1'000'000, int64_t startWallMs = 1'700'000'000'000)
      : clock_(startMonotonicMs, startWallMs), previous_(&vexbase::Clock()) {
    vexbase::SetClock(&clock_);
  }
  ~ScopedManualClock() {
    vexbase::SetClock(previous_);
    clock_.ReleaseSleepers();
  }
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;

  vexbase::ManualClock& operator*() { return clock_; }
  vexbase::ManualClock* operator->() { return &clock_; }

 private:
  vexbase::ManualClock clock_;
  vexbase::IClock* previous_;
};

}  // namespace vextest
