#pragma once
// The rules by which the network instance's watchdog drops a stream
// session. Every session is judged on its own ticks only: one session's
// failure to log in never changes the verdict on another.
#include <cstdint>

namespace qznet {

struct SessionTicks {
  bool running = false;
  bool loggedIn = false;
  uint32_t sessionStart = 0;
  uint32_t lastLoginStart = 0;  // 0: no connection attempt yet
};

class SessionTimeout {
 public:
  static constexpr uint32_t kLoginLimitMs = 600000;
  static constexpr uint32_t kIdleLimitMs = 60000;

  // Any kind: not running, or not logged in for ten minutes.
  static bool Base(const SessionTicks& ticks, uint32_t now);
  // Playback: also when no start-time query went out within a minute
  // (never for a session that only asks for the record list).
  static bool Playback(const SessionTicks& ticks, bool recordListOnly, uint32_t tsQueryTick, uint32_t now);
  // Control: also a minute after the last push, or after the start when
  // nothing was ever pushed.
  static bool Control(const SessionTicks& ticks, uint32_t lastPushTick, uint32_t now);
};

}  // namespace qznet
