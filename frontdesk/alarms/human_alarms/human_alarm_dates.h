#pragma once
// The date filters of the human-alarm page: the six quick ranges counted
// from the local date of "now", which quick range a chosen range matches
// (the highlighted button), typed dates corrected against today, and the
// "YYYY-MM-DD" texts of the date edits. A range is a start in seconds
// since 1970 and a number of whole days; the operation log counts the same
// days in seconds. Local time of the process's time zone.
#include <cstdint>
#include <string>

namespace human_alarm {

enum class QuickRange { kToday, kSevenDays, kThisWeek, kThisMonth, kLastMonth, kThreeMonths, kNone };

struct DayRange {
  int64_t start = 0;
  int32_t days = 0;
};

// The range of a quick button at `now`.
DayRange QuickRangeAt(QuickRange range, int64_t now);
// The button a range highlights at `now` (today's ranges first, in button
// order), kNone when it matches none.
QuickRange MatchQuickRange(int64_t start, int32_t days, int64_t now);

struct TypedDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
// A typed "Y-MM-DD" (parts not read count as 0) with a year above this
// year or below 2017, a month after this month or below 1, and a day after
// today or below 1 replaced by today's.
TypedDate CorrectTypedDate(const std::wstring& text, int64_t now);
std::wstring TypedDateText(const TypedDate& date);  // "%d-%02d-%02d"
// "%4d-%02d-%02d" of the local date of t.
std::wstring LocalDateText(int64_t t);
// The date of a "Y-MM-DD" text at the local time of day of `now`; false
// unless three numbers were read.
bool ReadLocalDate(const std::wstring& text, int64_t now, int64_t* out);

}  // namespace human_alarm
