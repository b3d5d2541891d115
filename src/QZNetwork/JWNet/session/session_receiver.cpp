/*
 * Moves bytes from a source into the ring and cuts one message per call out of it. Receive lets
 * ReadSome read at most once, then takes a message into message_, unscrambles it if the keys are
 * ready and parses its header into header_.
 */
#include "session_receiver.h"

#include <algorithm>

#include "stream_traffic_counter.h"
#include "mediakit/vex_log.h"

namespace qznet {

bool SessionReceiver::ReadSome(const Source& source, StreamTrafficCounter* counter) {
  const uint32_t used = ring_.Count();
  if (static_cast<uint64_t>(used) * 10 > static_cast<uint64_t>(ring_.Capacity()) * 3) {
    VEX_WARNING("data size have exceeded 30%% of buffer (%u/%u) .", used, ring_.Capacity());
  }
  // Skipping the read is not an error: Receive goes on to take a message, which frees room. Past
  // this check a full-size read fits the ring.
  if (ring_.Free() <= kMaxMessageBytes) return true;
  // What already arrived is handed over first: a peer that closes right
  // after its last message must not cost that message.
  if (ring_.HoldsWholeMessage()) return true;
  const int count = source(chunk_.data(), kMaxMessageBytes);
  if (count < 0) {
    VEX_ERROR("recv error %d", count);
    return false;
  }
  if (count == 0) return true;
  // Caps a source that returns more than it was asked for, so Push does not read beyond chunk_.
  const uint32_t taken = std::min<uint32_t>(static_cast<uint32_t>(count), kMaxMessageBytes);
  if (counter) counter->AddReceived(taken);
  if (!ring_.Push(chunk_.data(), taken)) {
    VEX_ERROR("push data into buffer error!");
    return false;
  }
  return true;
}

SessionReceiver::Status SessionReceiver::Receive(const Source& source, const KeyExchange* keys,
                                                 StreamTrafficCounter* counter) {
  if (!ReadSome(source, counter)) return Status::kError;
  switch (ring_.TakeMessage(kMaxMessageBytes, &message_)) {
    case SessionBuffer::Take::kError:
      VEX_ERROR("get msg from buffer error!");
      return Status::kError;
    case SessionBuffer::Take::kNothing:
      return Status::kNothing;
    case SessionBuffer::Take::kMessage:
      break;
  }
  // The ring has already read the length prefix, so that prefix must be legible while the message
  // is still scrambled. The header is parsed only afterwards.
  if (keys && keys->IsReady()) keys->Unscramble(message_.data(), message_.size());
  ByteStream reader(static_cast<const uint8_t*>(message_.data()), message_.size());
  header_ = ReadMsgHeader(reader);
  VEX_INFO("handle message(%s)!", CommandName(header_.commandId));
  return Status::kMessage;
}

}  // namespace qznet
