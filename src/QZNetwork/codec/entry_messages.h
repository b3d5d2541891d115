#pragma once
// The entry-server query pair, carried in datagrams or over TCP.
#include <string>

#include "codec/field_codec.h"
#include "codec/wire_types.h"

namespace qznet {

constexpr size_t kMaxEntryServersInAnswer = 5;
// Entry messages are built and received in buffers of this size.
constexpr size_t kEntryMessageBytes = 2048;

struct MsgClientQueryDeviceRequest {
  uint32_t mask = 0;
  uint32_t options = 0;  // 0x01: for a recorded-video session with data source 0
  // group 0x01
  std::string userName;
  // group 0x02
  VersionWords version{};
  // group 0x04 (never set by this library)
  EntryEndpoint endpoint;
  // group 0x08
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  TokenBlob token;
  // group 0x10: the address of the entry server the request goes to
  uint32_t entryAddress = 0;
};

struct MsgClientQueryDeviceResponse {
  uint32_t mask = 0;
  uint32_t options = 0;
  // group 0x01
  std::string text;
  CodedText error;  // code 0 is success
  uint16_t g01Value = 0;
  // group 0x02: the client's public address as the entry server sees it
  EntryEndpoint publicAddress;
  // group 0x04: the channel answered and its stream server
  DeviceId deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  EntryEndpoint streamServer;
  TokenBlob streamToken;  // at most 128 bytes
  // group 0x08: a new list of entry servers, at most 5
  uint8_t entryCount = 0;
  EntryEndpoint entries[kMaxEntryServersInAnswer];
  // group 0x100: kept only when shorter than 128 characters
  std::string g100Text;
};

void EncodeBody(ByteStream& s, const MsgClientQueryDeviceRequest& m);
bool DecodeBody(ByteStream& s, MsgClientQueryDeviceResponse& m);

// Header, body and patched length; returns the message size, 0 on failure.
uint32_t BuildMessage(ByteStream& s, const MsgClientQueryDeviceRequest& m);

}  // namespace qznet
