#pragma once
// Reads the world file's "missions" list (missing: none). Each entry has
// "mission_id", "title", "template_id", "store_ids" and optionally
// "exceed_status" (1 = expired), "start_time", "end_time", "cycle",
// "frequency", "examine_store_count", "examine_count" and "all_count"
// (two inspections per store when missing). A member of the wrong type
// throws worldread::WorldError.
#include <json/json.h>

#include <vector>

#include "cloudsim/mission_world.h"

namespace cloudsim {

void ReadMissionWorld(const Json::Value& root, std::vector<Mission>* out);

}  // namespace cloudsim
