#pragma once
// Reads the world file's "cash" object (null: an empty cash world). A
// member of the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/cash_world.h"

namespace cloudsim {

void ReadCashWorld(const Json::Value& cash, CashWorld* out);

// The trades with "recorded_seconds" put their minutes (the trade time read
// as local time) on the cards of the cameras bound to their till.
struct World;
void RecordCashTradesOnCameras(World* world);

}  // namespace cloudsim
