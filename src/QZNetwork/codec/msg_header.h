#pragma once
// The six-byte header that starts every message of the device-stream
// protocol, and the command table. A command id holds the sending party in
// bits 31-24, the receiving party in bits 23-16 and the command number in
// bits 15-0 (parties: 0x01 device, 0x02 entry server, 0x03 stream server,
// 0x04 client, this library). The key exchange uses id 1 both ways.
#include <cstddef>
#include <cstdint>

#include "codec/byte_stream.h"

namespace qznet {

enum CommandId : uint32_t {
  CID_ExchangeKeyRequest = 0x00000001,
  CID_ExchangeKeyResponse = 0x00000001,
  CID_ClientQueryDeviceRequest = 0x04020001,
  CID_ClientQueryDeviceResponse = 0x02040002,
  CID_ClientLoginRequest = 0x04030001,
  CID_ClientLoginResponse = 0x03040002,
  CID_ClientOfflineNotify = 0x03040003,
  CID_ClientActionNofity = 0x04030003,
  CID_C2SStatusReport = 0x04030004,
  CID_C2SStatusReportRes = 0x03040005,
  CID_S2CFrameInfoNofity = 0x03040006,
  CID_C2SFrameDataResponse = 0x03040008,
  CID_C2SUserDataNotify = 0x04030009,
  CID_S2CUserDataNotifyRes = 0x03040009,
  CID_S2COtherUserDataNotify = 0x0304000A,
  CID_C2STSDataQuery = 0x0403000C,
  CID_S2CTSDataInfoNofity = 0x0304000D,
  CID_C2STSDataRequest = 0x0403000E,
  CID_S2CTSDataResponse = 0x0304000F,
  CID_S2CHistoryDataBitmapNofity = 0x03040010,
  CID_C2SNVRHistoryListQuery = 0x04030011,
  CID_S2CNVRHistoryListNotify = 0x03040012,
  CID_C2DClientLoginRequest = 0x04010001,
  CID_D2CClientLoginResponse = 0x01040002,
  CID_D2CStatusReport = 0x01040003,
  CID_C2DStatusReportRes = 0x04010004,
  CID_C2DActionNotify = 0x04010005,
  CID_D2CStreamFrameDataResponse = 0x01040006,
  CID_DeviceStatusQuery = 0x80010001,
  CID_DeviceStatusQueryResponse = 0x01800002,
};

constexpr size_t kMsgHeaderSize = 6;

struct MsgHeader {
  uint16_t totalLength = 0;  // bytes of the whole message, header included
  uint32_t commandId = 0;
};

// The log name of a command; "CID_Unknow" for ids the logs do not name.
const char* CommandName(uint32_t commandId);

// Writes the header with a placeholder length.
bool WriteMsgHeader(ByteStream& writer, uint32_t commandId);
// Reads the header; fewer than six bytes leave the reader's ok flag false.
MsgHeader ReadMsgHeader(ByteStream& reader);

// Starts a message at the writer's start: header with the command id.
bool BeginMessage(ByteStream& writer, uint32_t commandId);
// Patches the total length with the bytes written from the start of the
// buffer and returns it; 0 (and ok cleared) when anything failed or the
// message does not fit the 16-bit length.
uint32_t FinishMessage(ByteStream& writer);

// A received datagram is scrambled when byte 1 (the high byte of the total
// length) holds 8 to 15: plain datagrams stay below 2048 bytes.
bool IsScrambledDatagram(const uint8_t* message, size_t length);

// A received datagram is accepted only when its header's total length equals
// the number of bytes received.
bool HasMatchingLength(const uint8_t* message, size_t length);

}  // namespace qznet
