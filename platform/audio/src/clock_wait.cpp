#include "clock_wait.h"

#include <chrono>

#include "vexor/base/clock.h"

namespace vexaudio {

namespace {
constexpr auto kRealSlice = std::chrono::milliseconds(2);
}

bool ClockWait::Wait(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
                     const std::function<WaitVerdict()>& check) {
  const uint64_t start = vexbase::Clock().MonotonicMs();
  for (;;) {
    const WaitVerdict verdict = check();
    if (verdict != WaitVerdict::KeepWaiting) return verdict == WaitVerdict::Ready;
    if (vexbase::Clock().MonotonicMs() - start >= timeoutMs) return false;
    changed_.wait_for(lock, kRealSlice);
  }
}

}  // namespace vexaudio
