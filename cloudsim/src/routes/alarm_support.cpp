/*
 * Stateless helpers for route handlers, except that LogHumanOperation appends to the log in the
 * world. The readers return false for bad input and give their result through a pointer, which is
 * meaningful only when they return true. What counts as a number in an id list or an optional
 * member is decided by groups::ReadNumber.
 */
#include "routes/alarm_support.h"

#include <algorithm>

#include <cstdio>
#include <ctime>

#include "routes/group_support.h"
#include "server/json_readers.h"

namespace cloudsim::alarms {

// gmtime_r fills the local struct, so concurrent requests do not share a buffer as they would with
// gmtime. 86400 gives "1970-01-02 00:00:00".
std::string ClockText(int64_t seconds) {
  const auto when = static_cast<time_t>(seconds);
  struct tm utc {};
  gmtime_r(&when, &utc);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

bool ReadIdList(const std::string& text, std::vector<int64_t>* ids) {
  ids->clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t comma = text.find(',', at);
    // The last id has no comma after it, so the end of the text stands in for one; the next start
    // then lies past the end and the loop stops.
    if (comma == std::string::npos) comma = text.size();
    int64_t id = 0;
    if (!groups::ReadNumber(text.substr(at, comma - at), &id)) return false;
    ids->push_back(id);
    at = comma + 1;
  }
  return true;
}

bool ReadJsonMember(const Request& request, const char* key, Json::Value* out) {
  const std::string* text = request.Find(key);
  return text != nullptr && ParseJson(*text, out);
}

Json::Value NumberText(int64_t value) { return Json::Value(std::to_string(value)); }

// The handler keeps the pointer, not a copy of the text, so av must outlive it, as a string
// literal does. Versions are compared as exact text.
Handler WithApiVersion(const char* av, Handler handler) {
  return [av, handler](const Request& request, RouteContext& context) {
    if (request.Value("av") != av) return groups::Missing(std::string("av must be ") + av);
    return handler(request, context);
  };
}

Json::Value PageOf(const Json::Value& all, int64_t pageNum, int64_t pageSize) {
  if (pageNum < 1) pageNum = 1;
  if (pageSize < 1) pageSize = 20;
  Json::Value data(Json::objectValue);
  data["page_num"] = static_cast<Json::Int64>(pageNum);
  data["page_size"] = static_cast<Json::Int64>(pageSize);
  data["total"] = all.size();
  Json::Value list(Json::arrayValue);
  // Page 2 of size 20 covers elements 20 to 39. A page past the end has an empty list, while
  // "total" still counts all elements.
  const int64_t first = (pageNum - 1) * pageSize;
  for (int64_t i = first; i < first + pageSize && i < static_cast<int64_t>(all.size()); ++i) {
    list.append(all[static_cast<Json::ArrayIndex>(i)]);
  }
  data["list"] = list;
  return data;
}

bool ReadOptional(const Request& request, const char* key, int64_t fallback, int64_t* value) {
  const std::string* text = request.Find(key);
  if (text == nullptr) {
    *value = fallback;
    return true;
  }
  return groups::ReadNumber(*text, value);
}

void LogHumanOperation(RouteContext& context, const std::string& contents) {
  std::vector<OperationEntry>& log = context.world().humanAlarms.log;
  OperationEntry entry;
  // Takes the id after the largest in the log rather than relying on the log's length or order.
  for (const OperationEntry& earlier : log) entry.id = std::max(entry.id, earlier.id);
  ++entry.id;
  // An entry made without a signed-in account is logged under user 0.
  entry.userId = context.account() != nullptr ? context.account()->userId : 0;
  entry.module = "human_alarm";
  entry.createTime = ClockText(context.NowSeconds());
  entry.ip = "127.0.0.1";
  entry.contents = contents;
  log.push_back(std::move(entry));
}

bool ReadDate(const std::string& text, int64_t* day) {
  int year = 0;
  int month = 0;
  int date = 0;
  // sscanf stops after the third number, which is why a time of day behind the date does no harm.
  // "2026-3-7" becomes 20260000 + 300 + 7 = 20260307, so later dates are larger numbers.
  if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &date) != 3 || month < 1 || month > 12 || date < 1 ||
      date > 31) {
    return false;
  }
  *day = int64_t{year} * 10000 + month * 100 + date;
  return true;
}

}  // namespace cloudsim::alarms
