#pragma once
// The few AMF0 values the peer's command messages use: numbers, booleans,
// strings, null and objects (ECMA arrays read as objects). Decoding is
// bounded: a value that runs past its bytes or nests too deep is an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cloudsim::amf0 {

enum class Kind : uint8_t { kNumber, kBoolean, kString, kObject, kNull, kUndefined };

struct Value {
  Kind kind = Kind::kNull;
  double number = 0;
  bool boolean = false;
  std::string text;
  std::vector<std::pair<std::string, Value>> members;

  // The member called `name`; null when there is none.
  const Value* Member(const std::string& name) const;
};

Value Number(double value);
Value Boolean(bool value);
Value String(std::string value);
Value Null();
Value Object(std::vector<std::pair<std::string, Value>> members);

void Encode(const Value& value, std::vector<uint8_t>& out);
std::vector<uint8_t> EncodeAll(const std::vector<Value>& values);
// Every value of `bytes`; false when they are malformed.
bool DecodeAll(const uint8_t* bytes, size_t size, std::vector<Value>& values);

}  // namespace cloudsim::amf0
