#pragma once
// jsoncpp behind small helpers that never throw: the writers and the
// envelope here, the readers in json_readers.h.
#include "cloudsim/simulator.h"
#include "server/json_readers.h"

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace cloudsim {

// One-line JSON text of `value`.
std::string CompactJson(const Json::Value& value);
// Gives the member at `path` (names joined by '.', "" for the root) a value
// of another JSON type: an object becomes an array, an array an object, a
// text a number, a number or boolean a text, null an object. False when
// the path does not lead to a member.
bool ChangeTypeAt(Json::Value* root, std::string_view path);

// The service sends most identifiers as JSON text holding digits.
Json::Value AsText(int64_t value);

// The service's envelope with `data` as its "data" member.
Answer JsonEnvelope(int code, std::string_view msg, const Json::Value& data);

}  // namespace cloudsim
