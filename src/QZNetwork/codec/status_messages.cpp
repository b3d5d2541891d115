/*
 * Writes and reads status report bodies: a mask and options first, then the optional groups in
 * ascending order of their mask bits. Decoders test each group with HasGroup and rely on the
 * stream's failure state being sticky, so one check of Ok() at the end covers every read.
 * BuildMessage wraps an encoded body between BeginMessage and FinishMessage.
 */
#include "codec/status_messages.h"

#include "codec/body_codec.h"
#include "codec/msg_header.h"

namespace qznet {

void EncodeBody(ByteStream& s, const C2SStatusReport& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) WriteData16(s, m.deviceData, kMaxDeviceDataBytes);
}

bool DecodeBody(ByteStream& s, C2SStatusReportRes& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) m.g01Value = s.ReadU16();
  if (HasGroup(s, m.mask, 0x02)) m.deviceData = ReadData16(s, kMaxDeviceDataBytes);
  if (HasGroup(s, m.mask, 0x04)) {
    m.g04Byte = s.ReadU8();
    m.g04Value = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x08)) {
    m.g08Byte1 = s.ReadU8();
    m.g08Byte2 = s.ReadU8();
  }
  if (HasGroup(s, m.mask, 0x10)) m.statusFlags = s.ReadU32();
  // After a false return m may be partly filled.
  return s.Ok();
}

bool DecodeBody(ByteStream& s, D2CStatusReport& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) m.statusFlags = s.ReadU32();
  if (HasGroup(s, m.mask, 0x02)) {
    m.g02Value1 = s.ReadU16();
    m.g02Value2 = s.ReadU16();
  }
  if (HasGroup(s, m.mask, 0x04)) {
    m.g04Value1 = s.ReadU32();
    m.g04Value2 = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x08)) {
    m.endpoint = ReadEndpoint(s);
    m.token = ReadToken(s);
  }
  if (HasGroup(s, m.mask, 0x10)) {
    m.byteCount = s.ReadU8();
    // The check precedes the copy because m.bytes holds 16 bytes. A count of 17 fails the stream
    // and copies nothing, yet byteCount stays 17.
    if (m.byteCount > kMaxStatusBytes) s.SetOk(false);
    if (s.Ok()) s.ReadBytes(m.byteCount, m.bytes);
  }
  if (HasGroup(s, m.mask, 0x20)) m.deviceData = ReadData16(s, kMaxDeviceDataBytes);
  if (HasGroup(s, m.mask, 0x40)) {
    m.pairCount = s.ReadU16();
    if (m.pairCount > kMaxStatusPairs) s.SetOk(false);
    for (size_t i = 0; s.Ok() && i < m.pairCount; ++i) {
      StatusPair pair;
      pair.first = s.ReadU16();
      pair.second = s.ReadU32();
      // A pair cut off midway is dropped: with a count of 3 and data for two and a half pairs, two
      // are kept and decoding fails. Pairs are appended, so m should start out empty.
      if (s.Ok()) m.pairs.push_back(pair);
    }
  }
  if (HasGroup(s, m.mask, 0x80)) {
    for (uint32_t& value : m.g80Values) value = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x100)) {
    m.g100Byte = s.ReadU8();
    m.g100Value = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x200)) {
    m.g200Byte1 = s.ReadU8();
    m.g200Byte2 = s.ReadU8();
  }
  return s.Ok();
}

uint32_t BuildMessage(ByteStream& s, const C2SStatusReport& m) {
  BeginMessage(s, CID_C2SStatusReport);
  EncodeBody(s, m);
  return FinishMessage(s);
}

uint32_t BuildMessage(ByteStream& s, const C2DStatusReportRes& m) {
  BeginMessage(s, CID_C2DStatusReportRes);
  // The derived type binds to the C2SStatusReport encoder; only the message ID differs.
  EncodeBody(s, m);
  return FinishMessage(s);
}

}  // namespace qznet
