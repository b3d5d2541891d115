/*
 * Parses JSON text and reads typed members out of the result. The readers of single members and
 * lists all go through Member, which separates an absent member (null, turned into a fallback or
 * an empty list by its callers) from one of the wrong type (WorldError). The `where` text passed
 * down is used only to name the place in that error.
 */
#include "server/json_readers.h"

#include <memory>

namespace cloudsim {

bool ParseJson(std::string_view text, Json::Value* out, std::string* error) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string message;
  // jsoncpp throws on some input, such as nesting beyond its stack limit, instead of returning
  // false; both end up as false with a message.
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

}  // namespace cloudsim

namespace cloudsim::worldread {

const Json::Value& Member(const Json::Value& object, const char* key, Json::ValueType type,
                          const std::string& where) {
  // Static because a reference to it is returned and must outlive the call.
  static const Json::Value kNull;
  if (!object.isMember(key)) return kNull;
  const Json::Value& value = object[key];
  // An explicit null in the file fails this test too, so a null result means the member is absent.
  // isIntegral also accepts a whole-valued real such as 3.0.
  const bool fits = type == Json::intValue ? value.isIntegral() : value.type() == type;
  if (!fits) throw WorldError(where + "." + key + " has the wrong type");
  return value;
}

std::string Text(const Json::Value& object, const char* key, const std::string& where, std::string fallback) {
  const Json::Value& value = Member(object, key, Json::stringValue, where);
  return value.isNull() ? fallback : value.asString();
}

int64_t Number(const Json::Value& object, const char* key, const std::string& where, int64_t fallback) {
  const Json::Value& value = Member(object, key, Json::intValue, where);
  return value.isNull() ? fallback : value.asInt64();
}

int Small(const Json::Value& object, const char* key, const std::string& where, int fallback) {
  return static_cast<int>(Number(object, key, where, fallback));
}

const Json::Value& List(const Json::Value& object, const char* key, const std::string& where) {
  static const Json::Value kEmpty(Json::arrayValue);
  const Json::Value& value = Member(object, key, Json::arrayValue, where);
  return value.isNull() ? kEmpty : value;
}

std::vector<int64_t> IdList(const Json::Value& object, const char* key, const std::string& where) {
  std::vector<int64_t> ids;
  const Json::Value& list = List(object, key, where);
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    // With where "accounts[2]" and key "ids", the list [7, "x"] reports "accounts[2].ids[1]".
    if (!list[i].isIntegral()) throw WorldError(At(where + "." + key, i) + " has the wrong type");
    ids.push_back(list[i].asInt64());
  }
  return ids;
}

std::string At(const std::string& where, Json::ArrayIndex i) { return where + "[" + std::to_string(i) + "]"; }

}  // namespace cloudsim::worldread
