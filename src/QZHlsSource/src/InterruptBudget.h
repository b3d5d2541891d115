#pragma once
// The time limit an FFmpeg-based source installs as FFmpeg's interrupt
// callback, so that a blocking open or read gives up once the budget is spent
// or the source is being stopped. Ticks come from the process clock and are
// compared by difference, so the 32-bit wrap is harmless.
//
// The worker restarts the budget while the controlling thread may abort it,
// so every field is atomic; the record lives as long as its source, never
// freed under a blocked FFmpeg call.
#include <atomic>
#include <cstdint>

namespace VEX_Common_HLS {

class InterruptBudget {
 public:
  static constexpr uint32_t kOpenBudgetMs = 6000;
  static constexpr uint32_t kReadBudgetMs = 24000;

  InterruptBudget() { restart(kOpenBudgetMs); }

  void restart(uint32_t budgetMs);
  // (now - start) > budget, or aborted.
  bool expired() const;
  // Makes every blocking call under this budget return at once until
  // clearAbort; independent of the clock, so a stop never waits on time.
  void abort() { aborted_.store(true); }
  void clearAbort() { aborted_.store(false); }
  bool aborted() const { return aborted_.load(); }

  // FFmpeg's interrupt callback: 1 when the budget given as `opaque` has
  // expired, 0 otherwise and for a null opaque.
  static int interruptCallback(void* opaque);

 private:
  std::atomic<uint32_t> budgetMs_{kOpenBudgetMs};
  std::atomic<uint32_t> start_{0};
  std::atomic<bool> aborted_{false};
};

}  // namespace VEX_Common_HLS
