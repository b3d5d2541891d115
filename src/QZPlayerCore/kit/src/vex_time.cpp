#include "mediakit/vex_time.h"

#include <unistd.h>

#include "vexor/base/clock.h"

namespace VEX_Common_Player {

namespace {
constexpr uint32_t kWaitFlagPollMs = 5;
}

void vex_sleep(uint32_t ms) { vexbase::Clock().SleepMs(ms); }

uint32_t vex_tick_count() { return vexbase::Clock().TickCount(); }

uint32_t vex_time_ms() { return vexbase::Clock().TickCount(); }

uint32_t vex_thread_id() { return static_cast<uint32_t>(gettid()); }

uint32_t vex_wait_flag(uint32_t durationMs, const std::atomic<bool>* abort) {
  const uint32_t start = vex_time_ms();
  uint32_t now = start;
  // Elapsed time as a difference, so a tick that wraps during the wait
  // neither ends it early nor makes it endless.
  while (now - start < durationMs) {
    if (abort && abort->load()) return 1;
    vex_sleep(kWaitFlagPollMs);
    now = vex_time_ms();
  }
  return now;
}

}  // namespace VEX_Common_Player
