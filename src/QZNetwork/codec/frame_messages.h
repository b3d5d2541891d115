#pragma once
// Media frame descriptions and frame pieces from a stream server or, on the
// direct link, from a device.
#include <string>
#include <vector>

#include "codec/field_codec.h"
#include "codec/wire_types.h"

namespace qznet {

// Frame flags in the options word.
constexpr uint32_t kFrameAudio = 0x01;
constexpr uint32_t kFrameKey = 0x02;
constexpr uint32_t kFrameExpired = 0x04;

struct S2CFrameInfoNofity {
  uint32_t mask = 0;
  uint32_t options = 0;  // frame flags
  // group 0x01
  uint8_t g01Byte = 0;
  uint16_t g01Word = 0;
  uint32_t frameSequence = 0;
  uint32_t timestamp = 0;
  uint32_t frameSize = 0;
  // group 0x02
  uint32_t g02Value = 0;
  // group 0x04: the frame's data when it is small, at most 16384 bytes
  std::vector<uint8_t> data;
  // group 0x08
  uint32_t avSequence = 0;
  // group 0x20
  uint8_t g20Byte1 = 0;
  uint8_t g20Byte2 = 0;
  // group 0x100
  uint8_t videoCodec = 0;
  uint8_t audioCodec = 0;
  uint8_t g100Byte = 0;
  // group 0x200
  uint32_t g200Value = 0;
};

struct C2SFrameDataResponse {
  uint32_t mask = 0;
  uint32_t options = 0;  // 0x01 audio frame
  // group 0x01
  uint8_t g01Byte = 0;
  uint16_t g01Word = 0;
  uint32_t frameSequence = 0;
  uint32_t offset = 0;
  uint32_t dataLength = 0;  // set to 0 when above 16384
  // group 0x02: dataLength bytes
  std::vector<uint8_t> data;
  // group 0x04
  uint32_t timestamp = 0;
  uint32_t frameSize = 0;
  // group 0x08
  uint32_t avSequence = 0;
  // group 0x10
  uint32_t g10Value = 0;
  // group 0x20
  uint8_t g20Byte1 = 0;
  uint8_t g20Byte2 = 0;
  // group 0x40
  DeviceId g40DeviceId;
  uint32_t g40Value1 = 0;
  uint32_t g40Value2 = 0;
  // group 0x80
  uint8_t g80Byte = 0;
  uint16_t g80Word = 0;
  uint32_t g80Values[3] = {};
  std::string g80Text;
  // group 0x100
  uint8_t videoCodec = 0;
  uint8_t audioCodec = 0;
  uint8_t g100Byte = 0;
  // group 0x200
  DeviceId g200DeviceId;
  uint32_t g200Value1 = 0;
  uint8_t g200Bytes[12] = {};
  uint32_t g200Value2 = 0;
};

struct D2CStreamFrameDataResponse {
  uint32_t mask = 0;
  uint32_t options = 0;  // 0x01 audio frame
  // group 0x01
  uint8_t g01Byte = 0;
  uint16_t g01Word = 0;
  uint32_t frameSequence = 0;
  uint32_t offset = 0;
  uint32_t dataLength = 0;  // set to 0 when above 16384
  // group 0x02: dataLength bytes
  std::vector<uint8_t> data;
  // group 0x04
  uint32_t timestamp = 0;
  uint32_t frameSize = 0;
  // group 0x08
  uint32_t avSequence = 0;
  // group 0x10
  uint32_t g10Value = 0;
  // group 0x20
  uint8_t g20Byte1 = 0;
  uint8_t g20Byte2 = 0;
  // group 0x40
  uint32_t g40Value1 = 0;
  uint32_t g40Value2 = 0;
  // group 0x80
  uint8_t g80Bytes[3] = {};
  // group 0x100
  uint32_t g100Value1 = 0;
  uint8_t g100Bytes[12] = {};
  uint32_t g100Value2 = 0;
  // group 0x200
  uint32_t g200Value = 0;
};

bool DecodeBody(ByteStream& s, S2CFrameInfoNofity& m);
bool DecodeBody(ByteStream& s, C2SFrameDataResponse& m);
bool DecodeBody(ByteStream& s, D2CStreamFrameDataResponse& m);

}  // namespace qznet
