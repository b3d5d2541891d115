#include "server/json_util.h"

#include <memory>

namespace cloudsim {

bool ParseJson(std::string_view text, Json::Value* out, std::string* error) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string message;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), out, &message)) {
      if (error) *error = message;
      return false;
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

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
      return Json::Value(value.asString());
  }
}

}  // namespace

bool ChangeTypeAt(Json::Value* root, std::string_view path) {
  Json::Value* node = root;
  while (!path.empty()) {
    const size_t dot = path.find('.');
    const std::string name(path.substr(0, dot));
    if (!node->isObject() || !node->isMember(name)) return false;
    node = &(*node)[name];
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  }
  *node = OtherType(*node);
  return true;
}

Answer JsonEnvelope(int code, std::string_view msg, const Json::Value& data) {
  return Answer::Envelope(code, msg, CompactJson(data));
}

}  // namespace cloudsim
