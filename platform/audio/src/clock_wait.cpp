#include "clock_wait.h"

#include <algorithm>
#include <chrono>

#include "vexor/base/clock.h"

namespace vexaudio {

namespace {
constexpr auto kRealSlice = std::chrono::milliseconds(2);
}

bool ClockWait::Wait(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                     const std::function<WaitVerdict()>& check, const std::function<uint64_t()>& quietMs) {
  const vexbase::IClock* startedOn = &vexbase::Clock();
  const bool systemClock = dynamic_cast<const vexbase::SystemClock*>(startedOn) != nullptr;
  const uint64_t start = vexbase::Clock().MonotonicMs();
  for (;;) {
    const WaitVerdict verdict = check();
    if (verdict != WaitVerdict::KeepWaiting) return verdict == WaitVerdict::Ready;
    // A test may put its clock back (and end it) while a feeder waits: the
    // wait then ends as a time-out, and the clock it started on, which may
    // be gone, is never read again.
    vexbase::IClock& clock = vexbase::Clock();
    if (&clock != startedOn) return false;
    const uint64_t passed = clock.MonotonicMs() - start;
    if (passed >= timeoutMs) return false;
    if (!systemClock) {
      changed_.wait_for(lock, kRealSlice);
      continue;
    }
    uint64_t wait = timeoutMs - passed;
    if (quietMs) wait = std::clamp<uint64_t>(quietMs(), 1, wait);
    changed_.wait_for(lock, std::chrono::milliseconds(wait));
  }
}

}  // namespace vexaudio
