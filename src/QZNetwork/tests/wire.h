#pragma once
// Hand assembly of expected wire bytes for the codec tests, kept apart from
// the code under test.
#include <cstdint>
#include <string>
#include <vector>

#include "codec/byte_stream.h"

namespace codectest {

class Wire {
 public:
  Wire& U8(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Wire& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Wire& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Wire& Text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return U8(0);
  }
  Wire& Raw(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Wire& Fill(size_t count, uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return *this;
  }
  // Length byte then that many bytes of value.
  Wire& Id(uint8_t length, uint8_t value) { return U8(length).Fill(length, value); }
  Wire& Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
    return U8(a).U8(b).U8(c).U8(d).U16(port);
  }
  // Patches the first two bytes with the size.
  Wire& PatchLength() {
    bytes[0] = static_cast<uint8_t>(bytes.size());
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

// Decodes from a heap copy of exactly the given bytes, so the sanitizer
// build sees any read past the end.
template <typename Record>
bool DecodeExact(const std::vector<uint8_t>& bytes, Record& record) {
  std::vector<uint8_t> exact(bytes);
  qznet::ByteStream reader(static_cast<const uint8_t*>(exact.empty() ? nullptr : exact.data()),
                           exact.size());
  return DecodeBody(reader, record);
}

// Encodes a record's body alone.
template <typename Record>
std::vector<uint8_t> EncodeAlone(const Record& record, size_t capacity = 70000) {
  std::vector<uint8_t> buffer(capacity);
  qznet::ByteStream writer(buffer.data(), buffer.size());
  EncodeBody(writer, record);
  if (!writer.Ok()) return {};
  buffer.resize(writer.Size());
  return buffer;
}

inline uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint8_t bytes[4] = {a, b, c, d};
  uint32_t address;
  __builtin_memcpy(&address, bytes, 4);
  return address;
}

}  // namespace codectest
