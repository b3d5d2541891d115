// Encoders of every message this library sends, against hand-assembled bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/entry_messages.h"
#include "codec/login_messages.h"
#include "codec/msg_header.h"
#include "codec/record_messages.h"
#include "codec/status_messages.h"
#include "codec/user_data_messages.h"
#include "codec_suite.h"
#include "tests/wire.h"

using namespace qznet;
using codectest::EncodeAlone;
using codectest::Ipv4;
using codectest::Wire;

namespace {

// The copy is unchecked, so a list may hold at most the 21 bytes of a DeviceId.
DeviceId Id(std::initializer_list<uint8_t> bytes) {
  DeviceId id;
  id.length = static_cast<uint8_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), id.bytes);
  return id;
}

// Copies the text without a terminator, and without checking it against the 256 bytes a TokenBlob
// holds.
TokenBlob Token(const std::string& text) {
  TokenBlob token;
  token.length = static_cast<uint16_t>(text.size());
  std::memcpy(token.bytes, text.data(), text.size());
  return token;
}

// The buffer exceeds the 65535 bytes a message can have, so space is never what limits the records
// built here. A refused message has size 0 and returns as an empty vector.
template <typename Record>
std::vector<uint8_t> Build(const Record& record) {
  std::vector<uint8_t> buffer(70000);
  ByteStream writer(buffer.data(), buffer.size());
  uint32_t size = BuildMessage(writer, record);
  buffer.resize(size);
  return buffer;
}

}  // namespace

TEST(CODEC_SUITE(SentMessages), EntryQueryRequest) {
  MsgClientQueryDeviceRequest m;
  m.mask = 0x1B;
  m.options = 0x01;
  m.userName = "owner";
  m.version = LibraryVersion();
  m.deviceId = Id({0xAA, 0xBB, 0xCC});
  m.channel = 2;
  m.linkWord = 0x0102;
  m.token = Token("xyz");
  m.entryAddress = Ipv4(10, 0, 0, 5);
  Wire expected;
  // The version goes out as eight plain bytes with no length in front, unlike the user name and
  // the token. A change of the library version needs this literal updated, here and in the login
  // test.
  expected.U16(0).U32(0x04020001).U32(0x1B).U32(0x01).Text("owner").Raw("1.17.08.");
  expected.U8(3).U8(0xAA).U8(0xBB).U8(0xCC).U8(2).U16(0x0102).U16(3).Raw("xyz");
  expected.U8(10).U8(0).U8(0).U8(5).PatchLength();
  EXPECT_EQ(Build(m), expected.bytes);
}

TEST(CODEC_SUITE(SentMessages), StreamLogin) {
  ClientLoginRequest m;
  m.mask = 0x07;
  m.options = 0x08;
  m.userName = "u";
  m.deviceId = Id({0x10, 0x11});
  m.token = Token("TK");
  m.version = LibraryVersion();
  m.channel = 1;
  m.linkWord = 0x0203;
  m.localEndpoint = {Ipv4(192, 168, 1, 2), 5000};
  m.platform = "Windows";
  Wire expected;
  expected.U16(0).U32(0x04030001).U32(7).U32(8).Text("u").U8(2).U8(0x10).U8(0x11);
  expected.U16(2).Raw("TK").Raw("1.17.08.").U8(1).U16(0x0203);
  // The endpoint carries its port, while the entry address in the query above is just four address
  // bytes.
  expected.Ip(192, 168, 1, 2, 5000).Text("Windows").PatchLength();
  EXPECT_EQ(Build(m), expected.bytes);

  C2DClientLoginRequest direct;
  direct.mask = 0x01;
  direct.deviceId = Id({1, 2, 3});
  Wire d;
  // With mask 0x01 the direct login has the device id as its whole content after mask and options,
  // so no field the test left unset may show up here.
  d.U16(0).U32(0x04010001).U32(1).U32(0).U8(3).U8(1).U8(2).U8(3).PatchLength();
  EXPECT_EQ(Build(direct), d.bytes);
}

TEST(CODEC_SUITE(SentMessages), RecordClampsOwnValues) {
  ClientLoginRequest m;
  m.mask = 0x01;
  // The lengths are set without any data behind them. An encoder that trusted them would read past
  // the end of the arrays, so it has to clamp before it copies.
  m.deviceId.length = 40;  // clamped to the 21 bytes a DeviceId holds
  m.token.length = 300;    // clamped to the 256 bytes a TokenBlob holds
  std::vector<uint8_t> body = EncodeAlone(m);
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body[8 + 1], 21) << "device id length after the empty user name";
  // Skips 8 bytes of mask and options, the empty user name's length byte, the id's length byte and
  // the 21 id bytes, which puts the token length at offset 31.
  size_t tokenAt = 8 + 1 + 1 + 21;
  EXPECT_EQ(body[tokenAt] | (body[tokenAt + 1] << 8), 256);
  // After the token come 8 version bytes, the channel and the 2-byte link word: 31 + 2 + 256 + 8 +
  // 1 + 2 = 300. Mask 0x01 leaves out the local endpoint and the platform.
  EXPECT_EQ(body.size(), tokenAt + 2 + 256 + 8 + 1 + 2);
}

TEST(CODEC_SUITE(SentMessages), StatusReportDeviceData) {
  C2SStatusReport empty;
  Wire e;
  e.U16(0).U32(0x04030004).U32(0).U32(0).PatchLength();
  EXPECT_EQ(Build(empty), e.bytes) << "a report with nothing queued has mask 0";

  C2DStatusReportRes full;
  full.mask = 0x01;
  // 8192 is the largest block that goes out whole.
  full.deviceData.assign(8192, 0x5A);
  Wire f;
  f.U16(0).U32(0x04010004).U32(1).U32(0).U16(8192).Fill(8192, 0x5A).PatchLength();
  EXPECT_EQ(Build(full), f.bytes);

  // One byte more and the data is dropped, not cut: the length is 0 and no data follows, but the
  // mask still has its bit set.
  full.deviceData.push_back(0x5A);
  Wire over;
  over.U16(0).U32(0x04010004).U32(1).U32(0).U16(0).PatchLength();
  EXPECT_EQ(Build(full), over.bytes) << "more than 8192 bytes go out as length 0";
}

TEST(CODEC_SUITE(SentMessages), TalkAudioPieces) {
  C2SUserDataNotify m;
  m.mask = 0x03;
  m.userName = "me";
  m.deviceId = Id({4, 5, 6});
  m.channel = 3;
  m.linkWord = 7;
  m.sequence = 11;
  m.total = 120;
  m.offset = 100;
  m.data.assign(50, 0xEE);
  // The fields up to the total are the same for the refused and the accepted piece, so each copy
  // just adds its offset, length and data.
  Wire head;
  head.U16(0).U32(0x04030009).U32(3).U32(0).Text("me").U8(3).U8(4).U8(5).U8(6).U8(3).U16(7);
  head.U32(11).U32(120);
  Wire refused = head;
  refused.U32(100).U32(0).PatchLength();
  EXPECT_EQ(Build(m), refused.bytes) << "offset 100 + 50 exceeds total 120";

  m.offset = 70;
  // 70 + 50 = 120 reaches the total exactly, which is still allowed.
  Wire accepted = head;
  accepted.U32(70).U32(50).Fill(50, 0xEE).PatchLength();
  EXPECT_EQ(Build(m), accepted.bytes);

  // The total is raised so that 0 + 16385 stays within it, which leaves the size of the piece as
  // the reason for dropping the data.
  m.total = 20000;
  m.offset = 0;
  m.data.assign(16385, 1);
  std::vector<uint8_t> big = Build(m);
  ASSERT_GE(big.size(), 8u);
  // The 8 extra bytes are the offset and a data length of 0.
  EXPECT_EQ(big.size(), head.bytes.size() + 8) << "a piece above 16384 goes out empty";

  C2SUserDataNotify end;
  end.mask = 0x01;
  end.options = kEndOfTalk;
  Wire e;
  // Sequence and total are sent even with mask 0x01; the offset and the data length need the
  // second mask bit and are absent here.
  e.U16(0).U32(0x04030009).U32(1).U32(1).Text("").U8(0).U8(0).U16(0).U32(0).U32(0);
  e.PatchLength();
  EXPECT_EQ(Build(end), e.bytes);
}

TEST(CODEC_SUITE(SentMessages), Actions) {
  ClientActionNofity a;
  a.mask = 0x03;
  a.actionCode = 5;
  a.deviceId = Id({9});
  a.channel = 1;
  a.actionParameter = 0x01020304;
  Wire w;
  // The action code comes before the device id on the wire, and the parameter last.
  w.U16(0).U32(0x04030003).U32(3).U32(0).U32(5).U8(1).U8(9).U8(1).U32(0x01020304);
  EXPECT_EQ(Build(a), w.PatchLength().bytes);

  C2DActionNotify d;
  d.mask = 0x17;
  d.options = 0x06;
  d.linkWord = 0x0A0B;
  d.channel = 4;
  d.actionCode = 17;
  d.actionChannel = 4;
  d.userName = "v";
  d.sequence = 2;
  d.total = 3;
  d.offset = 0;
  d.data = {1, 2, 3};
  d.actionParameter = 99;
  Wire x;
  x.U16(0).U32(0x04010005).U32(0x17).U32(6).U8(1).U16(0x0A0B).U8(4).U32(17).U8(4);
  x.Text("v").U32(2).U32(3).U32(0).U32(3).U8(1).U8(2).U8(3).U32(99).PatchLength();
  EXPECT_EQ(Build(d), x.bytes);

  // Mask 0x04 keeps just the group with user name, sequence, total, offset and data. The link
  // word, channels, action code and parameter are still set in the record but must not be sent.
  // The sequence stays 2, while total, offset and length become 0.
  d.mask = 0x04;
  d.total = 100000;
  d.data.assign(8193, 7);
  Wire clamped;
  clamped.U16(0).U32(0x04010005).U32(4).U32(6).Text("v").U32(2).U32(0).U32(0).U32(0);
  EXPECT_EQ(Build(d), clamped.PatchLength().bytes) << "direct talk above 8192 is zeroed";
}

TEST(CODEC_SUITE(SentMessages), RecordQueries) {
  C2STSDataQuery q;
  q.mask = 0x07;
  q.options = 0x01;
  q.deviceId = Id({1, 2, 3});
  q.channel = 0;
  q.linkWord = 1;
  q.startTime = 1700000000;
  q.dataSource = 2;
  Wire w;
  w.U16(0).U32(0x0403000C).U32(7).U32(1).U8(3).U8(1).U8(2).U8(3).U8(0).U16(1);
  // The byte 1 before the data source is not set by this test, so it comes from the record or its
  // encoder.
  w.U32(1700000000).U8(1).U8(2).PatchLength();
  EXPECT_EQ(Build(q), w.bytes);

  C2SNVRHistoryListQuery n;
  n.mask = 0x07;
  n.deviceId = Id({8, 8, 8});
  n.channel = 5;
  n.linkWord = 6;
  n.startTime = 10;
  n.endTime = 20;
  n.queryKind = 2;
  Wire v;
  // The two times go out as 32-bit values, start before end, followed by the query kind in a
  // single byte.
  v.U16(0).U32(0x04030011).U32(7).U32(0).U8(3).Fill(3, 8).U8(5).U16(6).U32(10).U32(20).U8(2);
  EXPECT_EQ(Build(n), v.PatchLength().bytes);
}

TEST(CODEC_SUITE(SentMessages), MessageThatDoesNotFitIsRefused) {
  MsgClientQueryDeviceRequest m;
  m.mask = 0x01;
  // The name alone is longer than the 2048-byte buffer. The test makes its own stream instead of
  // calling Build because it also checks that the writer stays failed.
  m.userName = std::string(2100, 'n');
  std::vector<uint8_t> buffer(2048);
  ByteStream writer(buffer.data(), buffer.size());
  EXPECT_EQ(BuildMessage(writer, m), 0u);
  EXPECT_FALSE(writer.Ok());
}
