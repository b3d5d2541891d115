#pragma once
// The server side of the text framing: a JSON object followed by CR LF CR LF.
#include <string>

#include <json/json.h>

namespace cloudsim::record {

// Takes the first whole frame off `pending` into `frame` (its text without
// the terminator); false when none is complete yet.
bool TakeFrame(std::string* pending, std::string* frame);
// Parses a frame text; false when it is not a JSON object.
bool ParseFrame(const std::string& text, Json::Value* root);
// A server frame: {"cmd", "error", "reason", "serial", "data"} and the terminator.
std::string AnswerFrame(const std::string& cmd, int error, const std::string& reason, const std::string& serial,
                        const Json::Value& data = Json::Value(Json::objectValue));

}  // namespace cloudsim::record
