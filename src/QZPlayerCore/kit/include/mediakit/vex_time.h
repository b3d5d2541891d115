#pragma once
// Time and sleep helpers of the media libraries, all in milliseconds. They read
// the process clock (vexbase::Clock()), so tests drive them with a manual
// clock. Ticks are 32-bit and wrap; compare them by difference, never by sum.
#include <atomic>
#include <cstdint>

namespace VEX_Common_Player {

void vex_sleep(uint32_t ms);
// Milliseconds since system start, cut to 32 bits.
uint32_t vex_tick_count();
// The multimedia timer's time; the same monotonic milliseconds as the tick.
uint32_t vex_time_ms();
// The calling thread's system id.
uint32_t vex_thread_id();

// Waits up to `durationMs`, checking `abort` (may be null) every 5 ms.
// Returns 1 as soon as the flag is set, else the last time read once the
// duration is up.
uint32_t vex_wait_flag(uint32_t durationMs, const std::atomic<bool>* abort);

}  // namespace VEX_Common_Player
