/*
 * Judges timeouts purely from the tick values passed in: every kind asks Base first and then adds
 * its own one-minute rule.
 */
#include "session_timeout.h"

#include "mediakit/vex_log.h"

namespace qznet {

bool SessionTimeout::Base(const SessionTicks& ticks, uint32_t now) {
  if (!ticks.running) return true;
  if (ticks.loggedIn) return false;
  // Reconnects move lastLoginStart forward, so the ten minutes count from the latest attempt.
  // Unsigned subtraction survives a tick wrap: since 0xFFFFFF00 and now 0x100 give 512 ms.
  const uint32_t since = ticks.lastLoginStart != 0 ? ticks.lastLoginStart : ticks.sessionStart;
  return now - since > kLoginLimitMs;
}

bool SessionTimeout::Playback(const SessionTicks& ticks, bool recordListOnly, uint32_t tsQueryTick, uint32_t now) {
  if (Base(ticks, now)) return true;
  // One query ever sent is enough to end the idle check for good.
  if (recordListOnly || tsQueryTick != 0) return false;
  if (now - ticks.sessionStart <= kIdleLimitMs) return false;
  VEX_WARNING("PuPlaybackSession timeout, session_start_tick_(%u)!", ticks.sessionStart);
  return true;
}

bool SessionTimeout::Control(const SessionTicks& ticks, uint32_t lastPushTick, uint32_t now) {
  if (Base(ticks, now)) return true;
  if (lastPushTick != 0) {
    if (now - lastPushTick <= kIdleLimitMs) return false;
    VEX_WARNING("ControlSession timeout, last_send_control_data_tick(%u).", lastPushTick);
    return true;
  }
  if (now - ticks.sessionStart <= kIdleLimitMs) return false;
  VEX_WARNING("ControlSession timeout, session_start_tick_(%u)!", ticks.sessionStart);
  return true;
}

}  // namespace qznet
