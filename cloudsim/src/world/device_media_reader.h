#pragma once
// Reads a device's "media" object and "records" list of a world file.
#include "cloudsim/device_media.h"

#include <json/json.h>

#include <string>
#include <vector>

namespace cloudsim {

// Defaults for an absent member; a value out of range throws
// worldread::WorldError naming its place.
DeviceMedia ReadDeviceMedia(const Json::Value& device, const std::string& where);
std::vector<RecordPeriod> ReadRecordPeriods(const Json::Value& device, const std::string& where);

}  // namespace cloudsim
