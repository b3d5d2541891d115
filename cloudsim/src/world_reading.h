#pragma once
// The readers of a world file's members, shared by every part of the world:
// a member of the wrong type throws WorldError with its place in the file
// ("accounts[2].roles[0].role_id has the wrong type"); ParseWorld catches it.
#include <json/json.h>

#include <cstdint>
#include <stdexcept>
#include <string>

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
// "where[i]", the place of an array element.
std::string At(const std::string& where, Json::ArrayIndex i);

}  // namespace cloudsim::worldread
