/*
 * Sends one message at a time from a single buffer, over as many calls as the sink needs.
 * SendRequest builds a new message only when none is pending, and PushOut then offers the unsent
 * rest to the sink. Flush continues a pending message without building another.
 */
#include "session_sender.h"

#include <algorithm>

#include "stream_traffic_counter.h"
#include "codec/msg_header.h"
#include "mediakit/vex_log.h"

namespace qznet {

void SessionSender::Clear() {
  length_ = 0;
  sent_ = 0;
  command_ = 0;
}

SessionSender::Result SessionSender::PushOut(const Sink& sink, StreamTrafficCounter* counter) {
  const int taken = sink(buffer_.Data() + sent_, length_ - sent_);
  if (taken < 0) {
    VEX_ERROR("send error, message(%s)", CommandName(command_));
    // The unsent rest is dropped, so the next SendRequest builds afresh.
    Clear();
    return kSendError;
  }
  const uint32_t accepted = std::min<uint32_t>(static_cast<uint32_t>(taken), length_ - sent_);
  sent_ += accepted;
  if (counter && accepted > 0) counter->AddSent(accepted);
  return Pending() ? kInProgress : kDone;
}

SessionSender::Result SessionSender::SendRequest(uint32_t commandId, const Builder& build, const Sink& sink,
                                                 const KeyExchange* keys, StreamTrafficCounter* counter) {
  if (!Pending()) {
    Clear();
    if (buffer_.Capacity() < kCapacity) return kRefused;
    ByteStream writer(buffer_.Data(), kCapacity);
    const int written = build(commandId, writer);
    if (written < 0) return kRefused;
    // Zero from the builder means there is nothing to send, and the sink is not called.
    if (written == 0) return kDone;
    if (static_cast<uint32_t>(written) > kCapacity) return kRefused;
    length_ = static_cast<uint32_t>(written);
    command_ = commandId;
    // Scrambling happens once, at build time; resumed calls send the same bytes on.
    if (keys && keys->IsReady()) keys->Scramble(buffer_.Data(), length_);
    VEX_INFO("message(%s), size(%u)", CommandName(commandId), length_);
  }
  const uint32_t held = command_;
  const Result result = PushOut(sink, counter);
  // The message just finished was an earlier command, so the requested one is not built yet and
  // the caller has to ask again.
  if (result == kDone && held != commandId) return kInProgress;
  return result;
}

SessionSender::Result SessionSender::Flush(const Sink& sink, StreamTrafficCounter* counter) {
  if (!Pending()) {
    Clear();
    return kDone;
  }
  return PushOut(sink, counter);
}

}  // namespace qznet
