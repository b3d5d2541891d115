/*
 * Decodes a frame description and two kinds of frame piece, with one DecodeBody overload per
 * record. Each overload reads the body start, then tests the mask bits from low to high and reads
 * the groups that are set; the order of the reads is the wire order, so moving one shifts what
 * follows. Fields of an absent group keep what the record held before the call. The result is the
 * reader's ok state, so after false the record may be partly filled.
 */
#include "codec/frame_messages.h"

#include "codec/body_codec.h"

namespace qznet {
namespace {

// Reads the piece announced by dataLength; an over-limit length fails the
// reader and becomes 0.
template <typename Piece>
void ReadPiece(ByteStream& s, Piece& m) {
  // The length comes from group 0x01, so a new record without that group asks for 0 bytes here. At
  // 16385 the length becomes 0 and data stays untouched, while 16384 still goes on to the read.
  if (m.dataLength > kMaxFramePieceBytes) {
    m.dataLength = 0;
    s.SetOk(false);
    return;
  }
  m.data = ReadDataBytes(s, m.dataLength, kMaxFramePieceBytes);
}

// Fills the 15 bytes both piece records share (1 + 2 + 4 + 4 + 4). It must run before ReadPiece,
// which relies on dataLength.
template <typename Piece>
void ReadPieceStart(ByteStream& s, Piece& m) {
  m.g01Byte = s.ReadU8();
  m.g01Word = s.ReadU16();
  m.frameSequence = s.ReadU32();
  m.offset = s.ReadU32();
  m.dataLength = s.ReadU32();
}

}  // namespace

bool DecodeBody(ByteStream& s, S2CFrameInfoNofity& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.g01Byte = s.ReadU8();
    m.g01Word = s.ReadU16();
    m.frameSequence = s.ReadU32();
    m.timestamp = s.ReadU32();
    m.frameSize = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x02)) m.g02Value = s.ReadU32();
  if (HasGroup(s, m.mask, 0x04)) m.data = ReadData32(s, kMaxFramePieceBytes);
  if (HasGroup(s, m.mask, 0x08)) m.avSequence = s.ReadU32();
  if (HasGroup(s, m.mask, 0x20)) {
    m.g20Byte1 = s.ReadU8();
    m.g20Byte2 = s.ReadU8();
  }
  if (HasGroup(s, m.mask, 0x100)) {
    m.videoCodec = s.ReadU8();
    m.audioCodec = s.ReadU8();
    m.g100Byte = s.ReadU8();
  }
  if (HasGroup(s, m.mask, 0x200)) m.g200Value = s.ReadU32();
  return s.Ok();
}

bool DecodeBody(ByteStream& s, C2SFrameDataResponse& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) ReadPieceStart(s, m);
  if (HasGroup(s, m.mask, 0x02)) ReadPiece(s, m);
  if (HasGroup(s, m.mask, 0x04)) {
    m.timestamp = s.ReadU32();
    m.frameSize = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x08)) m.avSequence = s.ReadU32();
  if (HasGroup(s, m.mask, 0x10)) m.g10Value = s.ReadU32();
  if (HasGroup(s, m.mask, 0x20)) {
    m.g20Byte1 = s.ReadU8();
    m.g20Byte2 = s.ReadU8();
  }
  if (HasGroup(s, m.mask, 0x40)) {
    m.g40DeviceId = ReadDeviceId(s);
    m.g40Value1 = s.ReadU32();
    m.g40Value2 = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x80)) {
    m.g80Byte = s.ReadU8();
    m.g80Word = s.ReadU16();
    for (uint32_t& value : m.g80Values) value = s.ReadU32();
    m.g80Text = s.ReadText();
  }
  if (HasGroup(s, m.mask, 0x100)) {
    m.videoCodec = s.ReadU8();
    m.audioCodec = s.ReadU8();
    m.g100Byte = s.ReadU8();
  }
  if (HasGroup(s, m.mask, 0x200)) {
    m.g200DeviceId = ReadDeviceId(s);
    m.g200Value1 = s.ReadU32();
    s.ReadBytes(sizeof m.g200Bytes, m.g200Bytes);
    m.g200Value2 = s.ReadU32();
  }
  return s.Ok();
}

bool DecodeBody(ByteStream& s, D2CStreamFrameDataResponse& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) ReadPieceStart(s, m);
  if (HasGroup(s, m.mask, 0x02)) ReadPiece(s, m);
  if (HasGroup(s, m.mask, 0x04)) {
    m.timestamp = s.ReadU32();
    m.frameSize = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x08)) m.avSequence = s.ReadU32();
  if (HasGroup(s, m.mask, 0x10)) m.g10Value = s.ReadU32();
  if (HasGroup(s, m.mask, 0x20)) {
    m.g20Byte1 = s.ReadU8();
    m.g20Byte2 = s.ReadU8();
  }
  // From here the layout parts from C2SFrameDataResponse: this group has no device id, and 0x100
  // holds 4 + 12 + 4 bytes instead of the codec bytes.
  if (HasGroup(s, m.mask, 0x40)) {
    m.g40Value1 = s.ReadU32();
    m.g40Value2 = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x80)) s.ReadBytes(sizeof m.g80Bytes, m.g80Bytes);
  if (HasGroup(s, m.mask, 0x100)) {
    m.g100Value1 = s.ReadU32();
    s.ReadBytes(sizeof m.g100Bytes, m.g100Bytes);
    m.g100Value2 = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x200)) m.g200Value = s.ReadU32();
  return s.Ok();
}

}  // namespace qznet
