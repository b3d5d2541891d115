#pragma once
// Readers and writers the store-duty and human-alarm routes share: the
// simulator clock as the service's time text, id lists, JSON members of a
// form, numbers as decimal text and the API-version check.
#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cloudsim/simulator.h"

namespace cloudsim::alarms {

// "YYYY-MM-DD hh:mm:ss" of seconds since 1970 (UTC).
std::string ClockText(int64_t seconds);
// Decimal ids joined by ","; an empty text is an empty list. False for
// anything else.
bool ReadIdList(const std::string& text, std::vector<int64_t>* ids);
// The JSON value of a request member; false when absent or not JSON.
bool ReadJsonMember(const Request& request, const char* key, Json::Value* out);
// A number as the service sends it: decimal text.
Json::Value NumberText(int64_t value);
// Refuses a request whose "av" is not `av` before running the handler.
Handler WithApiVersion(const char* av, Handler handler);
// The page `pageNum` (from 1) of `pageSize` elements of `all`, with the
// paging members of the service's lists; a page number or size below 1
// counts as 1 and 20.
Json::Value PageOf(const Json::Value& all, int64_t pageNum, int64_t pageSize);
// The decimal value of a request member; `fallback` when absent, false when
// not a number.
bool ReadOptional(const Request& request, const char* key, int64_t fallback, int64_t* value);

// Appends an entry by the request's user to the human-alarm operation log.
void LogHumanOperation(RouteContext& context, const std::string& contents);
// A "Y-M-D" date (leading zeros optional) as the number YYYYMMDD; the date
// part of a "YYYY-MM-DD hh:mm:ss" text likewise. False when it is none.
bool ReadDate(const std::string& text, int64_t* day);

}  // namespace cloudsim::alarms
