/*
 * Spaces out connection attempts with a doubling delay that is slept in slices, checking stopped_
 * before each one.
 */
#include "reconnect_backoff.h"

#include <algorithm>

#include "vexor/base/clock.h"

namespace qznet {

ReconnectBackoff::Turn ReconnectBackoff::Fail() {
  if (delayMs_ >= kLimitMs) return Turn::kGiveUp;
  Wait(delayMs_);
  // Failures in a row wait 500, 1000, 2000, 4000, 8000 and 16000 ms; the seventh finds 20000 and
  // gives up, so the limit itself is never waited.
  delayMs_ = std::min(delayMs_ * 2, kLimitMs);
  return Turn::kRetry;
}

void ReconnectBackoff::Wait(uint32_t ms) {
  auto& clock = vexbase::Clock();
  const uint32_t start = clock.TickCount();
  while (!stopped_) {
    const uint32_t passed = clock.TickCount() - start;
    if (passed >= ms) return;
    clock.SleepMs(std::min(kSliceMs, ms - passed));
  }
}

}  // namespace qznet
