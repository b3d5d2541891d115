/*
 * Converts between seconds since 1970 and the time texts of a world, and dates entries relative to
 * the wall clock. DatedText picks how an entry is dated and passes the work to the other
 * functions. The clock is read anew on each relative call, so two calls can differ by a second.
 */
#include "world/recent_day.h"

#include <vexor/base/clock.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "server/json_readers.h"

namespace cloudsim {
namespace worldread {

// The world's local and UTC times, written and read alike.
constexpr char kTimeTextFormat[] = "%Y-%m-%d %H:%M:%S";

// Only the date is worked out here; the time of day is appended unchecked, so a caller that needs
// a valid time must parse the result, as LocalTextSeconds does.
std::string RecentDayTime(int daysBack, const std::string& timeOfDay, const std::string& where) {
  if (daysBack < 0) throw WorldError(where + ".days_back must not be negative");
  const std::time_t moment =
      static_cast<std::time_t>(vexbase::Clock().WallTimeMs() / 1000 - static_cast<int64_t>(daysBack) * 86400);
  std::tm local{};
  localtime_r(&moment, &local);
  char date[40];
  std::snprintf(date, sizeof(date), "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return std::string(date) + " " + timeOfDay;
}

std::string DatedText(const Json::Value& entry, const char* key, const std::string& where) {
  // "time_offset" comes first: when present, neither the key nor "days_back" is read.
  if (!Member(entry, "time_offset", Json::intValue, where).isNull()) {
    const int64_t offset = Number(entry, "time_offset", where);
    if (offset > 0) throw WorldError(where + ".time_offset must not be above 0");
    return LocalTimeText(SecondsFromNow(offset));
  }
  const std::string text = Text(entry, key, where);
  // Without "days_back" the text must already be the full date and time; with it, it is the time
  // of day.
  if (Member(entry, "days_back", Json::intValue, where).isNull()) return text;
  return RecentDayTime(Small(entry, "days_back", where), text, where);
}

std::string TimeText(int64_t seconds, bool utc) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (utc) {
    gmtime_r(&when, &parts);
  } else {
    localtime_r(&when, &parts);
  }
  char text[32] = {};
  std::strftime(text, sizeof(text), kTimeTextFormat, &parts);
  return text;
}

std::string LocalTimeText(int64_t seconds) { return TimeText(seconds, false); }
std::string UtcTimeText(int64_t seconds) { return TimeText(seconds, true); }

bool LocalTextSeconds(const std::string& localTime, int64_t* seconds) {
  std::tm local{};
  std::istringstream text(localTime);
  text >> std::get_time(&local, kTimeTextFormat);
  if (text.fail()) return false;
  // A negative value makes mktime work out itself whether daylight saving time applies on that
  // date.
  local.tm_isdst = -1;
  *seconds = static_cast<int64_t>(std::mktime(&local));
  return true;
}

int64_t SecondsFromNow(int64_t offset) { return vexbase::Clock().WallTimeMs() / 1000 + offset; }

int64_t SecondsFromNowWithinTodayUtc(int64_t offset) {
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // now % 86400 is the time since UTC midnight. At 00:02:00 an offset of -300 would fall on
  // yesterday, so the result is 00:00:00 today.
  return std::max(now + offset, now - now % 86400);
}

}  // namespace worldread
}  // namespace cloudsim
