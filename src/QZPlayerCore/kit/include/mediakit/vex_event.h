#pragma once
// Auto-reset event, created not signalled: one Wait consumes one Set.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace VEX_Common_Player {

class vex_CEvent {
 public:
  vex_CEvent() = default;
  virtual ~vex_CEvent() = default;
  vex_CEvent(const vex_CEvent&) = delete;
  vex_CEvent& operator=(const vex_CEvent&) = delete;

  // Blocks without time limit until the event is signalled, then clears it.
  // Returns 0 (signalled).
  int32_t Wait();
  // Waits until the event is signalled or `ms` of the process clock have
  // passed, then clears it; true when it was signalled. On a clock other
  // than the system's (a test's, which only the test moves) it sleeps the
  // whole time on that clock and then looks.
  bool WaitMs(uint32_t ms);
  // Whether a Set ends a timed wait early: on the system clock. On a test's
  // clock a timed wait sleeps its whole time on that clock.
  static bool SetEndsTimedWaits();
  // Signal and clear; both return 0.
  int32_t Set();
  int32_t Reset();

 private:
  std::mutex mutex_;
  std::condition_variable signalledChanged_;
  bool signalled_ = false;
};

}  // namespace VEX_Common_Player
