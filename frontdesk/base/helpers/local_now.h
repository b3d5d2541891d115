#pragma once
// The present moment of the client's clock in seconds since 1970, and the
// local date texts the analytics pages send and show.
#include <cstdint>
#include <string>

#include "base/helpers/local_date.h"

// The wall time of vexbase::Clock() (the manual clock in tests), whole
// seconds.
int64_t ClockNowSeconds();
// The local broken-down time of t.
LocalSystemTime LocalTimeAt(int64_t t);
// "YYYY-MM-DD".
std::string LocalDayText(int year, int month, int day);
// "YYYY-MM-DD hh:mm:ss" of the day `d` at the given time of day.
std::string LocalDayTimeText(const LocalSystemTime& d, int hour, int minute, int second);
