/*
 * Reads the scan world and supplies the calendar checks that its times must pass. Commodities are
 * read before records because each record must name a known commodity, and a record's time is
 * checked after it has been built, whichever way it was given. The day functions convert between
 * date texts and day numbers and work without a time zone.
 */
#include "world/scan_world_reader.h"

#include "world/recent_day.h"

#include <chrono>
#include <cstdio>

#include "server/json_readers.h"

namespace cloudsim {
namespace {

bool ScanDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // An empty text has no wrong character but is still no number.
  return !text.empty();
}

// "hh:mm:ss" within a day.
bool ScanClockTime(std::string_view text) {
  // The length is tested first, so the fixed positions read after it exist.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  if (!ScanDigits(text.substr(0, 2)) || !ScanDigits(text.substr(3, 2)) || !ScanDigits(text.substr(6, 2))) {
    return false;
  }
  // Two-digit texts compare in the same order as their numbers, so "23" passes and "24" does not;
  // a seconds value of "60" is refused.
  return text.substr(0, 2) < "24" && text.substr(3, 2) < "60" && text.substr(6, 2) < "60";
}

std::vector<std::string> ScanImages(const Json::Value& record, const std::string& at) {
  std::vector<std::string> images;
  worldread::ForEachOf(record, "images", at, [&](const Json::Value& image, const std::string& place) {
    if (!image.isString()) throw worldread::WorldError(place + " is not a text");
    images.push_back(image.asString());
  });
  return images;
}

// Looks only at the commodities read so far, so the whole commodity list must be in place before
// the first record.
bool ScanCommodityKnown(const ScanWorld& world, const std::string& id) {
  for (const ScanCommodity& commodity : world.commodities) {
    if (commodity.id == id) return true;
  }
  return false;
}

}  // namespace

// The day is written only on success. "1970-01-02" gives 1, and "1969-12-31" gives -1.
bool ScanDayNumber(std::string_view text, int64_t* day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!ScanDigits(text.substr(0, 4)) || !ScanDigits(text.substr(5, 2)) || !ScanDigits(text.substr(8, 2))) {
    return false;
  }
  const auto number = [&](size_t from, size_t length) {
    int value = 0;
    for (const char c : text.substr(from, length)) value = value * 10 + (c - '0');
    return value;
  };
  // The digit checks above let through values such as month 13 or day 00; the calendar type holds
  // them without complaint, and ok() then rejects them along with dates like 2023-02-29.
  const std::chrono::year_month_day date{std::chrono::year(number(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                         std::chrono::day(static_cast<unsigned>(number(8, 2)))};
  if (!date.ok()) return false;
  *day = std::chrono::sys_days(date).time_since_epoch().count();
  return true;
}

// The inverse of ScanDayNumber: day 1 gives "1970-01-02".
std::string ScanDayText(int64_t day) {
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day))};
  char text[16];
  std::snprintf(text, sizeof(text), "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

bool ScanDateTimeText(std::string_view text) {
  int64_t day = 0;
  // Ten characters of date, a space and eight of time make 19. The day number is not needed here,
  // only whether the date exists.
  return text.size() == 19 && text[10] == ' ' && ScanDayNumber(text.substr(0, 10), &day) &&
         ScanClockTime(text.substr(11));
}

void ReadScanWorld(const Json::Value& scan, ScanWorld* out) {
  using worldread::Number;
  using worldread::Small;
  using worldread::Text;
  *out = ScanWorld{};
  worldread::ForEachOf(scan, "commodities", "scan", [&](const Json::Value& v, const std::string& at) {
    out->commodities.push_back(ScanCommodity{Text(v, "commodity_id", at), Text(v, "commodity_name", at),
                                             Text(v, "tread_pattern", at), Text(v, "tread_size", at)});
  });
  worldread::ForEachOf(scan, "records", "scan", [&](const Json::Value& v, const std::string& at) {
    ScanRecord record;
    record.id = Number(v, "id", at);
    record.storeId = Number(v, "store_id", at);
    record.commodityId = Text(v, "commodity_id", at);
    // Stops the whole read, so a stored record's commodity can always be found.
    if (!ScanCommodityKnown(*out, record.commodityId)) throw worldread::WorldError(at + ".commodity_id is unknown");
    record.images = ScanImages(v, at);
    // Scan times are the service's UTC times.
    record.createTime = v.isMember("create_offset")
                            ? worldread::UtcTimeText(worldread::SecondsFromNowWithinTodayUtc(Number(v, "create_offset", at)))
                            : worldread::DatedText(v, "create_time", at);
    // The text may come straight from the world file, so its form is checked before the record is
    // stored.
    if (!ScanDateTimeText(record.createTime)) {
      throw worldread::WorldError(at + ".create_time is not \"YYYY-MM-DD hh:mm:ss\"");
    }
    // Any number other than 0 counts as true.
    record.couldDestroy = Small(v, "could_destroy", at) != 0;
    out->records.push_back(std::move(record));
  });
  worldread::ForEachOf(scan, "settings", "scan", [&](const Json::Value& v, const std::string& at) {
    out->settings.push_back(ScanChannelSetting{Number(v, "device_auto_id", at), Small(v, "channel_id", at),
                                               Small(v, "scan_code_setting", at)});
  });
}

}  // namespace cloudsim
