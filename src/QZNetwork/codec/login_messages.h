#pragma once
// Logins at a stream server and directly at a device, and the forced-offline
// notice.
#include <string>

#include "codec/field_codec.h"
#include "codec/wire_types.h"

namespace qznet {

struct ClientLoginRequest {
  uint32_t mask = 0;
  // 0x01 recorded video, 0x04 recorded video that only queries the
  // recorder's list, 0x08 control session
  uint32_t options = 0;
  // group 0x01
  std::string userName;
  DeviceId deviceId;
  TokenBlob token;  // the stream token
  VersionWords version{};
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  // group 0x02: local address and port of the connection
  EntryEndpoint localEndpoint;
  // group 0x04
  std::string platform;
};

// Codec byte: video codec in the high 4 bits, audio codec in the low 4 bits.
struct ClientLoginResponse {
  uint32_t mask = 0;
  uint32_t options = 0;  // 0x04: the device has a memory card
  // group 0x01
  std::string text;
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  CodedText result;  // 0 success, negative codes are refusals
  uint32_t g01Value = 0;
  // group 0x02
  uint8_t codecs = 0;
  uint8_t g02Byte = 0;
  // group 0x04
  uint8_t g04Byte = 0;
  // group 0x08
  uint16_t audioChannels = 0;
  uint32_t audioSampleRate = 0;
  uint16_t audioBitsPerSample = 0;
  // group 0x10 (bit 5: private model)
  uint32_t statusFlags = 0;
};

struct ClientOfflineNotify {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  std::string text;
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
};

struct C2DClientLoginRequest {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  DeviceId deviceId;
};

struct D2CClientLoginResponse {
  uint32_t mask = 0;
  uint32_t options = 0;  // 0x04: the device has a memory card
  // group 0x01
  DeviceId deviceId;
  CodedText result;
  // group 0x02
  uint8_t codecs = 0;
  uint8_t g02Byte = 0;
  // group 0x04
  uint16_t audioChannels = 0;
  uint32_t audioSampleRate = 0;
  uint16_t audioBitsPerSample = 0;
};

void EncodeBody(ByteStream& s, const ClientLoginRequest& m);
void EncodeBody(ByteStream& s, const C2DClientLoginRequest& m);
bool DecodeBody(ByteStream& s, ClientLoginResponse& m);
bool DecodeBody(ByteStream& s, ClientOfflineNotify& m);
bool DecodeBody(ByteStream& s, D2CClientLoginResponse& m);

uint32_t BuildMessage(ByteStream& s, const ClientLoginRequest& m);
uint32_t BuildMessage(ByteStream& s, const C2DClientLoginRequest& m);

}  // namespace qznet
