#pragma once
// Reads the world file's "gb28181" and "listening" objects (null: no
// recordings, protocols, losses, audio or bindings). A member of the wrong
// type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/gb28181_world.h"
#include "cloudsim/listening_world.h"

namespace cloudsim {

void ReadGb28181World(const Json::Value& gb, Gb28181World* out);
void ReadListeningWorld(const Json::Value& listening, ListeningWorld* out);

}  // namespace cloudsim
