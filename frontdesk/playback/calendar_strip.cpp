/*
 * Works out what the calendar strip shows and which second a chosen day stands for, from plain
 * year, month and day numbers. The functions carry nothing over between calls: StepMonth relies on
 * ShownDays for a month's length, while DayAtTimeOf and Today convert between Unix seconds and
 * local dates.
 */
#include "playback/calendar_strip.h"

#include <vexor/base/clock.h>

#include <algorithm>

namespace calendar_strip {

const char* MonthLabelKey(int month) {
  static const char* const kMonthKeys[12] = {"STRING_JAN_VEP", "STRING_FEB_VEP", "STRING_MAR_VEP", "STRING_APR_VEP",
                                             "STRING_MAY_VEP", "STRING_JUN_VEP", "STRING_JUL_VEP", "STRING_AUG_VEP",
                                             "STRING_SEP_VEP", "STRING_OCT_VEP", "STRING_NOV_VEP", "STRING_DEC_VEP"};
  return month >= 1 && month <= 12 ? kMonthKeys[month - 1] : nullptr;
}

int ShownDays(int year, int month) {
  int days = 0;
  // A month below 1 never reaches GetMonthDays, and a failed lookup gives 0 as well, which
  // ShownDayRun turns into an empty run.
  if (month < 1 || !GetMonthDays(year, month, &days)) return 0;
  return days;
}

uint32_t DayBorder(int day, int chosenDay) { return day == chosenDay ? kChosenDayBorder : kOtherDayBorder; }

DayRun ShownDayRun(int days, int chosenDay, int room) {
  if (days <= 0) return DayRun{1, 0};
  if (room >= days) return DayRun{1, days};
  const int length = std::max(room, 1);
  const int chosen = std::clamp(chosenDay, 1, days);
  // The run centres on the chosen day, then shifts to stay inside the month: 31 days, day 30 and
  // room 7 give 30 - 3 = 27, held down to 25, so days 25 to 31 show.
  const int first = std::clamp(chosen - (length - 1) / 2, 1, days - length + 1);
  return DayRun{first, first + length - 1};
}

uint32_t DayAtTimeOf(int year, int month, int day, uint32_t timeOfDay) {
  LocalSystemTime clock{};
  UnixTimeToLocalTime(timeOfDay, &clock);
  LocalSystemTime local{};
  local.wYear = static_cast<uint16_t>(std::clamp(year, kFirstYear, kLastYear));
  local.wMonth = static_cast<uint16_t>(month);
  local.wDay = static_cast<uint16_t>(day);
  local.wHour = clock.wHour;
  local.wMinute = clock.wMinute;
  local.wSecond = clock.wSecond;
  return static_cast<uint32_t>(LocalTimeToUnixTime(local));
}

LocalSystemTime StepMonth(const LocalSystemTime& date, int step) {
  LocalSystemTime moved = date;
  int month = date.wMonth + step;
  int year = date.wYear;
  if (month < 1) {
    month = 12;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  }
  moved.wYear = static_cast<uint16_t>(year);
  moved.wMonth = static_cast<uint16_t>(month);
  const int last = ShownDays(year, month);
  // January 31 stepped on by one becomes February 28 or 29; a month without a count keeps the day.
  if (last > 0 && moved.wDay > last) moved.wDay = static_cast<uint16_t>(last);
  return moved;
}

LocalSystemTime Today() {
  LocalSystemTime today{};
  UnixTimeToLocalTime(vexbase::Clock().WallTimeMs() / 1000, &today);
  return today;
}

}  // namespace calendar_strip
