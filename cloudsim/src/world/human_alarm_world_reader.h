#pragma once
// Reads the world file's "human_alarms" object (null: none of it); a member
// of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/human_alarm_world.h"

namespace cloudsim {

struct World;

void ReadHumanAlarmWorld(const Json::Value& humanAlarms, HumanAlarmWorld* out);

// Each alarm with "recorded_seconds" puts that much recording on each side
// of its alarm time on its camera, so an alarm older than the cameras'
// recorded days still plays in its detail.
void RecordHumanAlarmsOnCameras(World* world);

}  // namespace cloudsim
