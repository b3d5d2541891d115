// Decoders of every message this library handles: fields from hand-assembled
// bodies, then every proper prefix of each full body, which must fail
// without reading past the bytes given (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <cstring>

#include "codec/entry_messages.h"
#include "codec/frame_messages.h"
#include "codec/key_exchange_messages.h"
#include "codec/login_messages.h"
#include "codec/record_messages.h"
#include "codec/status_messages.h"
#include "codec/user_data_messages.h"
#include "codec_suite.h"
#include "tests/wire.h"

using namespace qznet;
using codectest::DecodeExact;
using codectest::Ipv4;
using codectest::Wire;

namespace {

// Mask 0x10F selects groups 0x01, 0x02, 0x04, 0x08 and 0x100, whose fields follow in that order.
// The values differ from field to field, so a field read from the wrong place shows up in the
// tests.
Wire EntryAnswer() {
  Wire w;
  w.U32(0x10F).U32(0).Text("srv").U32(0).Text("ok").U16(77);
  w.Ip(203, 0, 113, 9, 40000);
  w.Id(3, 0xAB).U8(1).U16(2).Ip(10, 1, 2, 3, 9000).U16(4).Raw("tokn");
  w.U8(2).Ip(10, 0, 0, 1, 7000).Ip(10, 0, 0, 2, 7001);
  w.Text("note");
  return w;
}

Wire LoginAnswer() {
  // The result code is sent as 0xFFFFFFFC, which must come back as the signed value -4.
  Wire w;
  w.U32(0x1F).U32(0x04).Text("hi").Id(2, 0x22).U8(3).U16(4).U32(0xFFFFFFFC).Text("refused");
  w.U32(55).U8(0x21).U8(6).U8(7).U16(2).U32(8000).U16(16).U32(0x20);
  return w;
}

Wire OfflineNotice() {
  Wire w;
  w.U32(1).U32(0).Text("kicked").Id(3, 1).U8(2).U16(3);
  return w;
}

Wire DirectLoginAnswer() {
  Wire w;
  // Unlike the login answer above, no text stands before the device id.
  w.U32(7).U32(4).Id(3, 9).U32(0).Text("fine").U8(0x10).U8(1).U16(1).U32(16000).U16(16);
  return w;
}

Wire StatusAnswer() {
  Wire w;
  // The U16 of 3 is the byte count of "abc"; the 5 before it is a value of its own, in group 0x01.
  w.U32(0x1F).U32(0).U16(5).U16(3).Raw("abc").U8(1).U32(2).U8(3).U8(4).U32(0x20);
  return w;
}

Wire DeviceStatus() {
  Wire w;
  // Mask 0x3FF turns on ten groups, so each variable-length part (token, bytes, data, pairs) is
  // followed by further groups that shift if its length is misread.
  w.U32(0x3FF).U32(0).U32(0x20).U16(1).U16(2).U32(3).U32(4);
  w.Ip(1, 2, 3, 4, 5).U16(2).Raw("tk");
  w.U8(2).U8(0xA).U8(0xB);
  w.U16(2).Raw("dd");
  // The count 2 counts pairs, not bytes: each pair is a U16 and a U32, 12 bytes in total.
  w.U16(2).U16(1).U32(2).U16(3).U32(4);
  w.U32(7).U32(8).U32(9).U8(1).U32(2).U8(3).U8(4);
  return w;
}

Wire FrameInfo() {
  Wire w;
  // Mask 0x32F leaves out groups 0x10, 0x40 and 0x80, so the decoder has to skip absent groups
  // without consuming bytes. The frame size of 3 matches the data that follows.
  w.U32(0x32F).U32(0x03).U8(1).U16(2).U32(100).U32(5000).U32(3).U32(9);
  w.U32(3).Raw("xyz").U32(42).U8(1).U8(2).U8(0x1B).U8(0x0F).U8(0).U32(77);
  return w;
}

Wire FrameData() {
  Wire w;
  // The piece starts at 16384, right where a first piece of the largest allowed size would end,
  // and its 4 bytes stay inside the frame size of 20000 given next.
  w.U32(0x3FF).U32(1).U8(1).U16(2).U32(100).U32(16384).U32(4).Raw("DATA");
  w.U32(5000).U32(20000).U32(42).U32(1).U8(1).U8(2);
  w.Id(3, 5).U32(6).U32(7);
  w.U8(1).U16(2).U32(3).U32(4).U32(5).Text("t");
  w.U8(1).U8(2).U8(3);
  w.Id(3, 6).U32(1).Fill(12, 0xC).U32(2);
  return w;
}

Wire DirectFrameData() {
  Wire w;
  // The fixed fields after the piece count upwards, so a swapped or skipped field gives a wrong
  // number in the checks.
  w.U32(0x3FF).U32(0).U8(1).U16(2).U32(3).U32(8192).U32(2).Raw("ab");
  w.U32(1).U32(2).U32(3).U32(4).U8(5).U8(6).U32(7).U32(8).U8(1).U8(2).U8(3);
  w.U32(9).Fill(12, 1).U32(10).U32(11);
  return w;
}

Wire OtherUserData() {
  Wire w;
  w.U32(7).U32(0).Text("alice").Id(3, 1).U8(2).U16(3).U32(4).U32(10);
  // Offset 6 plus length 4 ends exactly at the total of 10, the largest end the decoder accepts.
  w.U32(6).U32(4).Raw("WXYZ").Text("hello");
  return w;
}

Wire UserDataAnswer() {
  Wire w;
  w.U32(1).U32(0).U32(0xFFFFFFFF);
  return w;
}

Wire TsInfo() {
  Wire w;
  // Here the data is followed by one more byte in group 0x08, so the truncation test also covers a
  // body that lacks just that group.
  w.U32(0xF).U32(1).U8(1).U16(2).U32(3).U32(4).U32(5).U32(2).Raw("ts").U8(9);
  return w;
}

Wire TsData() {
  Wire w;
  w.U32(7).U32(0).U8(1).U16(2).U32(3).U32(4).U32(3).Raw("abc").U32(5).U32(6);
  return w;
}

Wire HistoryBitmap() {
  Wire w;
  w.U32(7).U32(0).Id(3, 7).U8(1).U16(2);
  // Three entries of different length: kinds 1 and 2 take 5 bytes here, while kind 0 brings 540
  // bitmap bytes and takes 545. Placing the long one in the middle checks the step both into and
  // out of a bitmap.
  w.U16(3).U32(10).U8(1).U32(11).U8(0).Fill(540, 0x55).U32(12).U8(2);
  w.U32(99).U32(2).Raw("zz");
  return w;
}

Wire NvrList() {
  Wire w;
  w.U32(0xF).U32(0).Id(3, 7).U8(1).U16(2).U32(100).U32(200);
  // Two periods, 100 to 150 and 160 to 200, then the continuation word with its top bit set, which
  // must survive as an unsigned value.
  w.U32(2).U32(100).U32(150).U32(160).U32(200).U32(0x80000000).U8(2);
  return w;
}

Wire KeyAnswer() {
  Wire w;
  // The four public bytes are written as one little-endian word, so 0x04030201 gives the bytes 1,
  // 2, 3, 4. The key length 32 comes directly after them.
  w.U32(3).U8(4).U32(0x04030201).U16(32).U32(0).Text("").U16(1);
  return w;
}

// Cuts a valid body at each possible place and expects the decode to fail. The body must end in a
// field its mask requires, or a shorter prefix could be valid.
template <typename Record>
void ExpectEveryPrefixFails(const Wire& full, const char* name) {
  Record whole;
  // Checked first because prefixes of a body that is broken anyway would fail for the wrong
  // reason. A failure here leaves this helper only; the caller goes on with the next message.
  ASSERT_TRUE(DecodeExact(full.bytes, whole)) << name << " must decode whole";
  // Starts at the empty body, so cuts inside the mask and the options word are covered as well.
  for (size_t n = 0; n < full.bytes.size(); ++n) {
    // Copied into a vector of its own, so that reading past n leaves the buffer. A pointer into
    // the full body would hide such a read from the sanitizer.
    std::vector<uint8_t> prefix(full.bytes.begin(), full.bytes.begin() + n);
    Record part;
    EXPECT_FALSE(DecodeExact(prefix, part)) << name << " cut to " << n << " bytes";
  }
}

}  // namespace

TEST(CODEC_SUITE(HandledMessages), EntryAnswerFields) {
  MsgClientQueryDeviceResponse m;
  ASSERT_TRUE(DecodeExact(EntryAnswer().bytes, m));
  EXPECT_EQ(m.text, "srv");
  EXPECT_EQ(m.error.code, 0);
  EXPECT_EQ(m.error.text, "ok");
  EXPECT_EQ(m.g01Value, 77);
  EXPECT_EQ(m.publicAddress.AddressText(), "203.0.113.9");
  EXPECT_EQ(m.publicAddress.port, 40000);
  EXPECT_EQ(m.deviceId.length, 3);
  // The last of the three id bytes, which shows that the id was read to its end.
  EXPECT_EQ(m.deviceId.bytes[2], 0xAB);
  EXPECT_EQ(m.channel, 1);
  EXPECT_EQ(m.linkWord, 2);
  EXPECT_EQ(m.streamServer.Text(), "10.1.2.3:9000");
  EXPECT_EQ(m.streamToken.length, 4);
  EXPECT_EQ(std::memcmp(m.streamToken.bytes, "tokn", 4), 0);
  ASSERT_EQ(m.entryCount, 2);
  // The second entry is checked because it comes out right only if the first was read at its full
  // width.
  EXPECT_EQ(m.entries[1].Text(), "10.0.0.2:7001");
  EXPECT_EQ(m.g100Text, "note");
}

TEST(CODEC_SUITE(HandledMessages), EntryAnswerTextRules) {
  Wire longText;
  // 300 characters lose 44, but the decoder must still step over the whole text, or the fields
  // after it would be read from its middle.
  longText.U32(0x101).U32(0).Text("a").U32(3).Text(std::string(300, 'e')).U16(0);
  longText.Text(std::string(128, 'n'));
  MsgClientQueryDeviceResponse m;
  ASSERT_TRUE(DecodeExact(longText.bytes, m));
  EXPECT_EQ(m.error.code, 3);
  EXPECT_EQ(m.error.text, std::string(256, 'e')) << "coded texts are cut to 256 bytes";
  EXPECT_EQ(m.g100Text, "") << "a group 0x100 text of 128 characters reads as empty";

  Wire shorter;
  // One character below the length that reads as empty, so the two bodies mark the boundary from
  // both sides.
  shorter.U32(0x100).U32(0).Text(std::string(127, 'n'));
  MsgClientQueryDeviceResponse k;
  ASSERT_TRUE(DecodeExact(shorter.bytes, k));
  EXPECT_EQ(k.g100Text.size(), 127u);
}

TEST(CODEC_SUITE(HandledMessages), MaskZeroDecodesToEmptyRecord) {
  Wire w;
  // The mask and options alone, 8 bytes, form a complete message. Fields of absent groups keep
  // their defaults instead of making the decode fail.
  w.U32(0).U32(0);
  MsgClientQueryDeviceResponse m;
  ASSERT_TRUE(DecodeExact(w.bytes, m));
  EXPECT_EQ(m.mask, 0u);
  EXPECT_EQ(m.text, "");
  EXPECT_EQ(m.deviceId.length, 0);
  EXPECT_EQ(m.streamServer.address, 0u);
  EXPECT_EQ(m.streamServer.port, 0);
  EXPECT_EQ(m.entryCount, 0);
}

TEST(CODEC_SUITE(HandledMessages), LoginAnswers) {
  ClientLoginResponse m;
  ASSERT_TRUE(DecodeExact(LoginAnswer().bytes, m));
  EXPECT_EQ(m.options, 0x04u);
  EXPECT_EQ(m.text, "hi");
  // The four bytes 0xFFFFFFFC read as a signed code.
  EXPECT_EQ(m.result.code, -4);
  EXPECT_EQ(m.result.text, "refused");
  EXPECT_EQ(m.g01Value, 55u);
  EXPECT_EQ(m.codecs, 0x21);
  EXPECT_EQ(m.g04Byte, 7);
  EXPECT_EQ(m.audioChannels, 2);
  EXPECT_EQ(m.audioSampleRate, 8000u);
  EXPECT_EQ(m.audioBitsPerSample, 16);
  EXPECT_EQ(m.statusFlags, 0x20u);

  D2CClientLoginResponse d;
  ASSERT_TRUE(DecodeExact(DirectLoginAnswer().bytes, d));
  EXPECT_EQ(d.result.text, "fine");
  EXPECT_EQ(d.codecs, 0x10);
  EXPECT_EQ(d.audioSampleRate, 16000u);

  ClientOfflineNotify o;
  ASSERT_TRUE(DecodeExact(OfflineNotice().bytes, o));
  EXPECT_EQ(o.text, "kicked");
  EXPECT_EQ(o.linkWord, 3);
}

TEST(CODEC_SUITE(HandledMessages), StatusAndUserData) {
  C2SStatusReportRes s;
  ASSERT_TRUE(DecodeExact(StatusAnswer().bytes, s));
  EXPECT_EQ(s.g01Value, 5);
  EXPECT_EQ(s.deviceData, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(s.statusFlags, 0x20u);

  D2CStatusReport d;
  ASSERT_TRUE(DecodeExact(DeviceStatus().bytes, d));
  EXPECT_EQ(d.statusFlags, 0x20u);
  EXPECT_EQ(d.endpoint.Text(), "1.2.3.4:5");
  EXPECT_EQ(d.token.length, 2);
  EXPECT_EQ(d.byteCount, 2);
  EXPECT_EQ(d.bytes[1], 0xB);
  EXPECT_EQ(d.deviceData.size(), 2u);
  // Stops the test if the pairs are missing, since the next lines index into the vector.
  ASSERT_EQ(d.pairs.size(), 2u);
  EXPECT_EQ(d.pairs[1].first, 3);
  EXPECT_EQ(d.pairs[1].second, 4u);
  EXPECT_EQ(d.g80Values[2], 9u);
  EXPECT_EQ(d.g200Byte2, 4);

  S2COtherUserDataNotify u;
  ASSERT_TRUE(DecodeExact(OtherUserData().bytes, u));
  EXPECT_EQ(u.userName, "alice");
  EXPECT_EQ(u.total, 10u);
  EXPECT_EQ(u.offset, 6u);
  EXPECT_EQ(u.data, (std::vector<uint8_t>{'W', 'X', 'Y', 'Z'}));
  EXPECT_EQ(u.text, "hello");

  S2CUserDataNotifyRes r;
  ASSERT_TRUE(DecodeExact(UserDataAnswer().bytes, r));
  // Sent as 0xFFFFFFFF, so the result field has to be signed.
  EXPECT_EQ(r.result, -1);
}

TEST(CODEC_SUITE(HandledMessages), Frames) {
  S2CFrameInfoNofity i;
  ASSERT_TRUE(DecodeExact(FrameInfo().bytes, i));
  EXPECT_EQ(i.options & kFrameKey, kFrameKey);
  EXPECT_EQ(i.frameSequence, 100u);
  EXPECT_EQ(i.timestamp, 5000u);
  EXPECT_EQ(i.frameSize, 3u);
  EXPECT_EQ(i.g02Value, 9u);
  EXPECT_EQ(i.data, (std::vector<uint8_t>{'x', 'y', 'z'}));
  EXPECT_EQ(i.avSequence, 42u);
  EXPECT_EQ(i.videoCodec, 0x1B);
  EXPECT_EQ(i.audioCodec, 0x0F);
  EXPECT_EQ(i.g200Value, 77u);

  C2SFrameDataResponse d;
  ASSERT_TRUE(DecodeExact(FrameData().bytes, d));
  EXPECT_EQ(d.offset, 16384u);
  // The stored length and the size of the data are separate fields and have to agree after a
  // successful decode.
  EXPECT_EQ(d.dataLength, 4u);
  EXPECT_EQ(d.data.size(), 4u);
  EXPECT_EQ(d.frameSize, 20000u);
  EXPECT_EQ(d.g80Text, "t");
  EXPECT_EQ(d.g100Byte, 3);
  // The last of 12 bytes, so the whole array was filled.
  EXPECT_EQ(d.g200Bytes[11], 0xC);
  EXPECT_EQ(d.g200Value2, 2u);

  D2CStreamFrameDataResponse x;
  ASSERT_TRUE(DecodeExact(DirectFrameData().bytes, x));
  EXPECT_EQ(x.offset, 8192u);
  EXPECT_EQ(x.data, (std::vector<uint8_t>{'a', 'b'}));
  EXPECT_EQ(x.timestamp, 1u);
  EXPECT_EQ(x.avSequence, 3u);
  EXPECT_EQ(x.g80Bytes[2], 3);
  EXPECT_EQ(x.g100Value2, 10u);
  EXPECT_EQ(x.g200Value, 11u);
}

TEST(CODEC_SUITE(HandledMessages), RecordsAndHistory) {
  S2CHistoryDataBitmapNofity b;
  ASSERT_TRUE(DecodeExact(HistoryBitmap().bytes, b));
  ASSERT_EQ(b.entries.size(), 3u);
  EXPECT_EQ(b.entries[0].kind, 1);
  EXPECT_EQ(b.entries[0].bitmap[0], 0) << "kind 1 carries no bitmap";
  EXPECT_EQ(b.entries[1].value, 11u) << "the next entry starts right after the kind byte";
  // Index 539 is the last bitmap byte. Together with the value 12 of the next entry it shows that
  // exactly 540 bytes were consumed.
  EXPECT_EQ(b.entries[1].bitmap[539], 0x55);
  EXPECT_EQ(b.entries[2].value, 12u);
  EXPECT_EQ(b.g04Value, 99u);
  EXPECT_EQ(b.tailLength, 2u);

  S2CNVRHistoryListNotify n;
  ASSERT_TRUE(DecodeExact(NvrList().bytes, n));
  ASSERT_EQ(n.periods.size(), 2u);
  EXPECT_EQ(n.periods[1].startTime, 160u);
  EXPECT_EQ(n.continuation, 0x80000000u);
  EXPECT_EQ(n.queryKind, 2);

  S2CTSDataInfoNofity t;
  ASSERT_TRUE(DecodeExact(TsInfo().bytes, t));
  EXPECT_EQ(t.g02Value2, 5u);
  EXPECT_EQ(t.data.size(), 2u);
  EXPECT_EQ(t.g08Byte, 9);

  S2CTSDataResponse r;
  ASSERT_TRUE(DecodeExact(TsData().bytes, r));
  EXPECT_EQ(r.dataLength, 3u);
  EXPECT_EQ(r.g04Value2, 6u);

  ExchangeKeyResponse k;
  ASSERT_TRUE(DecodeExact(KeyAnswer().bytes, k));
  EXPECT_EQ(k.publicLength, 4);
  // The fourth byte of the word 0x04030201 in wire order.
  EXPECT_EQ(k.publicValue[3], 4);
  EXPECT_EQ(k.keyLength, 32);
  EXPECT_EQ(k.g02Value, 1);
}

TEST(CODEC_SUITE(HandledMessages), KeyAnswerWithOddLengthReadsNoBytes) {
  Wire w;
  // The length byte 65 is followed at once by the key length. The decoder accepts the message and
  // keeps 65, so code using the record must not take publicLength as proof that publicValue was
  // filled.
  w.U32(1).U8(65).U16(16);
  ExchangeKeyResponse k;
  ASSERT_TRUE(DecodeExact(w.bytes, k));
  EXPECT_EQ(k.publicLength, 65);
  EXPECT_EQ(k.keyLength, 16) << "the key length follows the length byte directly";
}

// Pairs each record type with the builder of its body; a newly handled message needs a builder
// above and a line here. The name is what identifies the message in a failure.
TEST(CODEC_SUITE(HandledMessages), EveryTruncatedBodyFails) {
  ExpectEveryPrefixFails<MsgClientQueryDeviceResponse>(EntryAnswer(), "entry answer");
  ExpectEveryPrefixFails<ClientLoginResponse>(LoginAnswer(), "login answer");
  ExpectEveryPrefixFails<ClientOfflineNotify>(OfflineNotice(), "offline notice");
  ExpectEveryPrefixFails<D2CClientLoginResponse>(DirectLoginAnswer(), "direct login");
  ExpectEveryPrefixFails<C2SStatusReportRes>(StatusAnswer(), "status answer");
  ExpectEveryPrefixFails<D2CStatusReport>(DeviceStatus(), "device status");
  ExpectEveryPrefixFails<S2CFrameInfoNofity>(FrameInfo(), "frame info");
  ExpectEveryPrefixFails<C2SFrameDataResponse>(FrameData(), "frame data");
  ExpectEveryPrefixFails<D2CStreamFrameDataResponse>(DirectFrameData(), "direct frame");
  ExpectEveryPrefixFails<S2COtherUserDataNotify>(OtherUserData(), "other user data");
  ExpectEveryPrefixFails<S2CUserDataNotifyRes>(UserDataAnswer(), "user data answer");
  ExpectEveryPrefixFails<S2CTSDataInfoNofity>(TsInfo(), "ts info");
  ExpectEveryPrefixFails<S2CTSDataResponse>(TsData(), "ts data");
  ExpectEveryPrefixFails<S2CHistoryDataBitmapNofity>(HistoryBitmap(), "bitmap");
  ExpectEveryPrefixFails<S2CNVRHistoryListNotify>(NvrList(), "nvr list");
  ExpectEveryPrefixFails<ExchangeKeyResponse>(KeyAnswer(), "key answer");
}
