/*
 * Encodes the recorded-data and history-list queries and decodes four messages that carry data,
 * bitmaps or recording periods. Groups are handled from the low mask bit up, in wire order. The
 * lengths and counts kept in the records are checked against fixed limits before they size a read
 * or a loop, and exceeding one clears the reader's ok flag. List entries are appended, so a
 * decoder needs a fresh record; after false, a list may hold fewer entries than its count says.
 */
#include "codec/record_messages.h"

#include "codec/body_codec.h"
#include "codec/msg_header.h"

namespace qznet {
namespace {

void WriteChannel(ByteStream& s, const DeviceId& id, uint8_t channel, uint16_t linkWord) {
  WriteDeviceId(s, id);
  s.WriteU8(channel);
  s.WriteU16(linkWord);
}

template <typename Record>
void ReadChannel(ByteStream& s, Record& m) {
  m.deviceId = ReadDeviceId(s);
  m.channel = s.ReadU8();
  m.linkWord = s.ReadU16();
}

}  // namespace

void EncodeBody(ByteStream& s, const C2STSDataQuery& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) {
    WriteChannel(s, m.deviceId, m.channel, m.linkWord);
    s.WriteU32(m.startTime);
  }
  if (m.mask & 0x02) s.WriteU8(m.g02Byte);
  if (m.mask & 0x04) s.WriteU8(m.dataSource);
}

void EncodeBody(ByteStream& s, const C2SNVRHistoryListQuery& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) WriteChannel(s, m.deviceId, m.channel, m.linkWord);
  if (m.mask & 0x02) {
    s.WriteU32(m.startTime);
    s.WriteU32(m.endTime);
  }
  if (m.mask & 0x04) s.WriteU8(m.queryKind);
}

bool DecodeBody(ByteStream& s, S2CTSDataInfoNofity& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.g01Byte = s.ReadU8();
    m.g01Word = s.ReadU16();
    m.g01Value = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x02)) {
    m.g02Value1 = s.ReadU32();
    m.g02Value2 = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x04)) m.data = ReadData32(s, kMaxFramePieceBytes);
  if (HasGroup(s, m.mask, 0x08)) m.g08Byte = s.ReadU8();
  return s.Ok();
}

bool DecodeBody(ByteStream& s, S2CTSDataResponse& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.g01Byte = s.ReadU8();
    m.g01Word = s.ReadU16();
    m.g01Value1 = s.ReadU32();
    m.g01Value2 = s.ReadU32();
    m.dataLength = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x02)) {
    // dataLength comes from group 0x01 and is 0 in a new record without it. When it is too large
    // nothing is read, and it goes to 0 so that it does not claim bytes that data lacks.
    if (m.dataLength > kMaxFramePieceBytes) {
      m.dataLength = 0;
      s.SetOk(false);
    } else {
      m.data = ReadDataBytes(s, m.dataLength, kMaxFramePieceBytes);
    }
  }
  if (HasGroup(s, m.mask, 0x04)) {
    m.g04Value1 = s.ReadU32();
    m.g04Value2 = s.ReadU32();
  }
  return s.Ok();
}

bool DecodeBody(ByteStream& s, S2CHistoryDataBitmapNofity& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) ReadChannel(s, m);
  if (HasGroup(s, m.mask, 0x02)) {
    m.entryCount = s.ReadU16();
    // Clearing ok also keeps the loop below from starting; entryCount itself keeps the announced
    // number.
    if (m.entryCount > kMaxBitmapEntries) s.SetOk(false);
    for (size_t i = 0; s.Ok() && i < m.entryCount; ++i) {
      HistoryBitmapEntry entry;
      entry.value = s.ReadU32();
      entry.kind = s.ReadU8();
      // Only kind 0 is followed by a bitmap; other kinds take 5 bytes, 4 for value and 1 for kind,
      // and keep the entry's initial bitmap.
      if (s.Ok() && entry.kind == 0) s.ReadBytes(entry.bitmap.size(), entry.bitmap.data());
      // An entry whose reads failed is dropped, and the loop then stops.
      if (s.Ok()) m.entries.push_back(entry);
    }
  }
  if (HasGroup(s, m.mask, 0x04)) {
    m.g04Value = s.ReadU32();
    m.tailLength = s.ReadU32();
    // The bytes go straight into the record's own tail buffer, so the limit must be tested before
    // ReadBytes gets the length.
    if (m.tailLength > kMaxBitmapTailBytes) {
      m.tailLength = 0;
      s.SetOk(false);
    }
    if (s.Ok()) s.ReadBytes(m.tailLength, m.tail);
  }
  return s.Ok();
}

bool DecodeBody(ByteStream& s, S2CNVRHistoryListNotify& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) ReadChannel(s, m);
  if (HasGroup(s, m.mask, 0x02)) {
    m.startTime = s.ReadU32();
    m.endTime = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x04)) {
    m.periodCount = s.ReadU32();
    if (m.periodCount > kMaxNvrRecordPairs) s.SetOk(false);
    for (size_t i = 0; s.Ok() && i < m.periodCount; ++i) {
      NvrRecordPeriod period;
      period.startTime = s.ReadU32();
      period.endTime = s.ReadU32();
      if (s.Ok()) m.periods.push_back(period);
    }
    // Follows the last period: with 2 periods it comes 4 + 2 * 8 = 20 bytes into the group.
    if (s.Ok()) m.continuation = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x08)) m.queryKind = s.ReadU8();
  return s.Ok();
}

uint32_t BuildMessage(ByteStream& s, const C2STSDataQuery& m) {
  BeginMessage(s, CID_C2STSDataQuery);
  EncodeBody(s, m);
  return FinishMessage(s);
}

uint32_t BuildMessage(ByteStream& s, const C2SNVRHistoryListQuery& m) {
  BeginMessage(s, CID_C2SNVRHistoryListQuery);
  EncodeBody(s, m);
  return FinishMessage(s);
}

}  // namespace qznet
