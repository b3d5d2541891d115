#pragma once
// SessionSender: the send side of a stream session. It holds at most one
// message: a request for a command builds the message (through the
// session's builder), scrambles it once the key exchange is done, and then
// pushes its bytes to the socket in as many calls as the socket needs. A
// request while another message is still partly out only continues that
// older message.
#include <cstdint>
#include <functional>

#include "session_buffer.h"
#include "codec/byte_stream.h"
#include "codec/key_exchange.h"

namespace qznet {

class StreamTrafficCounter;

class SessionSender {
 public:
  static constexpr uint32_t kCapacity = 65536;

  enum Result : int { kRefused = 0, kSendError = 1, kInProgress = 2, kDone = 3 };

  // Returns the bytes written, 0 for nothing to send, below 0 to refuse.
  using Builder = std::function<int(uint32_t commandId, ByteStream& writer)>;
  // Returns the bytes the socket took, below 0 on an error.
  using Sink = std::function<int(const uint8_t* bytes, size_t length)>;

  bool Resize() { return buffer_.Resize(kCapacity); }
  Result SendRequest(uint32_t commandId, const Builder& build, const Sink& sink, const KeyExchange* keys,
                     StreamTrafficCounter* counter);
  // Pushes what is left of the held message (the shared send step's start).
  Result Flush(const Sink& sink, StreamTrafficCounter* counter);
  bool Pending() const { return sent_ < length_; }
  uint32_t HeldCommand() const { return command_; }
  void Clear();

 private:
  Result PushOut(const Sink& sink, StreamTrafficCounter* counter);

  SessionBuffer buffer_;
  uint32_t length_ = 0;
  uint32_t sent_ = 0;
  uint32_t command_ = 0;
};

}  // namespace qznet
