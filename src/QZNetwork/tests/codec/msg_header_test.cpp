/*
 * Checks the framing that messages share: a six-byte little-endian header with a 16-bit total
 * length and a 32-bit command id. BeginMessage starts a message, the fields go into the same
 * ByteStream and FinishMessage fills in the length, so they are called in that order;
 * ReadMsgHeader reads the header back. Failures stay on the stream, and FinishMessage reports them
 * as size 0. The last tests cover the names of command ids and the flag and length checks on raw
 * datagrams.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec/msg_header.h"
#include "codec_suite.h"

using namespace qznet;

TEST(CODEC_SUITE(MsgHeader), BuildPatchesTotalLength) {
  uint8_t buffer[32] = {};
  ByteStream writer(buffer, sizeof buffer);
  ASSERT_TRUE(BeginMessage(writer, CID_ClientLoginRequest));
  writer.WriteU32(0xAABBCCDD);
  // The length counts itself: 2 + 4 for the header and 4 for the one field give 10.
  EXPECT_EQ(FinishMessage(writer), 10u);
  const uint8_t expected[] = {10, 0, 0x01, 0x00, 0x03, 0x04, 0xDD, 0xCC, 0xBB, 0xAA};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

  ByteStream reader(static_cast<const uint8_t*>(buffer), 10);
  MsgHeader header = ReadMsgHeader(reader);
  EXPECT_TRUE(reader.Ok());
  EXPECT_EQ(header.totalLength, 10);
  EXPECT_EQ(header.commandId, 0x04030001u);
}

TEST(CODEC_SUITE(MsgHeader), ShortHeaderFailsReader) {
  const uint8_t five[] = {6, 0, 1, 0, 0};
  ByteStream reader(five, sizeof five);
  // The result is dropped on purpose. A header one byte short shows on the stream, so a caller has
  // to check Ok() before using the returned fields.
  ReadMsgHeader(reader);
  EXPECT_FALSE(reader.Ok());
}

TEST(CODEC_SUITE(MsgHeader), FinishRefusesFailedOrOversizedMessages) {
  uint8_t small[8];
  ByteStream writer(small, sizeof small);
  BeginMessage(writer, CID_C2SStatusReport);
  writer.WriteU32(0);  // does not fit: 10 > 8
  EXPECT_EQ(FinishMessage(writer), 0u);

  // The buffer is larger than the message, so every write fits. The refusal comes from 6 + 66000 =
  // 66006 being too large for the 16-bit length.
  std::string big(70000, 0);
  ByteStream large(reinterpret_cast<uint8_t*>(big.data()), big.size());
  BeginMessage(large, CID_C2SUserDataNotify);
  std::string body(66000, 'x');
  large.WriteBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  EXPECT_EQ(FinishMessage(large), 0u) << "a length above 65535 cannot be framed";
  EXPECT_FALSE(large.Ok());
}

TEST(CODEC_SUITE(MsgHeader), CommandNames) {
  // Names are compared letter by letter, spellings such as Nofity and Unknow included. The upper
  // half of the id counts too: 0x04030003 has a name, 0x03040003 has none.
  const std::pair<uint32_t, const char*> cases[] = {
      {0x00000001, "CID_ExchangeKeyRequest/Response"},
      {0x04030001, "CID_ClientLoginRequest"},
      {0x03040002, "CID_ClientLoginResponse"},
      {0x04030003, "CID_ClientActionNofity"},
      {0x04030004, "CID_C2SStatusReport"},
      {0x03040005, "CID_C2SStatusReportRes"},
      {0x03040006, "CID_S2CFrameInfoNofity"},
      {0x03040008, "CID_C2SFrameDataResponse"},
      {0x04030009, "CID_C2SUserDataNotify"},
      {0x03040009, "CID_S2CUserDataNotifyRes"},
      {0x0304000A, "CID_S2COtherUserDataNotify"},
      {0x0403000C, "CID_C2STSDataQuery"},
      {0x0304000D, "CID_S2CTSDataInfoNofity"},
      {0x0403000E, "CID_C2STSDataRequest"},
      {0x0304000F, "CID_S2CTSDataResponse"},
      {0x03040010, "CID_S2CHistoryDataBitmapNofity"},
      {0x04030011, "CID_C2SNVRHistoryListQuery"},
      {0x03040012, "CID_S2CNVRHistoryListNotify"},
      {0x04010001, "CID_C2DClientLoginRequest"},
      {0x01040002, "CID_D2CClientLoginResponse"},
      {0x01040003, "CID_D2CStatusReport"},
      {0x04010004, "CID_C2DStatusReportRes"},
      {0x04010005, "CID_C2DActionNotify"},
      {0x01040006, "CID_D2CStreamFrameDataResponse"},
      {0x80010001, "CID_DeviceStatusQuery"},
      {0x01800002, "CID_DeviceStatusQueryResponse"},
      {0x04020001, "CID_Unknow"},
      {0x02040002, "CID_Unknow"},
      {0x03040003, "CID_Unknow"},
      {0x12345678, "CID_Unknow"},
      {0x00000000, "CID_Unknow"},
  };
  for (const auto& [id, name] : cases) EXPECT_STREQ(CommandName(id), name) << std::hex << id;
}

TEST(CODEC_SUITE(MsgHeader), DatagramScrambleFlagAndLengthCheck) {
  uint8_t datagram[40] = {40, 0};
  EXPECT_TRUE(HasMatchingLength(datagram, 40));
  EXPECT_FALSE(HasMatchingLength(datagram, 38)) << "a 40-byte header in 38 bytes is dropped";
  EXPECT_FALSE(HasMatchingLength(datagram, 5));
  // The flag is bit 3 of byte 1 with the bits above it clear, which gives 8 to 15; 16 and up count
  // as plain. The length is not compared here: with 9 in byte 1 the field reads 9 * 256 + 40 =
  // 2344, yet the 40 bytes count as scrambled.
  for (int high = 0; high < 32; ++high) {
    datagram[1] = static_cast<uint8_t>(high);
    EXPECT_EQ(IsScrambledDatagram(datagram, 40), high >= 8 && high <= 15) << high;
  }
}
