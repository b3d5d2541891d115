/*
 * Holds the filter choices and turns them into request texts. A calendar pick is cut to its day,
 * limited to the present and compared with the other calendar before the state is written, so a
 * refused pick changes nothing. Building the texts parses both dates again and may itself clear
 * them in the state.
 */
#include "appcenter/exam_filter_state.h"

#include <algorithm>
#include <cstdio>

namespace {

// Copying only the date fields drops the time of day: 15:30 on 10 May becomes 00:00 local time
// that day.
int64_t ExamDayStart(const LocalSystemTime& day) {
  LocalSystemTime midnight{};
  midnight.wYear = day.wYear;
  midnight.wMonth = day.wMonth;
  midnight.wDay = day.wDay;
  return static_cast<int64_t>(LocalTimeToUnixTime(midnight));
}

// A calendar that never had a day (year 0) limits nothing.
bool ExamCalendarPicked(const LocalSystemTime& day) { return day.wYear != 0; }

std::string ExamDateTimeText(int64_t t, bool endOfDay) {
  LocalSystemTime local{};
  UnixTimeToLocalTime(t, &local);
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", local.wYear, local.wMonth, local.wDay,
                endOfDay ? 23 : local.wHour, endOfDay ? 59 : local.wMinute, endOfDay ? 59 : local.wSecond);
  return text;
}

// Seconds of a "%d-%d-%d %d:%d:%d" text as local time; false when it is not one.
bool ExamTextSeconds(const std::string& text, int64_t* seconds) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // An empty text yields no six numbers and fails here, so a missing limit never takes part in a
  // range comparison.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return false;
  LocalSystemTime local{};
  local.wYear = static_cast<uint16_t>(y);
  local.wMonth = static_cast<uint16_t>(mo);
  local.wDay = static_cast<uint16_t>(d);
  local.wHour = static_cast<uint16_t>(h);
  local.wMinute = static_cast<uint16_t>(mi);
  local.wSecond = static_cast<uint16_t>(s);
  *seconds = static_cast<int64_t>(LocalTimeToUnixTime(local));
  return true;
}

template <typename Values, typename Text>
std::string JoinExamIds(const Values& values, Text text) {
  std::string joined;
  for (const auto& value : values) {
    const std::string one = text(value);
    if (one.empty()) continue;
    if (!joined.empty()) joined += ",";
    joined += one;
  }
  return joined;
}

}  // namespace

void MergeExamUserGroups(std::vector<SdkExamUserGroup>& held, const std::list<SdkExamUserGroup>& received) {
  for (const SdkExamUserGroup& group : received) {
    // A known group is skipped whole: the held copy keeps its users, and those received with the
    // duplicate are not added.
    const bool known = std::any_of(held.begin(), held.end(),
                                   [&](const SdkExamUserGroup& kept) { return kept.nRoleId == group.nRoleId; });
    if (!known) held.push_back(group);
  }
}

bool PickExamStartDate(ExamFilterState& state, const LocalSystemTime& picked, int64_t now,
                       const LocalSystemTime& endCalendar, int64_t* shown) {
  // A future day becomes `now`, so the start text then carries the current time instead of 00:00.
  const int64_t t = std::min(ExamDayStart(picked), now);
  // Days are compared: a start limited to the present moment still lies on
  // an end calendar showing today.
  LocalSystemTime startDay{};
  UnixTimeToLocalTime(t, &startDay);
  if (ExamCalendarPicked(endCalendar) && ExamDayStart(startDay) > ExamDayStart(endCalendar)) return false;
  state.startText = ExamDateTimeText(t, false);
  if (shown) *shown = t;
  return true;
}

bool PickExamEndDate(ExamFilterState& state, const LocalSystemTime& picked, int64_t now,
                     const LocalSystemTime& startCalendar, int64_t* shown) {
  const int64_t t = std::min(ExamDayStart(picked), now);
  // Both sides are day starts for a past pick, so the same day for start and end is accepted.
  if (ExamCalendarPicked(startCalendar) && ExamDayStart(startCalendar) > t) return false;
  // The text ends at 23:59:59 to include the whole picked day, while `*shown` stays at `t`.
  state.endText = ExamDateTimeText(t, true);
  if (shown) *shown = t;
  return true;
}

ExamFilterTexts BuildExamFilterTexts(ExamFilterState& state, int statusIndex, int templateTag) {
  ExamFilterTexts texts;
  // Negative ids become empty texts, which the join drops without a stray comma: 5, -1, 8 gives
  // "5,8".
  texts.storeIds = JoinExamIds(state.storeIds, [](int id) { return id < 0 ? std::string() : std::to_string(id); });
  auto userId = [](const SdkUserInfo& user) { return std::to_string(user.dwUserId); };
  texts.creatorIds = JoinExamIds(state.creators, userId);
  texts.auditorIds = JoinExamIds(state.auditors, userId);
  int64_t start = 0;
  int64_t end = 0;
  // Needs both dates to parse, so a range with only one limit passes through unchanged.
  if (ExamTextSeconds(state.startText, &start) && ExamTextSeconds(state.endText, &end) && end < start) {
    state.startText.clear();
    state.endText.clear();
  }
  texts.startTime = state.startText;
  texts.endTime = state.endText;
  // Entry 0 sends no status; the others are shifted by one, so entry 1 sends "0" and entry 3 sends
  // "2".
  if (statusIndex > 0) texts.auditStatus = std::to_string(statusIndex - 1);
  if (templateTag > 0) texts.templateIds = std::to_string(templateTag);
  return texts;
}
