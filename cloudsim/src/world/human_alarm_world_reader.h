#pragma once
// Reads the world file's "human_alarms" object (null: none of it); a member
// of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/human_alarm_world.h"

namespace cloudsim {

void ReadHumanAlarmWorld(const Json::Value& humanAlarms, HumanAlarmWorld* out);

}  // namespace cloudsim
