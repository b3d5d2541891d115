// Every message a client receives on the device-stream protocol: a stream
// message (unscrambled with a key taken from the input when the first byte
// says so) or an entry datagram, its header read and its body decoded by
// the decoder of its command.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/entry_messages.h"
#include "codec/frame_messages.h"
#include "codec/key_exchange_messages.h"
#include "codec/login_messages.h"
#include "codec/msg_header.h"
#include "codec/record_messages.h"
#include "codec/scramble.h"
#include "codec/status_messages.h"
#include "codec/user_data_messages.h"

namespace {

using namespace qznet;

// Runs the DecodeBody overload that the record type selects, on a reader already past the header.
// The outcome and the record are dropped: a refused body is as acceptable as a decoded one, and
// only a crash or a sanitizer report counts.
template <typename Record>
void Decode(ByteStream& reader) {
  Record record;
  DecodeBody(reader, record);
}

// Pairs each command with its record type; a command without a case leaves its body unread. A new
// message needs its case here before this harness reaches its decoder.
void DecodeByCommand(uint32_t commandId, ByteStream& reader) {
  switch (commandId) {
    case CID_ExchangeKeyResponse: return Decode<ExchangeKeyResponse>(reader);
    case CID_ClientQueryDeviceResponse: return Decode<MsgClientQueryDeviceResponse>(reader);
    case CID_ClientLoginResponse: return Decode<ClientLoginResponse>(reader);
    case CID_ClientOfflineNotify: return Decode<ClientOfflineNotify>(reader);
    case CID_C2SStatusReportRes: return Decode<C2SStatusReportRes>(reader);
    case CID_S2CFrameInfoNofity: return Decode<S2CFrameInfoNofity>(reader);
    case CID_C2SFrameDataResponse: return Decode<C2SFrameDataResponse>(reader);
    case CID_S2CUserDataNotifyRes: return Decode<S2CUserDataNotifyRes>(reader);
    case CID_S2COtherUserDataNotify: return Decode<S2COtherUserDataNotify>(reader);
    case CID_S2CTSDataInfoNofity: return Decode<S2CTSDataInfoNofity>(reader);
    case CID_S2CTSDataResponse: return Decode<S2CTSDataResponse>(reader);
    case CID_S2CHistoryDataBitmapNofity: return Decode<S2CHistoryDataBitmapNofity>(reader);
    case CID_S2CNVRHistoryListNotify: return Decode<S2CNVRHistoryListNotify>(reader);
    case CID_D2CClientLoginResponse: return Decode<D2CClientLoginResponse>(reader);
    case CID_D2CStatusReport: return Decode<D2CStatusReport>(reader);
    case CID_D2CStreamFrameDataResponse: return Decode<D2CStreamFrameDataResponse>(reader);
    default: return;
  }
}

// kModes is the count, not a mode, and must stay last: the first byte modulo 3 picks the mode, so
// 7 gives 1, the scrambled stream.
enum Mode : uint8_t { kPlainStream, kScrambledStream, kDatagram, kModes };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto mode = static_cast<Mode>(data[0] % kModes);
  // A copy, because unscrambling works in place and libFuzzer's input must not be modified.
  std::vector<uint8_t> message(data + 1, data + size);
  if (mode == kScrambledStream) {
    // The first eight bytes are the shared key, the rest the message.
    if (message.size() < 8) return 0;
    // The key is copied out before the erase shifts the message over it. With 12 bytes, 8 become
    // the key and 4 remain; with exactly 8, the message is empty.
    const std::vector<uint8_t> key(message.begin(), message.begin() + 8);
    message.erase(message.begin(), message.begin() + 8);
    UnscrambleStream(message.data(), message.size(), key.data(), key.size());
  } else if (mode == kDatagram) {
    // Both checks run for their own sake, on the bytes as they arrived; their answers do not
    // decide whether the datagram is unscrambled.
    IsScrambledDatagram(message.data(), message.size());
    HasMatchingLength(message.data(), message.size());
    if (UnscrambleDatagram(message.data(), message.size()) != 0) return 0;
  }
  // Created only after the erase and unscrambling, so that the header is read from the final
  // bytes.
  ByteStream reader(static_cast<const uint8_t*>(message.data()), message.size());
  const MsgHeader header = ReadMsgHeader(reader);
  // A message too short for its header stops here, so no command is taken from a failed read.
  if (!reader.Ok()) return 0;
  CommandName(header.commandId);
  // The body is read by the same reader, which continues where the header ended.
  DecodeByCommand(header.commandId, reader);
  return 0;
}
