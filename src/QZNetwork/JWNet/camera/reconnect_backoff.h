#pragma once
// ReconnectBackoff: the delay a stream session waits before it connects
// again. It starts at 500 ms and doubles after every failed connection up
// to 20000 ms; reaching the limit gives the session up. A successful login
// starts the series again, so a session that has been running for hours
// still reconnects after a later failure. The wait is cut into short slices
// of the process clock so that closing the session never waits out a long
// delay.
#include <atomic>
#include <cstdint>

namespace qznet {

class ReconnectBackoff {
 public:
  static constexpr uint32_t kFirstDelayMs = 500;
  static constexpr uint32_t kLimitMs = 20000;
  static constexpr uint32_t kSliceMs = 50;

  enum class Turn { kRetry, kGiveUp };

  // One failed connection: waits the current delay (unless stopped), then
  // doubles it. kGiveUp once the limit was reached, without waiting.
  Turn Fail();
  void OnLoggedIn() { delayMs_ = kFirstDelayMs; }
  // Ends a running wait at its next slice; every later wait returns at once.
  void Stop() { stopped_ = true; }
  uint32_t DelayMs() const { return delayMs_; }

 private:
  void Wait(uint32_t ms);

  uint32_t delayMs_ = kFirstDelayMs;
  std::atomic<bool> stopped_{false};
};

}  // namespace qznet
