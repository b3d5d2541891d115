#pragma once
// Reads the world file's "events" object (null: no levels, templates or
// events). "levels", "templates" and "report_templates" are lists as the
// service sends them; each entry of "items" is an event as the event list
// sends it, with "event_id", "store_id", "event_status" and an optional
// "examine_id". A member of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/event_world.h"

namespace cloudsim {

void ReadEventWorld(const Json::Value& events, EventWorld* out);

}  // namespace cloudsim
