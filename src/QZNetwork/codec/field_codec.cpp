/*
 * Converts the small records shared by message bodies to and from a ByteStream. Readers check
 * lengths before copying and report trouble through the stream's ok flag, while writers clamp or
 * empty oversized data without raising an error.
 */
#include "codec/field_codec.h"

#include <cstring>

namespace qznet {

VersionWords VersionFromText(const char* text) {
  uint8_t chars[8] = {};
  // strnlen stops at 8, so a longer text is cut and needs no terminator within reach. "1.17" gives
  // 0x2E31, 0x3731, 0, 0.
  if (text) std::memcpy(chars, text, strnlen(text, sizeof chars));
  VersionWords words{};
  for (size_t i = 0; i < words.size(); ++i) {
    words[i] = static_cast<uint16_t>(chars[2 * i] | (chars[2 * i + 1] << 8));
  }
  return words;
}

// Only "1.17.08." fits into the four words; the rest of the text is not sent.
VersionWords LibraryVersion() { return VersionFromText("1.17.08.3101"); }

void WriteCodedText(ByteStream& s, const CodedText& value) {
  s.WriteU32(static_cast<uint32_t>(value.code));
  s.WriteText(value.text);
}

CodedText ReadCodedText(ByteStream& s) {
  CodedText value;
  value.code = static_cast<int32_t>(s.ReadU32());
  value.text = s.ReadText();
  // The cut comes after the whole text has been read, so the stream already stands at the next
  // field.
  if (value.text.size() > kMaxCodedTextBytes) value.text.resize(kMaxCodedTextBytes);
  return value;
}

void WriteDeviceId(ByteStream& s, const DeviceId& id) {
  uint8_t length = id.length > kMaxDeviceIdBytes ? kMaxDeviceIdBytes : id.length;
  s.WriteU8(length);
  s.WriteBytes(id.bytes, length);
}

DeviceId ReadDeviceId(ByteStream& s) {
  DeviceId id;
  id.length = s.ReadU8();
  if (!s.Ok()) {
    id.length = 0;
    return id;
  }
  // Checked before the copy into the fixed array. The returned length may then exceed the limit,
  // so check ok before using it.
  if (id.length > kMaxDeviceIdBytes) {
    s.SetOk(false);
    return id;
  }
  s.ReadBytes(id.length, id.bytes);
  return id;
}

void WriteToken(ByteStream& s, const TokenBlob& token) {
  // A token of 129 to 256 bytes is written whole, yet ReadToken refuses anything above 128.
  uint16_t length = token.length > kTokenCapacity ? kTokenCapacity : token.length;
  s.WriteU16(length);
  s.WriteBytes(token.bytes, length);
}

TokenBlob ReadToken(ByteStream& s) {
  TokenBlob token;
  token.length = s.ReadU16();
  if (!s.Ok()) {
    token.length = 0;
    return token;
  }
  if (token.length > kMaxTokenOnWire) {
    s.SetOk(false);
    return token;
  }
  s.ReadBytes(token.length, token.bytes);
  return token;
}

void WriteEndpoint(ByteStream& s, const EntryEndpoint& endpoint) {
  uint8_t address[4];
  // Copying bytes instead of writing an integer puts the address on the wire exactly as it lies in
  // memory.
  std::memcpy(address, &endpoint.address, 4);
  s.WriteBytes(address, 4);
  s.WriteU16(endpoint.port);
}

EntryEndpoint ReadEndpoint(ByteStream& s) {
  EntryEndpoint endpoint;
  uint8_t address[4] = {};
  if (s.ReadBytes(4, address)) std::memcpy(&endpoint.address, address, 4);
  uint16_t port = s.ReadU16();
  if (s.Ok()) endpoint.port = port;
  return endpoint;
}

void WriteVersion(ByteStream& s, const VersionWords& version) {
  for (uint16_t word : version) s.WriteU16(word);
}

VersionWords ReadVersion(ByteStream& s) {
  VersionWords version{};
  for (uint16_t& word : version) word = s.ReadU16();
  // A failure at any word clears all four, so no half-read version gets out.
  if (!s.Ok()) version = {};
  return version;
}

std::vector<uint8_t> ReadDataBytes(ByteStream& s, size_t count, size_t limit) {
  std::vector<uint8_t> data;
  if (!s.Ok()) return data;
  // Both checks come before the resize, so a huge length in the stream cannot cause a huge
  // allocation.
  if (count > limit || count > s.Remaining()) {
    s.SetOk(false);
    return data;
  }
  data.resize(count);
  s.ReadBytes(count, data.data());
  return data;
}

std::vector<uint8_t> ReadData16(ByteStream& s, size_t limit) {
  uint16_t length = s.ReadU16();
  // If the length itself could not be read, ReadDataBytes sees ok cleared and returns empty data.
  return ReadDataBytes(s, length, limit);
}

std::vector<uint8_t> ReadData32(ByteStream& s, size_t limit) {
  uint32_t length = s.ReadU32();
  return ReadDataBytes(s, length, limit);
}

void WriteData16(ByteStream& s, const std::vector<uint8_t>& data, size_t limit) {
  // The 0xFFFF test matters when limit is larger: 65536 bytes would otherwise be announced as
  // length 0 and still be written.
  if (data.size() > limit || data.size() > 0xFFFF) {
    s.WriteU16(0);
    return;
  }
  s.WriteU16(static_cast<uint16_t>(data.size()));
  s.WriteBytes(data.data(), data.size());
}

}  // namespace qznet
