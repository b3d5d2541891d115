#pragma once
// The client's date functions: seconds since 1970 to and from the local
// broken-down time of the system's time-zone rules.
#include <cstdint>

// A broken-down local time; the month runs from 1 to 12, the day of the week
// from 0 (Sunday).
struct LocalSystemTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

void UnixTimeToLocalTime(int64_t t, LocalSystemTime* out);
// Only the low 32 bits of the result survive; the high word is 0.
uint64_t LocalTimeToUnixTime(const LocalSystemTime& local);
// Always 1.
int SplitLocalTime(int64_t t, int* year, int* month, int* day, int* hour, int* minute, int* second);
// False (and 0 days) for a month above 12.
bool GetMonthDays(int year, int month, int* days);
