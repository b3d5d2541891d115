#pragma once
// Reads the world file's "faces" object (null: an empty face world). A
// member of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/face_world.h"

namespace cloudsim {

void ReadFaceWorld(const Json::Value& faces, FaceWorld* out);

}  // namespace cloudsim
