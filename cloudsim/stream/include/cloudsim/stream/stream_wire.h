#pragma once
// The simulator's own byte layer of the device-stream protocol on stream
// connections: the six-byte header (16-bit total length, 32-bit command id),
// little-endian field writing and reading with the decoder limits, the
// keyed stream scrambling of the first 128 bytes, and the cutting of whole
// messages out of a TCP byte stream by their length prefix. It shares no
// code with the client.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cloudsim/field_reader.h"

namespace cloudsim::stream {

using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderSize = 6;
constexpr uint32_t kKeyExchangeCommand = 0x00000001;
constexpr uint32_t kLoginRequestCommand = 0x04030001;
constexpr uint32_t kLoginResponseCommand = 0x03040002;
constexpr uint32_t kOfflineNotifyCommand = 0x03040003;
constexpr uint32_t kActionNotifyCommand = 0x04030003;
constexpr uint32_t kStatusReportCommand = 0x04030004;
constexpr uint32_t kStatusReportAnswerCommand = 0x03040005;
constexpr uint32_t kFrameInfoCommand = 0x03040006;
constexpr uint32_t kFrameDataCommand = 0x03040008;
constexpr uint32_t kUserDataCommand = 0x04030009;
constexpr uint32_t kUserDataAnswerCommand = 0x03040009;
constexpr uint32_t kOtherUserDataCommand = 0x0304000A;
constexpr uint32_t kRecordQueryCommand = 0x0403000C;
constexpr uint32_t kRecordInfoCommand = 0x0304000D;
constexpr uint32_t kRecordDataCommand = 0x0304000F;
constexpr uint32_t kHistoryBitmapCommand = 0x03040010;
constexpr uint32_t kHistoryQueryCommand = 0x04030011;
constexpr uint32_t kHistoryListCommand = 0x03040012;
constexpr uint32_t kDeviceLoginRequestCommand = 0x04010001;
constexpr uint32_t kDeviceLoginResponseCommand = 0x01040002;
constexpr uint32_t kDeviceStatusReportCommand = 0x01040003;
constexpr uint32_t kDeviceStatusAnswerCommand = 0x04010004;
constexpr uint32_t kDeviceActionCommand = 0x04010005;
constexpr uint32_t kDeviceFrameDataCommand = 0x01040006;

// Limits the client's decoders hold a sender to.
constexpr size_t kMaxDeviceIdBytes = 21;
constexpr size_t kMaxTokenBytes = 128;
constexpr size_t kMaxDataBytes = 16384;

struct WireEndpoint {
  uint32_t address = 0;  // the four dotted bytes in memory order
  uint16_t port = 0;
};

// Builds one message: header (length patched by Finish), then fields.
class WireWriter {
 public:
  explicit WireWriter(uint32_t command);
  void U8(uint8_t value) { Put(value, 1); }
  void U16(uint16_t value) { Put(value, 2); }
  void U32(uint32_t value) { Put(value, 4); }
  void Raw(const uint8_t* data, size_t count);
  void Raw(const Bytes& bytes) { Raw(bytes.data(), bytes.size()); }
  void Text(const std::string& text);
  void DeviceId(const Bytes& id);  // length byte, then the bytes
  void Token(const Bytes& token);  // 16-bit length, then the bytes
  void Endpoint(const WireEndpoint& endpoint);
  // Patches the total length and hands the message out.
  Bytes Finish();

 private:
  void Put(uint64_t value, size_t bytes);
  Bytes out_;
};

// Reads fields of one message; a failed read clears ok for good.
class WireReader {
 public:
  WireReader(const uint8_t* data, size_t length) : fields_(data, length) {}
  explicit WireReader(const Bytes& message) : WireReader(message.data(), message.size()) {}
  bool ok() const { return fields_.ok(); }
  size_t remaining() const { return fields_.remaining(); }
  uint8_t U8() { return static_cast<uint8_t>(fields_.Number(1)); }
  uint16_t U16() { return static_cast<uint16_t>(fields_.Number(2)); }
  uint32_t U32() { return static_cast<uint32_t>(fields_.Number(4)); }
  Bytes Raw(size_t count) { return fields_.Bytes(count); }
  std::string Text() { return fields_.Text(); }
  Bytes DeviceId();
  Bytes Token();
  WireEndpoint Endpoint();
  void Fail() { fields_.Fail(); }

 private:
  FieldReader fields_;
};

struct Header {
  uint16_t totalLength = 0;
  uint32_t command = 0;
};
// False for fewer than six bytes.
bool ReadHeader(const Bytes& message, Header* header);

// Keyed scrambling of a stream message, in place: bytes 2 to 127 (byte 13
// excepted) XORed with a key stream drawn from the key's first keyLength
// bytes and the random byte stored in byte 13. Messages of 12 bytes or less,
// an empty key or a key length above the key's size are left alone (false).
bool ScrambleStream(Bytes& message, const uint8_t* key, size_t keyLength, uint8_t randomByte);
// The inverse; byte 13 reads 0 afterwards.
bool UnscrambleStream(Bytes& message, const uint8_t* key, size_t keyLength);

// Cuts whole messages out of received bytes by their length prefix.
class MessageCutter {
 public:
  enum class Result { kNone, kMessage, kBadLength };
  explicit MessageCutter(size_t maxMessage = 65535) : maxMessage_(maxMessage) {}
  void Append(const uint8_t* data, size_t count);
  // kBadLength for a prefix below the header size or above the limit; the
  // buffered bytes are then dropped.
  Result Next(Bytes* message);
  size_t buffered() const { return buffer_.size(); }

 private:
  size_t maxMessage_;
  Bytes buffer_;
};

}  // namespace cloudsim::stream
