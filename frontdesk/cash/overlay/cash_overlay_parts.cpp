/*
 * Cuts a Unix time to its local midnight through calendar fields, so days of 23 or 25 hours fit.
 */
#include "cash/overlay/cash_overlay_parts.h"

#include "base/helpers/local_date.h"

namespace cash_overlay_parts {

int64_t LocalMidnight(int64_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  local.wHour = local.wMinute = local.wSecond = local.wMilliseconds = 0;
  return static_cast<int64_t>(LocalTimeToUnixTime(local));
}

}  // namespace cash_overlay_parts
