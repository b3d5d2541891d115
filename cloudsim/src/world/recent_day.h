#pragma once
// Moments of a world that follow the day it is read: an entry with
// "days_back" N is dated N days before that day, and its time field holds
// the time of day alone ("HH:MM:SS"), so a world keeps data inside a page's
// default range of the last days.
#include <json/json.h>

#include <string>

namespace cloudsim {
namespace worldread {

// "YYYY-MM-DD " + timeOfDay for the local day daysBack days before today.
std::string RecentDayTime(int daysBack, const std::string& timeOfDay, const std::string& where);

// The entry's `key` as written, or dated by its "days_back" when it has one.
std::string DatedText(const Json::Value& entry, const char* key, const std::string& where);

}  // namespace worldread
}  // namespace cloudsim
