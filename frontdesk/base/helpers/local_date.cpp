/*
 * Converts between seconds since 1970 and local calendar fields, and counts the days of a month.
 * Both splitting functions share LocalDateBrokenDown, which uses localtime_r so that the result
 * lands in the caller's own structure rather than in a shared buffer.
 */
#include "base/helpers/local_date.h"

#include <ctime>

namespace {

std::tm LocalDateBrokenDown(int64_t t) {
  const std::time_t value = static_cast<std::time_t>(t);
  std::tm broken{};
  localtime_r(&value, &broken);
  return broken;
}

}  // namespace

void UnixTimeToLocalTime(int64_t t, LocalSystemTime* out) {
  if (!out) return;
  const std::tm broken = LocalDateBrokenDown(t);
  // The C structure counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  out->wYear = static_cast<uint16_t>(broken.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(broken.tm_mon + 1);
  out->wDayOfWeek = static_cast<uint16_t>(broken.tm_wday);
  out->wDay = static_cast<uint16_t>(broken.tm_mday);
  out->wHour = static_cast<uint16_t>(broken.tm_hour);
  out->wMinute = static_cast<uint16_t>(broken.tm_min);
  out->wSecond = static_cast<uint16_t>(broken.tm_sec);
  out->wMilliseconds = 0;
}

uint64_t LocalTimeToUnixTime(const LocalSystemTime& local) {
  std::tm broken{};
  broken.tm_year = local.wYear - 1900;
  broken.tm_mon = local.wMonth - 1;
  broken.tm_mday = local.wDay;
  broken.tm_hour = local.wHour;
  broken.tm_min = local.wMinute;
  broken.tm_sec = local.wSecond;
  // With -1, mktime works out whether daylight saving applies, so a summer time from
  // UnixTimeToLocalTime is not shifted by an hour on the way back.
  broken.tm_isdst = -1;
  const int64_t value = static_cast<int64_t>(mktime(&broken));
  return static_cast<uint32_t>(value);
}

int SplitLocalTime(int64_t t, int* year, int* month, int* day, int* hour, int* minute, int* second) {
  const std::tm broken = LocalDateBrokenDown(t);
  // Each output is optional; a null pointer skips that part.
  if (year) *year = broken.tm_year + 1900;
  if (month) *month = broken.tm_mon + 1;
  if (day) *day = broken.tm_mday;
  if (hour) *hour = broken.tm_hour;
  if (minute) *minute = broken.tm_min;
  if (second) *second = broken.tm_sec;
  return 1;
}

bool GetMonthDays(int year, int month, int* days) {
  int count = 30;
  bool known = true;
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      count = 31;
      break;
    case 2:
      // Century years are leap years only when divisible by 400: 2000 and 2024 give 29, 1900 gives
      // 28.
      count = ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
      break;
    default:
      if (month > 12) {
        count = 0;
        known = false;
      }
  }
  if (days) *days = count;
  return known;
}
