/*
 * Doubles the pause from 2 s to 32 s over five tries, then gives none.
 */
#include "page_retry.h"

std::optional<uint32_t> PageRetry::NextPauseMs(uint64_t nowMs) {
  if (tries_ > 0 && nowMs - lastTryMs_ >= kPageRetrySettledMs) tries_ = 0;
  if (tries_ >= kPageRetryTries) return std::nullopt;
  const uint32_t pause = kPageRetryFirstPauseMs << tries_;
  ++tries_;
  lastTryMs_ = nowMs + pause;
  return pause;
}
