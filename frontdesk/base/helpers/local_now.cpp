/*
 * Reads the clock in whole seconds and formats local dates as fixed-width text.
 */
#include "base/helpers/local_now.h"

#include <vexor/base/clock.h>

#include <cstdio>

int64_t ClockNowSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }

LocalSystemTime LocalTimeAt(int64_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  return local;
}

std::string LocalDayText(int year, int month, int day) {
  char text[16];
  // The remainders keep the fields within their widths, so the text fits the buffer: ten
  // characters for ordinary dates, and a month of 112 prints as 12.
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year % 10000, month % 100, day % 100);
  return text;
}

std::string LocalDayTimeText(const LocalSystemTime& d, int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", d.wYear % 10000, d.wMonth % 100, d.wDay % 100,
                hour % 100, minute % 100, second % 100);
  return text;
}
