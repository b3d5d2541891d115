#pragma once
// Reads the world file's "store_duty" object (null: no plans and no alarm
// infos); a member of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/store_duty_world.h"

namespace cloudsim {

void ReadStoreDutyWorld(const Json::Value& storeDuty, StoreDutyWorld* out);

}  // namespace cloudsim
