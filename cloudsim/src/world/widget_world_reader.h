#pragma once
// Reads the world file's "widgets" object (null: an empty widget world).
// A member of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/widget_world.h"

namespace cloudsim {

void ReadWidgetWorld(const Json::Value& widgets, WidgetWorld* out);

}  // namespace cloudsim
