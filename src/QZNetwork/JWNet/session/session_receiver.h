#pragma once
// SessionReceiver: the receive side of a stream session. Bytes from the
// socket gather in a 204800-byte ring; one call hands over at most one whole
// message, unscrambled once the key exchange is done, with its header read.
// A length prefix outside 8 to 17408 bytes discards everything buffered,
// so a corrupt stream is never read past its announced bounds.
#include <cstdint>
#include <functional>
#include <vector>

#include "session_buffer.h"
#include "codec/key_exchange.h"
#include "codec/msg_header.h"

namespace qznet {

class StreamTrafficCounter;

class SessionReceiver {
 public:
  // What a peer can make the session hold: the ring is sized once, and a
  // read happens only while no whole message waits and a largest message
  // still fits, so a peer that sends faster than the session handles waits
  // in its socket instead.
  static constexpr uint32_t kRingCapacityBytes = 204800;
  // The largest message the protocol has (a 16384-byte piece with its
  // head); a length prefix above it empties the ring and is an error.
  static constexpr uint32_t kMaxMessageBytes = 17408;

  enum class Status { kMessage, kNothing, kError };

  // Reads up to `size` bytes; 0 when nothing is there, below 0 on an error.
  using Source = std::function<int(uint8_t* buffer, size_t size)>;

  bool Resize() { return ring_.Resize(kRingCapacityBytes); }
  void Clear() { ring_.Clear(); }
  // Reads once when there is room, then takes one message.
  Status Receive(const Source& source, const KeyExchange* keys, StreamTrafficCounter* counter);

  // The message of the last kMessage result, and its header.
  const std::vector<uint8_t>& Message() const { return message_; }
  const MsgHeader& Header() const { return header_; }
  uint32_t Buffered() const { return ring_.Count(); }
  bool HoldsWholeMessage() const { return ring_.HoldsWholeMessage(); }

 private:
  bool ReadSome(const Source& source, StreamTrafficCounter* counter);

  SessionBuffer ring_;
  std::vector<uint8_t> chunk_ = std::vector<uint8_t>(kMaxMessageBytes);
  std::vector<uint8_t> message_;
  MsgHeader header_;
};

}  // namespace qznet
