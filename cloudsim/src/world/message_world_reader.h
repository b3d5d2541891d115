#pragma once
// Reads the world file's "messages" object (null: no messages). Each entry
// of "items" is an item as the message list sends it, with "category" (the
// service's name of its category) and "message_id"; each entry of "groups"
// a message group with "id", "title", "status" and "save_days"; each
// entry of "series" makes "count" unread items of one category. A member of
// the wrong type throws worldread::WorldError.
#include <json/json.h>

#include "cloudsim/message_world.h"

namespace cloudsim {

void ReadMessageWorld(const Json::Value& messages, MessageWorld* out);

}  // namespace cloudsim
