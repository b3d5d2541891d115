/*
 * Turns the quick ranges into a start and a day count, recognises such a range again, and converts
 * dates between edit text and seconds. Callers pass `now` in and nothing is kept between calls.
 * QuickRangeAt and MatchQuickRange share HumanDaysBack, which keeps the highlighted button in step
 * with the range it sets. Day counts leave out the first day, so today alone is 0.
 */
#include "alarms/human_alarms/human_alarm_dates.h"

#include <cstdio>
#include <cwchar>

#include "base/helpers/local_date.h"

namespace human_alarm {
namespace {

constexpr int64_t kHumanDaySeconds = 86400;
constexpr int kHumanFirstYear = 2017;

int HumanMonthDays(int year, int month) {
  int days = 0;
  GetMonthDays(year, month, &days);
  return days;
}

// Days of the month before the current one (December for January).
int HumanPreviousMonthDays(const LocalSystemTime& today) {
  return today.wMonth == 1 ? 31 : HumanMonthDays(today.wYear, today.wMonth - 1);
}

// Today's day number plus the days of the two months before.
int HumanThreeMonthDays(const LocalSystemTime& today) {
  // For January the two months before are December and November, 31 + 30 = 61 days; for February
  // they are January and December, 62. On 15 January the range goes back 15 + 61 - 1 = 75 days, to
  // 1 November.
  if (today.wMonth == 1) return today.wDay + 61;
  if (today.wMonth == 2) return today.wDay + 62;
  return today.wDay + HumanMonthDays(today.wYear, today.wMonth - 1) + HumanMonthDays(today.wYear, today.wMonth - 2);
}

int64_t HumanMidnightOf(int64_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  local.wHour = local.wMinute = local.wSecond = 0;
  return static_cast<int64_t>(LocalTimeToUnixTime(local));
}

int32_t HumanDaysBack(QuickRange range, const LocalSystemTime& today) {
  switch (range) {
    case QuickRange::kToday: return 0;
    case QuickRange::kSevenDays: return 6;
    case QuickRange::kThisWeek: return today.wDayOfWeek;
    case QuickRange::kThisMonth: return today.wDay - 1;
    case QuickRange::kLastMonth: return HumanPreviousMonthDays(today) - 1;
    case QuickRange::kThreeMonths: return HumanThreeMonthDays(today) - 1;
    case QuickRange::kNone: break;
  }
  return 0;
}

}  // namespace

DayRange QuickRangeAt(QuickRange range, int64_t now) {
  LocalSystemTime today;
  UnixTimeToLocalTime(now, &today);
  DayRange out;
  out.days = HumanDaysBack(range, today);
  out.start = now - out.days * kHumanDaySeconds;
  // Moves the end from today to the last day of the month before. On 15 March of a common year
  // days is 27 and the start lies 27 + 15 = 42 days back, on 1 February.
  if (range == QuickRange::kLastMonth) out.start -= today.wDay * kHumanDaySeconds;
  return out;
}

QuickRange MatchQuickRange(int64_t start, int32_t days, int64_t now) {
  LocalSystemTime today;
  UnixTimeToLocalTime(now, &today);
  const int64_t today0 = HumanMidnightOf(now);
  const int64_t end = start + static_cast<int64_t>(days) * kHumanDaySeconds;
  // Ranges that end today are compared by length alone, and the first match wins: on the 1st of a
  // month both today and this month are 0 days, and today is returned.
  if (end >= today0 && end < today0 + kHumanDaySeconds) {
    for (QuickRange range : {QuickRange::kToday, QuickRange::kSevenDays, QuickRange::kThisWeek, QuickRange::kThisMonth,
                             QuickRange::kThreeMonths}) {
      if (days == HumanDaysBack(range, today)) return range;
    }
    return QuickRange::kNone;
  }
  LocalSystemTime first = today;
  first.wDay = 1;
  first.wHour = first.wMinute = first.wSecond = 0;
  if (first.wMonth == 1) {
    first.wMonth = 12;
    first.wYear = static_cast<uint16_t>(first.wYear - 1);
  } else {
    first.wMonth = static_cast<uint16_t>(first.wMonth - 1);
  }
  const int64_t first0 = static_cast<int64_t>(LocalTimeToUnixTime(first));
  // The start may lie anywhere within the first day, because ranges carry the time of day of
  // `now`.
  if (start >= first0 && start < first0 + kHumanDaySeconds && days == HumanPreviousMonthDays(today) - 1)
    return QuickRange::kLastMonth;
  return QuickRange::kNone;
}

TypedDate CorrectTypedDate(const std::wstring& text, int64_t now) {
  LocalSystemTime today;
  UnixTimeToLocalTime(now, &today);
  TypedDate date;
  std::swscanf(text.c_str(), L"%d-%02d-%02d", &date.year, &date.month, &date.day);
  // Year, month and day are corrected in this order, as each check depends on the part before. On
  // 2024-05-10 a typed 2024-08-20 first gets month 5, and only then is day 20 too late and becomes
  // 10.
  if (date.year > today.wYear || date.year < kHumanFirstYear) date.year = today.wYear;
  const bool thisYear = date.year == today.wYear;
  if ((thisYear && date.month > today.wMonth) || date.month < 1) date.month = today.wMonth;
  const bool thisMonth = thisYear && date.month == today.wMonth;
  if ((thisMonth && date.day > today.wDay) || date.day < 1) date.day = today.wDay;
  return date;
}

std::wstring TypedDateText(const TypedDate& date) {
  wchar_t text[40] = {};
  std::swprintf(text, 40, L"%d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::wstring LocalDateText(int64_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  wchar_t text[40] = {};
  std::swprintf(text, 40, L"%4d-%02d-%02d", local.wYear, local.wMonth, local.wDay);
  return text;
}

bool ReadLocalDate(const std::wstring& text, int64_t now, int64_t* out) {
  int year = 0, month = 0, day = 0;
  if (std::swscanf(text.c_str(), L"%d-%02d-%02d", &year, &month, &day) != 3) return false;
  if (year < 1970 || year > 9999) return false;
  LocalSystemTime local;
  UnixTimeToLocalTime(now, &local);
  local.wYear = static_cast<uint16_t>(year);
  local.wMonth = static_cast<uint16_t>(month);
  local.wDay = static_cast<uint16_t>(day);
  *out = static_cast<int64_t>(LocalTimeToUnixTime(local));
  return true;
}

}  // namespace human_alarm
