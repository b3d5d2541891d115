#pragma once
// The simulator's JSON readers, all in one place: ParseJson for any text the
// simulator reads (request members, control commands, world files), and the
// readers of a world file's members, shared by every part of the world: a
// member of the wrong type throws WorldError with its place in the file
// ("accounts[2].roles[0].role_id has the wrong type"); ParseWorld catches it.
#include <json/json.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cloudsim {

// Parses `text` (comments refused, nothing after the value); false when it
// is not JSON, with jsoncpp's message in *error. Never throws.
bool ParseJson(std::string_view text, Json::Value* out, std::string* error = nullptr);

}  // namespace cloudsim

namespace cloudsim::worldread {

struct WorldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The member `key` of `object` when it has the type (intValue: any
// integer); null when absent.
const Json::Value& Member(const Json::Value& object, const char* key, Json::ValueType type, const std::string& where);
std::string Text(const Json::Value& object, const char* key, const std::string& where, std::string fallback = {});
int64_t Number(const Json::Value& object, const char* key, const std::string& where, int64_t fallback = 0);
int Small(const Json::Value& object, const char* key, const std::string& where, int fallback = 0);
// An array member; an empty array when absent.
const Json::Value& List(const Json::Value& object, const char* key, const std::string& where);
// An array member of integers (user ids and the like); empty when absent.
std::vector<int64_t> IdList(const Json::Value& object, const char* key, const std::string& where);
// "where[i]", the place of an array element.
std::string At(const std::string& where, Json::ArrayIndex i);

// Calls read(element, "place[i]") for each element of `list`.
template <typename Read>
void ForEach(const Json::Value& list, const std::string& place, Read read) {
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) read(list[i], At(place, i));
}

// ForEach over the array member `key` of the object at `where`, its
// elements placed at "where.key[i]".
template <typename Read>
void ForEachOf(const Json::Value& object, const char* key, const std::string& where, Read read) {
  const Json::Value& list = List(object, key, where);
  ForEach(list, where + "." + key, read);
}

// Appends read(element, place) for each element of the array member `key`.
template <typename Item>
void AppendEachOf(const Json::Value& object, const char* key, const std::string& where,
                  Item (*read)(const Json::Value&, const std::string&), std::vector<Item>* out) {
  ForEachOf(object, key, where,
            [&](const Json::Value& element, const std::string& at) { out->push_back(read(element, at)); });
}

}  // namespace cloudsim::worldread
