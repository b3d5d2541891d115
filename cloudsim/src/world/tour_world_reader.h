#pragma once
// Reads the world file's "tours" object (null: no tour groups, custom
// channel groups or layouts). A member of the wrong type throws
// worldread::WorldError.
#include <json/json.h>

#include "cloudsim/tour_world.h"

namespace cloudsim {

void ReadTourWorld(const Json::Value& tours, TourWorld* out);

}  // namespace cloudsim
