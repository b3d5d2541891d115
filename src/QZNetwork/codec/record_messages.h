#pragma once
// Recorded video on the device's storage and the recorder's record list.
#include <array>
#include <vector>

#include "codec/field_codec.h"
#include "codec/wire_types.h"

namespace qznet {

constexpr size_t kMaxBitmapEntries = 30;
constexpr size_t kHistoryBitmapBytes = 540;  // 4320 bits
constexpr size_t kMaxBitmapTailBytes = 45;
constexpr size_t kMaxNvrRecordPairs = 128;

struct C2STSDataQuery {
  uint32_t mask = 0;
  uint32_t options = 0;  // 0x01 always
  // group 0x01
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  uint32_t startTime = 0;
  // group 0x02
  uint8_t g02Byte = 1;
  // group 0x04: 1 for data source 1, else 2
  uint8_t dataSource = 0;
};

struct S2CTSDataInfoNofity {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  uint8_t g01Byte = 0;
  uint16_t g01Word = 0;
  uint32_t g01Value = 0;
  // group 0x02
  uint32_t g02Value1 = 0;
  uint32_t g02Value2 = 0;
  // group 0x04: at most 16384 bytes
  std::vector<uint8_t> data;
  // group 0x08
  uint8_t g08Byte = 0;
};

struct S2CTSDataResponse {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  uint8_t g01Byte = 0;
  uint16_t g01Word = 0;
  uint32_t g01Value1 = 0;
  uint32_t g01Value2 = 0;
  uint32_t dataLength = 0;  // set to 0 when above 16384
  // group 0x02: dataLength bytes
  std::vector<uint8_t> data;
  // group 0x04
  uint32_t g04Value1 = 0;
  uint32_t g04Value2 = 0;
};

struct HistoryBitmapEntry {
  uint32_t value = 0;
  uint8_t kind = 0;
  // Only kind 0 carries a bitmap; otherwise it stays zero.
  std::array<uint8_t, kHistoryBitmapBytes> bitmap{};
};

struct S2CHistoryDataBitmapNofity {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  // group 0x02: at most 30 entries; the count read is kept
  uint16_t entryCount = 0;
  std::vector<HistoryBitmapEntry> entries;
  // group 0x04: at most 45 bytes (a larger length fails and becomes 0)
  uint32_t g04Value = 0;
  uint32_t tailLength = 0;
  uint8_t tail[kMaxBitmapTailBytes] = {};
};

struct C2SNVRHistoryListQuery {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  // group 0x02
  uint32_t startTime = 0;
  uint32_t endTime = 0;
  // group 0x04: 1 or 2
  uint8_t queryKind = 0;
};

struct NvrRecordPeriod {
  uint32_t startTime = 0;
  uint32_t endTime = 0;
};

struct S2CNVRHistoryListNotify {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  // group 0x02
  uint32_t startTime = 0;
  uint32_t endTime = 0;
  // group 0x04: at most 128 periods; the count read is kept
  uint32_t periodCount = 0;
  std::vector<NvrRecordPeriod> periods;
  uint32_t continuation = 0;  // top bit: more answers follow
  // group 0x08
  uint8_t queryKind = 0;
};

void EncodeBody(ByteStream& s, const C2STSDataQuery& m);
void EncodeBody(ByteStream& s, const C2SNVRHistoryListQuery& m);
bool DecodeBody(ByteStream& s, S2CTSDataInfoNofity& m);
bool DecodeBody(ByteStream& s, S2CTSDataResponse& m);
bool DecodeBody(ByteStream& s, S2CHistoryDataBitmapNofity& m);
bool DecodeBody(ByteStream& s, S2CNVRHistoryListNotify& m);

uint32_t BuildMessage(ByteStream& s, const C2STSDataQuery& m);
uint32_t BuildMessage(ByteStream& s, const C2SNVRHistoryListQuery& m);

}  // namespace qznet
