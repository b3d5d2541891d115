#pragma once
// Reads the world file's "plates" object (null: an empty plate world). A
// member of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/plate_world.h"

namespace cloudsim {

void ReadPlateWorld(const Json::Value& plates, PlateWorld* out);

}  // namespace cloudsim
