#pragma once
// The primitive field encodings of message bodies, over a ByteStream. Each
// reader follows the stream's rule: a failure clears ok and every later read
// fails, so a decoder checks ok once at the end.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/byte_stream.h"
#include "codec/wire_types.h"

namespace qznet {

constexpr size_t kMaxCodedTextBytes = 256;
constexpr size_t kMaxTokenOnWire = 128;

// A result code and its text.
struct CodedText {
  int32_t code = 0;
  std::string text;
};

using VersionWords = std::array<uint16_t, 4>;

// The first 8 characters of a version text as four 16-bit values, so the
// characters go out in order; a shorter text is completed with zeros.
VersionWords VersionFromText(const char* text);
// The library version sent in entry queries and logins.
VersionWords LibraryVersion();

// 32-bit code, then a text; the text is cut to 256 bytes in the record.
void WriteCodedText(ByteStream& s, const CodedText& value);
CodedText ReadCodedText(ByteStream& s);

// Byte length, then the bytes. A length above 21 fails the reader (the
// length read is kept); length 0 carries no bytes. The writer clamps a
// record's length to 21.
void WriteDeviceId(ByteStream& s, const DeviceId& id);
DeviceId ReadDeviceId(ByteStream& s);

// 16-bit length, then the bytes. A length above 128 fails the reader (the
// length read is kept). The writer sends the length as stored, clamped to the
// blob's 256 bytes.
void WriteToken(ByteStream& s, const TokenBlob& token);
TokenBlob ReadToken(ByteStream& s);

// The address's four bytes in dotted order, then the 16-bit port.
void WriteEndpoint(ByteStream& s, const EntryEndpoint& endpoint);
EntryEndpoint ReadEndpoint(ByteStream& s);

void WriteVersion(ByteStream& s, const VersionWords& version);
VersionWords ReadVersion(ByteStream& s);

// Data with a length of its own: the length (16 or 32 bits), then the bytes.
// A length above limit fails the reader and leaves data empty.
std::vector<uint8_t> ReadData16(ByteStream& s, size_t limit);
std::vector<uint8_t> ReadData32(ByteStream& s, size_t limit);
// Exactly count bytes (a length carried elsewhere); count above limit fails.
std::vector<uint8_t> ReadDataBytes(ByteStream& s, size_t count, size_t limit);
// Data with a 16-bit length. Data longer than limit goes out as length 0.
void WriteData16(ByteStream& s, const std::vector<uint8_t>& data, size_t limit);

}  // namespace qznet
