/*
 * Writes JSON values as one-line text, and replaces a chosen member with a value of another JSON
 * type while leaving the rest of the tree as it was.
 */
#include "server/json_util.h"

#include <memory>

namespace cloudsim {

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

namespace {

Json::Value OtherType(const Json::Value& value) {
  switch (value.type()) {
    case Json::objectValue: {
      Json::Value array(Json::arrayValue);
      array.append(value);
      return array;
    }
    case Json::arrayValue: {
      Json::Value object(Json::objectValue);
      object["items"] = value;
      return object;
    }
    case Json::stringValue:
      return Json::Value(12345);
    case Json::nullValue:
      return Json::Value(Json::objectValue);
    default:
      // Only numbers and booleans get here: true becomes "true".
      return Json::Value(value.asString());
  }
}

}  // namespace

bool ChangeTypeAt(Json::Value* root, std::string_view path) {
  Json::Value* node = root;
  while (!path.empty()) {
    const size_t dot = path.find('.');
    const std::string name(path.substr(0, dot));
    // Checked first because operator[] would add a missing name to the tree. Arrays cannot be
    // stepped into.
    if (!node->isObject() || !node->isMember(name)) return false;
    node = &(*node)[name];
    // For "data.id" the first pass steps into data and leaves "id"; the second leaves an empty
    // path, ending the loop on the member to change.
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  }
  *node = OtherType(*node);
  return true;
}

Json::Value AsText(int64_t value) { return Json::Value(std::to_string(value)); }

Answer JsonEnvelope(int code, std::string_view msg, const Json::Value& data) {
  return Answer::Envelope(code, msg, CompactJson(data));
}

}  // namespace cloudsim
