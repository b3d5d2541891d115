#pragma once
// The rules of the playback page's calendar strip, apart from its controls:
// the month labels, which day buttons show and which is marked, the second a
// chosen day starts playing at, the month arrows and today from the clock.
#include <cstdint>

#include "base/helpers/local_date.h"

namespace calendar_strip {

inline constexpr uint32_t kChosenDayBorder = 0xFFF5912F;
inline constexpr uint32_t kOtherDayBorder = 0xFFEDFAFF;
inline constexpr int kFirstYear = 1970;
inline constexpr int kLastYear = 2037;

// The language key of month 1 to 12's label; null for any other month.
const char* MonthLabelKey(int month);
// Day buttons shown for a month (28 to 31); 0 for a month without a count.
int ShownDays(int year, int month);
uint32_t DayBorder(int day, int chosenDay);

// The days a row with room for `room` buttons shows of a month of `days`:
// all of them when they fit, else `room` days in a run around the chosen
// day, kept inside the month (at least the chosen day itself).
struct DayRun {
  int first = 1;
  int last = 0;
};
DayRun ShownDayRun(int days, int chosenDay, int room);

// The local time of day (year clamped to 1970..2037) at the hour, minute and
// second of `timeOfDay`; the system decides daylight saving, and a day past
// the month's end rolls into the next month.
uint32_t DayAtTimeOf(int year, int month, int day, uint32_t timeOfDay);

// One month back (step -1) or on (+1) across year ends; the day is kept
// unless the new month is shorter, then it becomes that month's last day.
LocalSystemTime StepMonth(const LocalSystemTime& date, int step);

// The local date of the process clock's now.
LocalSystemTime Today();

}  // namespace calendar_strip
