#pragma once
// Status reports in both directions; they also carry the device data that
// host and device exchange.
#include <vector>

#include "codec/field_codec.h"
#include "codec/wire_types.h"

namespace qznet {

constexpr size_t kMaxStatusBytes = 16;
constexpr size_t kMaxStatusPairs = 128;

// group 0x01: device data with a 16-bit length; data above 8192 bytes goes
// out as length 0.
struct C2SStatusReport {
  uint32_t mask = 0;
  uint32_t options = 0;
  std::vector<uint8_t> deviceData;
};

// The same layout as the client's report to a stream server.
struct C2DStatusReportRes : C2SStatusReport {};

struct C2SStatusReportRes {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  uint16_t g01Value = 0;
  // group 0x02: device data for the host, at most 8192 bytes
  std::vector<uint8_t> deviceData;
  // group 0x04
  uint8_t g04Byte = 0;
  uint32_t g04Value = 0;
  // group 0x08
  uint8_t g08Byte1 = 0;
  uint8_t g08Byte2 = 0;
  // group 0x10 (bit 5 set: the device's private model is open)
  uint32_t statusFlags = 0;
};

struct StatusPair {
  uint16_t first = 0;
  uint32_t second = 0;
};

struct D2CStatusReport {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01 (bit 5: private model)
  uint32_t statusFlags = 0;
  // group 0x02
  uint16_t g02Value1 = 0;
  uint16_t g02Value2 = 0;
  // group 0x04
  uint32_t g04Value1 = 0;
  uint32_t g04Value2 = 0;
  // group 0x08
  EntryEndpoint endpoint;
  TokenBlob token;
  // group 0x10: at most 16 bytes; the count read is kept
  uint8_t byteCount = 0;
  uint8_t bytes[kMaxStatusBytes] = {};
  // group 0x20: device data for the host, at most 8192 bytes
  std::vector<uint8_t> deviceData;
  // group 0x40: at most 128 pairs; the count read is kept
  uint16_t pairCount = 0;
  std::vector<StatusPair> pairs;
  // group 0x80
  uint32_t g80Values[3] = {};
  // group 0x100
  uint8_t g100Byte = 0;
  uint32_t g100Value = 0;
  // group 0x200
  uint8_t g200Byte1 = 0;
  uint8_t g200Byte2 = 0;
};

void EncodeBody(ByteStream& s, const C2SStatusReport& m);
bool DecodeBody(ByteStream& s, C2SStatusReportRes& m);
bool DecodeBody(ByteStream& s, D2CStatusReport& m);

uint32_t BuildMessage(ByteStream& s, const C2SStatusReport& m);
uint32_t BuildMessage(ByteStream& s, const C2DStatusReportRes& m);

}  // namespace qznet
