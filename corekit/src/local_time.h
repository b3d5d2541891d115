#pragma once
// Local time as the library reads it: from the process clock, so a test's
// manual clock decides every date and time stamp.
#include <cstdint>
#include <ctime>

namespace corekit {

struct LocalStamp {
  std::tm fields;
  int millisecond;
};

LocalStamp LocalNow();
int64_t NowSeconds();
// Seconds since 1970 of a local time read with daylight saving taken as off.
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second);

}  // namespace corekit
