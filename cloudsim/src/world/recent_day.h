#pragma once
// Moments of a world that follow the day it is read: an entry with
// "days_back" N is dated N days before that day, and its time field holds
// the time of day alone ("HH:MM:SS"), so a world keeps data inside a page's
// default range of the last days.
#include <json/json.h>

#include <cstdint>
#include <string>

namespace cloudsim {
namespace worldread {

// "YYYY-MM-DD " + timeOfDay for the local day daysBack days before today.
std::string RecentDayTime(int daysBack, const std::string& timeOfDay, const std::string& where);

// The entry's `key` as written, or dated by its "days_back" when it has
// one; an entry with "time_offset" (seconds, not above 0) is the local time
// that far from the moment the world is read, so it can lie inside the
// devices' recorded periods, which count back from that moment too.
std::string DatedText(const Json::Value& entry, const char* key, const std::string& where);

// "YYYY-MM-DD hh:mm:ss" of the local time, or of the UTC time, `seconds`
// since 1970.
std::string TimeText(int64_t seconds, bool utc);
std::string LocalTimeText(int64_t seconds);
std::string UtcTimeText(int64_t seconds);

// Seconds since 1970 of a local "YYYY-MM-DD hh:mm:ss"; false when it is
// none.
bool LocalTextSeconds(const std::string& localTime, int64_t* seconds);

// Seconds since 1970 `offset` seconds from the moment the world is read.
int64_t SecondsFromNow(int64_t offset);

// The same, kept no earlier than the start of the current UTC day, so that
// an entry dated minutes ago still falls on today when the world is read
// just after midnight.
int64_t SecondsFromNowWithinTodayUtc(int64_t offset);

}  // namespace worldread
}  // namespace cloudsim
