#pragma once
// A stream client for the server's tests, built on the client library's
// own wire layer (qznetcodec): its key exchange, scrambling, message
// builders and decoders. Where the two sides agree, the server speaks what
// the client reads.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "codec/byte_stream.h"
#include "codec/key_exchange.h"
#include "codec/messages.h"

namespace streamtest {

using Bytes = std::vector<uint8_t>;

struct PeerFrame {
  bool audio = false;
  bool key = false;
  uint32_t avSequence = 0;
  uint32_t timestamp = 0;
  uint8_t videoCodec = 0;
  size_t pieces = 0;  // messages that carried its bytes
  size_t filled = 0;  // bytes received so far
  Bytes bytes;
};

class StreamPeer {
 public:
  explicit StreamPeer(uint16_t port);
  ~StreamPeer();
  bool connected() const { return fd_ >= 0; }

  // Builds a message with the client's builder, scrambles it once keyed,
  // and sends it. False when the socket refuses.
  template <typename Record>
  bool SendRecord(const Record& record) {
    uint8_t buffer[65536];
    qznet::ByteStream writer(buffer, sizeof(buffer));
    const uint32_t size = qznet::BuildMessage(writer, record);
    return size > 0 && SendBytes(Bytes(buffer, buffer + size));
  }
  bool SendBytes(Bytes message);

  // The client's key exchange; true once the answer made it ready.
  bool ExchangeKeys();
  // A login of `options` for the device (identifier bytes) and token.
  bool SendLogin(const Bytes& deviceId, uint8_t channel, const std::string& token, uint32_t options = 0,
                 uint16_t linkWord = 0);
  // Waits for the login answer and decodes it.
  bool Login(const Bytes& deviceId, uint8_t channel, const std::string& token, qznet::ClientLoginResponse* answer,
             uint32_t options = 0, uint16_t linkWord = 0);

  // The next whole message, unscrambled; false after timeoutMs or when the
  // connection closed.
  bool Next(Bytes* message, int timeoutMs = 5000);
  // The next message of `command`, skipping others (frames are collected).
  bool NextOf(uint32_t command, Bytes* message, int timeoutMs = 5000);
  // Collects frames until `count` are whole (or the time runs out).
  std::vector<PeerFrame> Frames(size_t count, int timeoutMs = 10000);
  // True when the server closes the connection within timeoutMs.
  bool ClosedByServer(int timeoutMs = 5000);

  // Raw length prefixes seen, and the sizes of the reads.
  const std::vector<size_t>& ReadSizes() const { return readSizes_; }
  const std::vector<uint16_t>& Prefixes() const { return prefixes_; }
  const qznet::KeyExchange& Exchange() const { return exchange_; }

 private:
  bool Fill(int timeoutMs);
  void Collect(const Bytes& message);

  int fd_ = -1;
  bool closed_ = false;
  qznet::KeyExchange exchange_;
  Bytes buffer_;
  std::vector<size_t> readSizes_;
  std::vector<uint16_t> prefixes_;
  std::map<std::pair<bool, uint32_t>, PeerFrame> partial_;
  std::vector<PeerFrame> whole_;
};

// Reads a body with the client's decoder; false when it does not decode.
template <typename Record>
bool Decode(const Bytes& message, Record* record) {
  qznet::ByteStream reader(message.data(), message.size());
  qznet::ReadMsgHeader(reader);
  return qznet::DecodeBody(reader, *record) && reader.Ok();
}

uint32_t CommandOf(const Bytes& message);
qznet::DeviceId WireDeviceId(const Bytes& id);

}  // namespace streamtest
