/*
 * Converts between Value trees and AMF0 bytes. Encoding writes a marker byte for the kind, then
 * the content, and recurses into object members. Decoding walks the same layout with one
 * forward-moving offset, and a failure at any level travels up as false and ends the whole decode.
 * Strings and member names share one layout, a two-byte length followed by the bytes.
 */
#include "amf0.h"

#include <cstring>

namespace cloudsim::amf0 {
namespace {

constexpr uint8_t kMarkerNumber = 0x00;
constexpr uint8_t kMarkerBoolean = 0x01;
constexpr uint8_t kMarkerString = 0x02;
constexpr uint8_t kMarkerObject = 0x03;
constexpr uint8_t kMarkerNull = 0x05;
constexpr uint8_t kMarkerUndefined = 0x06;
constexpr uint8_t kMarkerEcmaArray = 0x08;
constexpr uint8_t kMarkerObjectEnd = 0x09;
// A top-level value has depth 0, so values down to depth 16 are read and one at 17 is refused.
// This bounds the recursion on nested input.
constexpr int kMaxDepth = 16;

// High byte first: 300 is written as 01 2C.
void PutU16(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  PutU16(out, name.size());
  out.insert(out.end(), name.begin(), name.end());
}

// Borrows the bytes, which must outlive it. Each reader checks what is left before it moves, so
// offset_ never passes size_ and size_ - offset_ cannot wrap around.
class Decoder {
 public:
  Decoder(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool AtEnd() const { return offset_ == size_; }

  // Reads one value at the current offset. After false the value may be half filled and the offset
  // may stand inside it, so decoding cannot resume.
  bool Read(Value& value, int depth) {
    uint8_t marker = 0;
    if (depth > kMaxDepth || !Byte(marker)) return false;
    switch (marker) {
      case kMarkerNumber:
        value.kind = Kind::kNumber;
        return ReadDouble(value.number);
      case kMarkerBoolean: {
        uint8_t flag = 0;
        value.kind = Kind::kBoolean;
        if (!Byte(flag)) return false;
        // Any nonzero byte counts as true.
        value.boolean = flag != 0;
        return true;
      }
      case kMarkerString:
        value.kind = Kind::kString;
        return ReadShortText(value.text);
      case kMarkerObject:
        value.kind = Kind::kObject;
        return ReadMembers(value, depth);
      case kMarkerEcmaArray:
        value.kind = Kind::kObject;
        // The count is a hint only; the end marker closes the array.
        return Skip(4) && ReadMembers(value, depth);
      case kMarkerNull:
        value.kind = Kind::kNull;
        return true;
      case kMarkerUndefined:
        value.kind = Kind::kUndefined;
        return true;
      default:
        return false;
    }
  }

 private:
  bool Byte(uint8_t& out) {
    if (offset_ >= size_) return false;
    out = bytes_[offset_++];
    return true;
  }
  bool Skip(size_t count) {
    if (size_ - offset_ < count) return false;
    offset_ += count;
    return true;
  }
  bool ReadDouble(double& out) {
    if (size_ - offset_ < 8) return false;
    uint64_t bits = 0;
    // Shifting the bytes in, most significant first, gives the same bits on hosts of either byte
    // order; memcpy then reinterprets them as a double.
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | bytes_[offset_++];
    std::memcpy(&out, &bits, sizeof out);
    return true;
  }
  bool ReadShortText(std::string& out) {
    if (size_ - offset_ < 2) return false;
    size_t length = (static_cast<size_t>(bytes_[offset_]) << 8) | bytes_[offset_ + 1];
    offset_ += 2;
    if (size_ - offset_ < length) return false;
    out.assign(reinterpret_cast<const char*>(bytes_ + offset_), length);
    offset_ += length;
    return true;
  }
  bool ReadMembers(Value& value, int depth) {
    for (;;) {
      std::string name;
      if (!ReadShortText(name)) return false;
      // An object ends with an empty name and the end marker, 00 00 09. An empty name before
      // another marker is an ordinary member, and input that stops after the name fails in Read.
      if (name.empty() && offset_ < size_ && bytes_[offset_] == kMarkerObjectEnd) {
        ++offset_;
        return true;
      }
      Value member;
      // Nesting grows here alone, which is what the depth limit counts.
      if (!Read(member, depth + 1)) return false;
      value.members.emplace_back(std::move(name), std::move(member));
    }
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace

// With duplicate names the first member wins. The pointer leads into members and is lost when that
// vector changes.
const Value* Value::Member(const std::string& name) const {
  for (const auto& member : members)
    if (member.first == name) return &member.second;
  return nullptr;
}

Value Number(double value) {
  Value v;
  v.kind = Kind::kNumber;
  v.number = value;
  return v;
}

Value Boolean(bool value) {
  Value v;
  v.kind = Kind::kBoolean;
  v.boolean = value;
  return v;
}

Value String(std::string value) {
  Value v;
  v.kind = Kind::kString;
  v.text = std::move(value);
  return v;
}

// A default Value already has the null kind.
Value Null() { return Value{}; }

Value Object(std::vector<std::pair<std::string, Value>> members) {
  Value v;
  v.kind = Kind::kObject;
  v.members = std::move(members);
  return v;
}

// Appends to out and keeps what is there. Decoded ECMA arrays have the object kind, so they are
// written back as plain objects.
void Encode(const Value& value, std::vector<uint8_t>& out) {
  switch (value.kind) {
    case Kind::kNumber: {
      out.push_back(kMarkerNumber);
      uint64_t bits = 0;
      std::memcpy(&bits, &value.number, sizeof bits);
      // The number goes out most significant byte first: 1.0 becomes 3F F0 and six zero bytes.
      for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
      break;
    }
    case Kind::kBoolean:
      out.push_back(kMarkerBoolean);
      out.push_back(value.boolean ? 1 : 0);
      break;
    case Kind::kString:
      out.push_back(kMarkerString);
      PutName(out, value.text);
      break;
    case Kind::kObject:
      out.push_back(kMarkerObject);
      for (const auto& member : value.members) {
        PutName(out, member.first);
        Encode(member.second, out);
      }
      PutU16(out, 0);
      out.push_back(kMarkerObjectEnd);
      break;
    case Kind::kNull:
      out.push_back(kMarkerNull);
      break;
    case Kind::kUndefined:
      out.push_back(kMarkerUndefined);
      break;
  }
}

// Values stand back to back with no count or separator, as DecodeAll expects them.
std::vector<uint8_t> EncodeAll(const std::vector<Value>& values) {
  std::vector<uint8_t> out;
  for (const Value& value : values) Encode(value, out);
  return out;
}

// Appends to values. Empty input succeeds and adds nothing; on failure the values decoded before
// the bad one stay in the list.
bool DecodeAll(const uint8_t* bytes, size_t size, std::vector<Value>& values) {
  Decoder decoder(bytes, size);
  while (!decoder.AtEnd()) {
    Value value;
    if (!decoder.Read(value, 0)) return false;
    values.push_back(std::move(value));
  }
  return true;
}

}  // namespace cloudsim::amf0
