#pragma once
// Reads the device media and recorded periods of a world file: the world's
// "device_media" and "device_records" are the defaults of every device, a
// device's own "media" and "records" replace them.
#include "cloudsim/device_media.h"

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

// The member `key` of `holder`, `fallback` when absent; a value out of
// range throws worldread::WorldError naming its place. A period of two
// numbers not above 0 counts back from `nowSeconds` (the start).
DeviceMedia ReadDeviceMedia(const Json::Value& holder, const char* key, const std::string& where,
                            const DeviceMedia& fallback);
std::vector<RecordPeriod> ReadRecordPeriods(const Json::Value& holder, const char* key, const std::string& where,
                                            const std::vector<RecordPeriod>& fallback, int64_t nowSeconds);

}  // namespace cloudsim
