/*
 * Converts between the process clock's milliseconds, local calendar fields and seconds since 1970.
 */
#include "local_time.h"

#include "vexor/base/clock.h"

namespace corekit {

LocalStamp LocalNow() {
  // One reading supplies both parts, so the millisecond belongs to the same second as the fields:
  // 1500 gives second 1, millisecond 500.
  const int64_t ms = vexbase::Clock().WallTimeMs();
  const time_t seconds = static_cast<time_t>(ms / 1000);
  LocalStamp stamp{};
  localtime_r(&seconds, &stamp.fields);
  stamp.millisecond = static_cast<int>(ms % 1000);
  return stamp;
}

int64_t NowSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = 0;
  return static_cast<int64_t>(mktime(&fields));
}

}  // namespace corekit
