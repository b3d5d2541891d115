/*
 * Writes, reads and checks the header in front of a message, and names commands for the logs. A
 * message is built in three steps: BeginMessage writes a zero length and the command id, the
 * caller appends the body, and FinishMessage patches the real length at offset 0. For received
 * bytes, IsScrambledDatagram and HasMatchingLength look at the raw buffer without a reader.
 */
#include "codec/msg_header.h"

namespace qznet {
namespace {

struct CommandNameEntry {
  uint32_t id;
  const char* name;
};

// The entry query pair and the offline notice have no log name of their own.
constexpr CommandNameEntry kCommandNames[] = {
    {CID_ExchangeKeyRequest, "CID_ExchangeKeyRequest/Response"},
    {CID_ClientLoginRequest, "CID_ClientLoginRequest"},
    {CID_ClientLoginResponse, "CID_ClientLoginResponse"},
    {CID_ClientActionNofity, "CID_ClientActionNofity"},
    {CID_C2SStatusReport, "CID_C2SStatusReport"},
    {CID_C2SStatusReportRes, "CID_C2SStatusReportRes"},
    {CID_S2CFrameInfoNofity, "CID_S2CFrameInfoNofity"},
    {CID_C2SFrameDataResponse, "CID_C2SFrameDataResponse"},
    {CID_C2SUserDataNotify, "CID_C2SUserDataNotify"},
    {CID_S2CUserDataNotifyRes, "CID_S2CUserDataNotifyRes"},
    {CID_S2COtherUserDataNotify, "CID_S2COtherUserDataNotify"},
    {CID_C2STSDataQuery, "CID_C2STSDataQuery"},
    {CID_S2CTSDataInfoNofity, "CID_S2CTSDataInfoNofity"},
    {CID_C2STSDataRequest, "CID_C2STSDataRequest"},
    {CID_S2CTSDataResponse, "CID_S2CTSDataResponse"},
    {CID_S2CHistoryDataBitmapNofity, "CID_S2CHistoryDataBitmapNofity"},
    {CID_C2SNVRHistoryListQuery, "CID_C2SNVRHistoryListQuery"},
    {CID_S2CNVRHistoryListNotify, "CID_S2CNVRHistoryListNotify"},
    {CID_C2DClientLoginRequest, "CID_C2DClientLoginRequest"},
    {CID_D2CClientLoginResponse, "CID_D2CClientLoginResponse"},
    {CID_D2CStatusReport, "CID_D2CStatusReport"},
    {CID_C2DStatusReportRes, "CID_C2DStatusReportRes"},
    {CID_C2DActionNotify, "CID_C2DActionNotify"},
    {CID_D2CStreamFrameDataResponse, "CID_D2CStreamFrameDataResponse"},
    {CID_DeviceStatusQuery, "CID_DeviceStatusQuery"},
    {CID_DeviceStatusQueryResponse, "CID_DeviceStatusQueryResponse"},
};

// Low byte first: 0x52 0x00 gives 82. Going byte by byte works at any alignment and on any host
// byte order.
uint16_t PeekU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

const char* CommandName(uint32_t commandId) {
  for (const CommandNameEntry& entry : kCommandNames) {
    // Request and response of the key exchange share id 1, so one entry serves both.
    if (entry.id == commandId) return entry.name;
  }
  return "CID_Unknow";
}

bool WriteMsgHeader(ByteStream& writer, uint32_t commandId) {
  writer.WriteU16(0);
  return writer.WriteU32(commandId);
}

MsgHeader ReadMsgHeader(ByteStream& reader) {
  MsgHeader header;
  header.totalLength = reader.ReadU16();
  header.commandId = reader.ReadU32();
  return header;
}

bool BeginMessage(ByteStream& writer, uint32_t commandId) {
  // The length is counted from offset 0 and patched there, so a writer that already holds bytes is
  // refused.
  if (writer.Size() != 0) {
    writer.SetOk(false);
    return false;
  }
  return WriteMsgHeader(writer, commandId);
}

uint32_t FinishMessage(ByteStream& writer) {
  size_t size = writer.Size();
  // The range test comes before the cast, since 65536 would be cut to 0; the patch runs only when
  // the earlier tests pass.
  if (!writer.Ok() || size < kMsgHeaderSize || size > 0xFFFF ||
      !writer.OverwriteU16(0, static_cast<uint16_t>(size))) {
    writer.SetOk(false);
    return 0;
  }
  return static_cast<uint32_t>(size);
}

bool IsScrambledDatagram(const uint8_t* message, size_t length) {
  // A length of 2047 is 0x07FF with high byte 7 and counts as plain; 0x0800 to 0x0FFF count as
  // scrambled.
  return message && length >= 2 && message[1] >= 8 && message[1] <= 15;
}

bool HasMatchingLength(const uint8_t* message, size_t length) {
  return message && length >= kMsgHeaderSize && PeekU16(message) == length;
}

}  // namespace qznet
