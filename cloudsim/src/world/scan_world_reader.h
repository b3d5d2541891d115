#pragma once
// Reads the world file's "scan" object (null: no commodities, records or
// settings). "commodities" have "commodity_id", "commodity_name",
// "tread_pattern" and "tread_size"; "records" have "id", "store_id",
// "commodity_id" (one of the commodities), "images" (texts),
// "create_time" ("YYYY-MM-DD hh:mm:ss") and "could_destroy" (0 or 1);
// "settings" have "device_auto_id", "channel_id" and "scan_code_setting".
// A member of the wrong type, an unknown commodity or a malformed time
// throws worldread::WorldError.
#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "cloudsim/scan_world.h"

namespace cloudsim {

void ReadScanWorld(const Json::Value& scan, ScanWorld* out);

// The calendar of the scan records, shared with their routes: the day
// number (days since 1970-01-01) of a "YYYY-MM-DD" text, false for any
// other text or a date that does not exist; and the text of a day number.
bool ScanDayNumber(std::string_view text, int64_t* day);
std::string ScanDayText(int64_t day);
// A "YYYY-MM-DD hh:mm:ss" text of a day that exists and a time of day.
bool ScanDateTimeText(std::string_view text);

}  // namespace cloudsim
