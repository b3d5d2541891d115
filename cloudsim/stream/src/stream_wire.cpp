/*
 * Writes, reads, scrambles and cuts the messages of the stream protocol. A message starts with a
 * two-byte length that covers all of it and a four-byte command, low byte first. WireWriter
 * reserves the length and fills it in at Finish, and MessageCutter uses it to find message ends in
 * the received bytes. Scrambling leaves the length readable, so cutting comes before unscrambling.
 */
#include "cloudsim/stream/stream_wire.h"

#include <algorithm>

namespace cloudsim::stream {

namespace {
constexpr size_t kScrambledSpan = 128;
constexpr size_t kRandomByteAt = 13;
}  // namespace

WireWriter::WireWriter(uint32_t command) {
  // Room for the length, which is known only in Finish.
  Put(0, 2);
  Put(command, 4);
}

// Low byte first: 0x1234 in two bytes goes out as 34 12.
void WireWriter::Put(uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void WireWriter::Raw(const uint8_t* data, size_t count) {
  if (count > 0) out_.insert(out_.end(), data, data + count);
}

void WireWriter::Text(const std::string& text) {
  out_.insert(out_.end(), text.begin(), text.end());
  out_.push_back(0);
}

void WireWriter::DeviceId(const Bytes& id) {
  U8(static_cast<uint8_t>(id.size()));
  Raw(id);
}

void WireWriter::Token(const Bytes& token) {
  U16(static_cast<uint16_t>(token.size()));
  Raw(token);
}

void WireWriter::Endpoint(const WireEndpoint& endpoint) {
  // The address goes out as it lies in memory, with no byte swap; WireReader::Endpoint copies it
  // back the same way.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&endpoint.address);
  Raw(bytes, 4);
  U16(endpoint.port);
}

// Writes the final size into the first two bytes: 300 bytes give 2C 01.
Bytes WireWriter::Finish() {
  out_[0] = static_cast<uint8_t>(out_.size());
  out_[1] = static_cast<uint8_t>(out_.size() >> 8);
  return out_;
}

Bytes WireReader::DeviceId() {
  const size_t length = U8();
  if (length > kMaxDeviceIdBytes) Fail();
  return Raw(length);
}

Bytes WireReader::Token() {
  const size_t length = U16();
  if (length > kMaxTokenBytes) Fail();
  return Raw(length);
}

WireEndpoint WireReader::Endpoint() {
  WireEndpoint endpoint;
  const Bytes address = Raw(4);
  // A short read gives fewer than four bytes, and then the address keeps its default.
  if (address.size() == 4) std::copy(address.begin(), address.end(), reinterpret_cast<uint8_t*>(&endpoint.address));
  endpoint.port = U16();
  return endpoint;
}

bool ReadHeader(const Bytes& message, Header* header) {
  if (message.size() < kHeaderSize) return false;
  WireReader reader(message);
  header->totalLength = reader.U16();
  header->command = reader.U32();
  return true;
}

namespace {
// The key stream: each byte is the key byte XORed with the previous stream
// byte, starting from the random byte with its lowest bit set.
Bytes KeyStream(const uint8_t* key, size_t keyLength, uint8_t randomByte) {
  Bytes stream(keyLength);
  // With key bytes 10 20 and random byte 04 the chain starts at 05, and the stream is 15 35 in
  // hex.
  uint8_t chain = randomByte | 1;
  for (size_t i = 0; i < keyLength; ++i) {
    stream[i] = key[i] ^ chain;
    chain = stream[i];
  }
  return stream;
}

void ApplyKeyStream(Bytes& message, const Bytes& stream) {
  const size_t end = std::min(message.size(), kScrambledSpan);
  // Starts behind the length and ends after 128 bytes; the rest of a long message stays plain. The
  // random byte is left out because the receiver needs it to build the same stream.
  for (size_t p = 2; p < end; ++p) {
    // Indexed by the position in the message, so with a 32-byte key position 40 uses stream byte
    // 8.
    if (p != kRandomByteAt) message[p] ^= stream[p % stream.size()];
  }
}

bool CanScramble(const Bytes& message, const uint8_t* key, size_t keyLength) {
  // The message must reach past the random byte, so 14 bytes is the least; an empty key would mean
  // a division by zero in ApplyKeyStream.
  return key != nullptr && keyLength > 0 && message.size() > kRandomByteAt;
}
}  // namespace

bool ScrambleStream(Bytes& message, const uint8_t* key, size_t keyLength, uint8_t randomByte) {
  if (!CanScramble(message, key, keyLength)) return false;
  message[kRandomByteAt] = randomByte;
  ApplyKeyStream(message, KeyStream(key, keyLength, randomByte));
  return true;
}

bool UnscrambleStream(Bytes& message, const uint8_t* key, size_t keyLength) {
  if (!CanScramble(message, key, keyLength)) return false;
  // XOR undoes itself, so the same stream restores the message. It is built before the random byte
  // is cleared below.
  ApplyKeyStream(message, KeyStream(key, keyLength, message[kRandomByteAt]));
  message[kRandomByteAt] = 0;
  return true;
}

void MessageCutter::Append(const uint8_t* data, size_t count) { buffer_.insert(buffer_.end(), data, data + count); }

// Takes one message off the front of the buffer. A single Append can bring several, so callers
// repeat this until it stops returning kMessage.
MessageCutter::Result MessageCutter::Next(Bytes* message) {
  if (buffer_.size() < 2) return Result::kNone;
  const size_t length = buffer_[0] | (buffer_[1] << 8);
  if (length < kHeaderSize || length > maxMessage_) {
    // With a wrong length the next message's start cannot be found, so everything buffered is
    // dropped.
    buffer_.clear();
    return Result::kBadLength;
  }
  // The message is still incomplete; its bytes stay for the next Append.
  if (buffer_.size() < length) return Result::kNone;
  message->assign(buffer_.begin(), buffer_.begin() + static_cast<long>(length));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(length));
  return Result::kMessage;
}

}  // namespace cloudsim::stream
