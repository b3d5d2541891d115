/*
 * Encodes user data, talk audio and action messages, and decodes the user data that comes back.
 * Bodies hold a mask, options and then the groups whose bits are set, so field order within a
 * group must match the peer exactly. Pieces of a larger buffer pass through PieceFits in both
 * directions: an encoder sends an unfit piece as empty, while the decoder fails the stream.
 */
#include "codec/user_data_messages.h"

#include "codec/body_codec.h"
#include "codec/msg_header.h"

namespace qznet {
namespace {

// The sum is taken in 64 bits so it cannot wrap: offset 0xFFFFFFFF plus length 2 gives
// 0x100000001, not 1, and is rejected.
bool PieceFits(uint64_t offset, uint64_t length, uint64_t total, size_t limit) {
  return length <= limit && offset + length <= total;
}

}  // namespace

void EncodeBody(ByteStream& s, const C2SUserDataNotify& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) {
    s.WriteText(m.userName);
    WriteDeviceId(s, m.deviceId);
    s.WriteU8(m.channel);
    s.WriteU16(m.linkWord);
    s.WriteU32(m.sequence);
    s.WriteU32(m.total);
  }
  if (m.mask & 0x02) {
    // With total 20000 and offset 16384, up to 3616 bytes fit. An unfit piece still sends its real
    // offset, only with length 0.
    bool fits = PieceFits(m.offset, m.data.size(), m.total, kMaxFramePieceBytes);
    uint32_t length = fits ? static_cast<uint32_t>(m.data.size()) : 0;
    s.WriteU32(m.offset);
    s.WriteU32(length);
    s.WriteBytes(m.data.data(), length);
  }
  if (m.mask & 0x04) s.WriteText(m.text);
}

void EncodeBody(ByteStream& s, const ClientActionNofity& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) {
    s.WriteU32(m.actionCode);
    WriteDeviceId(s, m.deviceId);
    s.WriteU8(m.channel);
  }
  if (m.mask & 0x02) s.WriteU32(m.actionParameter);
  if (m.mask & 0x04) s.WriteU8(m.g04Byte);
  if (m.mask & 0x08) {
    s.WriteU8(m.g08Byte1);
    s.WriteU8(m.g08Byte2);
  }
  if (m.mask & 0x10) {
    s.WriteU8(m.g10Byte1);
    s.WriteU8(m.g10Byte2);
    s.WriteU16(m.g10Word);
  }
}

// The layout differs from ClientActionNofity: linkWord comes before channel, and the action
// parameter sits in group 0x10 instead of 0x02.
void EncodeBody(ByteStream& s, const C2DActionNotify& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) {
    s.WriteU8(m.g01Byte);
    s.WriteU16(m.linkWord);
    s.WriteU8(m.channel);
  }
  if (m.mask & 0x02) {
    s.WriteU32(m.actionCode);
    s.WriteU8(m.actionChannel);
  }
  if (m.mask & 0x04) {
    // The user name and sequence go out even when the piece does not fit, so the group keeps its
    // shape for the reader.
    bool fits = PieceFits(m.offset, m.data.size(), m.total, kMaxDirectTalkBytes);
    s.WriteText(m.userName);
    s.WriteU32(m.sequence);
    s.WriteU32(fits ? m.total : 0);
    s.WriteU32(fits ? m.offset : 0);
    s.WriteU32(fits ? static_cast<uint32_t>(m.data.size()) : 0);
    if (fits) s.WriteBytes(m.data.data(), m.data.size());
  }
  if (m.mask & 0x08) s.WriteU16(m.g08Word);
  if (m.mask & 0x10) s.WriteU32(m.actionParameter);
  if (m.mask & 0x20) s.WriteU8(m.g20Byte);
  if (m.mask & 0x40) {
    s.WriteU8(m.g40Byte1);
    s.WriteU8(m.g40Byte2);
  }
  if (m.mask & 0x80) {
    s.WriteU8(m.g80Byte1);
    s.WriteU8(m.g80Byte2);
    s.WriteU16(m.g80Word);
  }
}

bool DecodeBody(ByteStream& s, S2CUserDataNotifyRes& m) {
  ReadBodyStart(s, m.mask, m.options);
  // The wire value is unsigned; 0xFFFFFFFF becomes -1. A cut-off read yields 0, so check the
  // return value before using result.
  if (HasGroup(s, m.mask, 0x01)) m.result = static_cast<int32_t>(s.ReadU32());
  return s.Ok();
}

// Reads must follow the write order of the C2SUserDataNotify encoder.
bool DecodeBody(ByteStream& s, S2COtherUserDataNotify& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.userName = s.ReadText();
    m.deviceId = ReadDeviceId(s);
    m.channel = s.ReadU8();
    m.linkWord = s.ReadU16();
    m.sequence = s.ReadU32();
    m.total = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x02)) {
    m.offset = s.ReadU32();
    uint32_t length = s.ReadU32();
    // Without group 0x01, total keeps the value m came with. In a fresh struct that is 0, so only
    // an empty piece at offset 0 passes.
    if (s.Ok() && !PieceFits(m.offset, length, m.total, kMaxFramePieceBytes)) {
      s.SetOk(false);
    }
    if (s.Ok()) m.data = ReadDataBytes(s, length, kMaxFramePieceBytes);
  }
  if (HasGroup(s, m.mask, 0x04)) m.text = s.ReadText();
  return s.Ok();
}

uint32_t BuildMessage(ByteStream& s, const C2SUserDataNotify& m) {
  BeginMessage(s, CID_C2SUserDataNotify);
  EncodeBody(s, m);
  return FinishMessage(s);
}

uint32_t BuildMessage(ByteStream& s, const ClientActionNofity& m) {
  BeginMessage(s, CID_ClientActionNofity);
  EncodeBody(s, m);
  return FinishMessage(s);
}

uint32_t BuildMessage(ByteStream& s, const C2DActionNotify& m) {
  BeginMessage(s, CID_C2DActionNotify);
  EncodeBody(s, m);
  return FinishMessage(s);
}

}  // namespace qznet
