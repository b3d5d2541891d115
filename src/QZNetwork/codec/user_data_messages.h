#pragma once
// User actions, talk audio and user data between client, stream server and
// device.
#include <string>
#include <vector>

#include "codec/field_codec.h"
#include "codec/wire_types.h"

namespace qznet {

constexpr uint32_t kEndOfTalk = 0x01;  // C2SUserDataNotify options

struct C2SUserDataNotify {
  uint32_t mask = 0;
  uint32_t options = 0;  // kEndOfTalk marks the end of the talk stream
  // group 0x01
  std::string userName;
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  uint32_t sequence = 0;
  uint32_t total = 0;  // length of the whole piece buffer
  // group 0x02: the bytes at offset of the piece; at most 16384 and within
  // total, else they go out as length 0
  uint32_t offset = 0;
  std::vector<uint8_t> data;
  // group 0x04
  std::string text;
};

// Another party's user data: the layout of C2SUserDataNotify, the group 0x01
// user name is the sender and the group 0x04 text the message. The decoder
// fails when offset + length exceeds the total or the length exceeds 16384.
struct S2COtherUserDataNotify : C2SUserDataNotify {};

struct S2CUserDataNotifyRes {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  int32_t result = 0;
};

struct ClientActionNofity {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  uint32_t actionCode = 0;
  DeviceId deviceId;
  uint8_t channel = 0;
  // group 0x02 (set only for a parameter other than 0)
  uint32_t actionParameter = 0;
  // group 0x04
  uint8_t g04Byte = 0;
  // group 0x08
  uint8_t g08Byte1 = 0;
  uint8_t g08Byte2 = 0;
  // group 0x10
  uint8_t g10Byte1 = 0;
  uint8_t g10Byte2 = 0;
  uint16_t g10Word = 0;
};

struct C2DActionNotify {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  uint8_t g01Byte = 1;
  uint16_t linkWord = 0;
  uint8_t channel = 0;
  // group 0x02
  uint32_t actionCode = 0;
  uint8_t actionChannel = 0;
  // group 0x04: talk audio, at most 8192 bytes and within total, else total,
  // offset and length go out as 0 and no bytes
  std::string userName;
  uint32_t sequence = 0;
  uint32_t total = 0;
  uint32_t offset = 0;
  std::vector<uint8_t> data;
  // group 0x08
  uint16_t g08Word = 0;
  // group 0x10
  uint32_t actionParameter = 0;
  // group 0x20
  uint8_t g20Byte = 0;
  // group 0x40
  uint8_t g40Byte1 = 0;
  uint8_t g40Byte2 = 0;
  // group 0x80
  uint8_t g80Byte1 = 0;
  uint8_t g80Byte2 = 0;
  uint16_t g80Word = 0;
};

void EncodeBody(ByteStream& s, const C2SUserDataNotify& m);
void EncodeBody(ByteStream& s, const ClientActionNofity& m);
void EncodeBody(ByteStream& s, const C2DActionNotify& m);
bool DecodeBody(ByteStream& s, S2CUserDataNotifyRes& m);
bool DecodeBody(ByteStream& s, S2COtherUserDataNotify& m);

uint32_t BuildMessage(ByteStream& s, const C2SUserDataNotify& m);
uint32_t BuildMessage(ByteStream& s, const ClientActionNofity& m);
uint32_t BuildMessage(ByteStream& s, const C2DActionNotify& m);
// Only stream servers send it.
uint32_t BuildMessage(ByteStream& s, const S2COtherUserDataNotify& m) = delete;

}  // namespace qznet
