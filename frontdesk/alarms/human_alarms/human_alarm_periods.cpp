/*
 * Checks the daily periods of a plan for overlaps, words the problem found, and writes the periods
 * as JSON. CheckPeriods paints one period after another onto a map with one byte per minute, using
 * the period's index plus one as its mark, so a minute already painted tells which earlier period
 * is met. PeriodProblemText needs the same vector the check ran on, because a problem holds only
 * indexes into it.
 */
#include "alarms/human_alarms/human_alarm_periods.h"

#include <array>
#include <cstdio>
#include <cwchar>

#include "ui/lang_text.h"

namespace human_alarm {
namespace {

constexpr int kHumanDayMinutes = 1440;

int HumanStartMinute(const SdkHumanAlarmTime& t) { return t.start_hour * 60 + t.start_minute; }
int HumanEndMinute(const SdkHumanAlarmTime& t) { return t.end_hour * 60 + t.end_minute; }

// Marks the minutes of `period` with `mark`; the earlier mark met first
// (0 when none). Minutes outside the day are ignored.
int HumanMarkPeriod(std::array<unsigned char, kHumanDayMinutes>& day, const SdkHumanAlarmTime& period,
                    unsigned char mark) {
  const int start = HumanStartMinute(period);
  const int end = HumanEndMinute(period);
  auto markRange = [&](int from, int to) -> int {
    for (int minute = from; minute <= to; ++minute) {
      if (minute < 0 || minute >= kHumanDayMinutes) continue;
      // A shared boundary minute counts as a meeting: 08:00-12:00 paints 480 to 720, so
      // 12:00-14:00 stops at 720.
      if (day[static_cast<size_t>(minute)] != 0) return day[static_cast<size_t>(minute)];
      day[static_cast<size_t>(minute)] = mark;
    }
    return 0;
  };
  if (end >= start) return markRange(start, end);
  // 22:00-06:00 paints 1320 to 1439 here and 0 to 360 below.
  if (int met = markRange(start, kHumanDayMinutes - 1)) return met;
  return markRange(0, end);
}

}  // namespace

PeriodProblem CheckPeriods(const std::vector<SdkHumanAlarmTime>& periods) {
  PeriodProblem problem;
  if (periods.empty()) return problem;
  if (HumanStartMinute(periods[0]) == HumanEndMinute(periods[0])) {
    problem.row = 0;
    return problem;
  }
  if (periods.size() < 2) return problem;
  std::array<unsigned char, kHumanDayMinutes> day{};
  for (size_t c = 0; c < periods.size(); ++c) {
    if (HumanStartMinute(periods[c]) == HumanEndMinute(periods[c])) {
      problem.row = static_cast<int>(c);
      return problem;
    }
    // Marks start at 1 because 0 stands for a free minute; met - 1 turns the mark back into an
    // index.
    if (int met = HumanMarkPeriod(day, periods[c], static_cast<unsigned char>(c + 1))) {
      problem.row = static_cast<int>(c);
      problem.earlier = met - 1;
      return problem;
    }
  }
  return problem;
}

std::wstring PeriodProblemText(const PeriodProblem& problem, const std::vector<SdkHumanAlarmTime>& periods) {
  if (problem.row < 0) return std::wstring();
  if (problem.earlier < 0 || static_cast<size_t>(problem.earlier) >= periods.size())
    return LangText("STRING_STORETIME_TIP_DTL");
  const SdkHumanAlarmTime& m = periods[static_cast<size_t>(problem.earlier)];
  const std::wstring format = LangText("STRING_STORETIME_FORMAT_DTL");
  wchar_t text[256] = {};
  // The language text is the format and must take these four integers in this order.
  std::swprintf(text, 256, format.c_str(), m.start_hour, m.start_minute, m.end_hour, m.end_minute);
  return text;
}

std::string PeriodsJson(const std::vector<SdkHumanAlarmTime>& periods) {
  std::string json = "[";
  for (size_t i = 0; i < periods.size(); ++i) {
    const SdkHumanAlarmTime& p = periods[i];
    char item[80] = {};
    // The comma goes in front of each item but the first, so no trailing comma has to be removed.
    std::snprintf(item, sizeof(item), "%s{\"s_tm\":\"%02d:%02d\",\"e_tm\":\"%02d:%02d\"}", i ? "," : "", p.start_hour,
                  p.start_minute, p.end_hour, p.end_minute);
    json += item;
  }
  return json + "]";
}

}  // namespace human_alarm
