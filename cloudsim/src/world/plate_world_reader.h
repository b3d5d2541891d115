#pragma once
// Reads the world file's "plates" object (null: an empty plate world). A
// member of the wrong type throws worldread::WorldError. A record's pass
// is "pass_time" (local "YYYY-MM-DD hh:mm:ss") or "pass_offset" (seconds
// from the reading, negative in the past, written as local time).
#include <json/json.h>

#include <string>

#include "cloudsim/plate_world.h"
#include "cloudsim/world.h"

namespace cloudsim {

void ReadPlateWorld(const Json::Value& plates, PlateWorld* out);
// A record's relative "picture_file" names a file beside the world file in
// `worldFolder`.
void PlacePlatePictures(const std::string& worldFolder, PlateWorld* plates);
// Every plate record with recorded seconds adds a recorded period around
// its pass to the camera whose serial the record names.
void RecordPlatePassesOnCameras(World* world);

}  // namespace cloudsim
