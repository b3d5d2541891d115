// The server's byte layer against fixed bytes and against the client's own
// wire layer: scrambling both ways, the key exchange to the same key, and
// every answer read by the client's decoders.
#include <gtest/gtest.h>

#include <numeric>

#include "cloudsim/stream/stream_key_exchange.h"
#include "cloudsim/stream/stream_messages.h"
#include "codec/scramble.h"
#include "stream_peer.h"

namespace streamtest {
namespace {

using namespace cloudsim::stream;

// Each byte gives away its position: byte p holds 0x10 + p, wrapping past 255, so byte 240 is 0
// again. A moved or altered byte is therefore easy to spot.
Bytes Counting(size_t size) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(0x10));
  return bytes;
}

// A fixed key keeps the runs repeatable. The step 37 is odd, so the 64 bytes all differ modulo
// 256: byte 0 is 11 and byte 7 is 270 - 256 = 14. Using the wrong key byte at some position would
// thus show.
Bytes Key() {
  Bytes key(64);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 37 + 11);
  return key;
}

TEST(CloudsimStreamWireTest, ScramblingTouchesOnlyBytesTwoToOneHundredTwentySeven) {
  const Bytes key = Key();
  // 14 bytes is the shortest message that has a byte 13; 200 reaches beyond the scrambled range,
  // so its tail from byte 128 on must stay plain.
  for (size_t size : {size_t{14}, size_t{200}}) {
    const Bytes plain = Counting(size);
    Bytes message = plain;
    ASSERT_TRUE(ScrambleStream(message, key.data(), 32, 0x5A));
    EXPECT_EQ(message[0], plain[0]);
    EXPECT_EQ(message[1], plain[1]);
    EXPECT_EQ(message[13], 0x5A);
    for (size_t p = 2; p < size; ++p) {
      // Byte 13 carries the last argument of the call in the clear, as checked above, and so
      // follows neither of the two rules below.
      if (p == 13) continue;
      if (p < 128) {
        EXPECT_NE(message[p], plain[p]) << "byte " << p << " of " << size;
      } else {
        EXPECT_EQ(message[p], plain[p]) << "byte " << p << " of " << size;
      }
    }
  }
  // Twelve bytes leave no room for byte 13. The call must refuse and leave the message untouched,
  // not scramble part of it.
  Bytes tooShort = Counting(12);
  EXPECT_FALSE(ScrambleStream(tooShort, key.data(), 32, 1));
  EXPECT_EQ(tooShort, Counting(12));
}

TEST(CloudsimStreamWireTest, ScramblingAgreesWithTheClientBothWays) {
  const Bytes key = Key();
  // Key length 7 makes the key repeat out of step with round sizes, and 1 repeats a single byte.
  // The message sizes take in the shortest possible, both sides of the 128-byte limit and one far
  // past it.
  for (size_t keyLength : {size_t{1}, size_t{7}, size_t{32}, size_t{64}}) {
    for (size_t size : {size_t{14}, size_t{15}, size_t{127}, size_t{128}, size_t{300}}) {
      Bytes plain = Counting(size);
      // Scrambling writes its own value into byte 13 and unscrambling leaves 0 there. Counting
      // would put 0x1D in that place, and the round trip would then never compare equal.
      plain[13] = 0;
      Bytes ours = plain;
      ASSERT_TRUE(ScrambleStream(ours, key.data(), keyLength, 0xC3));
      // The client's functions return 0 for success, while the server's return true.
      ASSERT_EQ(qznet::UnscrambleStream(ours.data(), ours.size(), key.data(), keyLength), 0);
      EXPECT_EQ(ours, plain) << "key " << keyLength << " size " << size;

      // The other direction: the client's scramble takes no value for byte 13, so the server has
      // to read it from the message.
      Bytes theirs = plain;
      ASSERT_EQ(qznet::ScrambleStream(theirs.data(), theirs.size(), key.data(), keyLength), 0);
      ASSERT_TRUE(UnscrambleStream(theirs, key.data(), keyLength));
      EXPECT_EQ(theirs, plain) << "key " << keyLength << " size " << size;
    }
  }
}

TEST(CloudsimStreamWireTest, TheKeyExchangeEndsWithTheClientsKey) {
  qznet::KeyExchange client;
  ASSERT_TRUE(client.Init());
  uint8_t buffer[128];
  qznet::ByteStream writer(buffer, sizeof(buffer));
  const uint32_t size = client.BuildRequest(writer);
  ASSERT_EQ(size, 82u);
  const std::optional<KeyRequest> request = ParseKeyRequest(Bytes(buffer, buffer + size));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->modulus.size(), 36u);
  EXPECT_EQ(request->publicValue.size(), 32u);
  EXPECT_EQ(request->marker, 1001);

  ServerKeyExchange server;
  std::string error;
  // Answer has to run before PublicValue and Key are read, since both depend on the client's
  // request.
  ASSERT_TRUE(server.Answer(*request, &error)) << error;
  // The 32 is the key length told to the client, which reports it back at the end of the test.
  const Bytes answer = BuildKeyResponse(server.PublicValue(), 32, 0, "");
  ASSERT_TRUE(client.OnResponse(answer.data(), answer.size()));
  // All 64 bytes must agree although the announced length is 32, so the whole derived key is
  // compared and not just the part in use.
  EXPECT_EQ(Bytes(client.SharedKey(), client.SharedKey() + 64), Bytes(server.Key().begin(), server.Key().end()));
  EXPECT_EQ(client.KeyLength(), 32);
}

TEST(CloudsimStreamWireTest, ModularPowerOnLittleEndianBytes) {
  // 5 cubed is 125, and 125 - 5 * 23 = 10. The last argument fixes the result's width, so a zero
  // byte follows, low byte first.
  EXPECT_EQ(ModPow({5}, {3}, {23}, 2), (Bytes{10, 0}));
  // 5^0x10001 mod 0x10001 (65537 is prime): 5 by Fermat.
  EXPECT_EQ(ModPow({5}, {0x01, 0x00, 0x01}, {0x01, 0x00, 0x01}, 3), (Bytes{5, 0, 0}));
  // A modulus of 1 yields an empty result, which lets callers tell failure from a number padded
  // with zeros.
  EXPECT_TRUE(ModPow({5}, {3}, {1}, 2).empty());
  ServerKeyExchange server;
  std::string error;
  // An empty number in the request must be refused before any key is made.
  EXPECT_FALSE(server.Answer(KeyRequest{{}, {1}, 1001}, &error));
}

TEST(CloudsimStreamWireTest, CutterTakesWholeMessagesAndDropsABadPrefix) {
  MessageCutter cutter;
  Bytes message;
  const Bytes first = WireWriter(0x11).Finish();  // six bytes: a bare header
  Bytes second = WireWriter(0x22).Finish();
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  // Four of the six bytes are not yet a message. The cutter keeps them, and the next append
  // completes them.
  cutter.Append(both.data(), 4);
  EXPECT_EQ(cutter.Next(&message), MessageCutter::Result::kNone);
  cutter.Append(both.data() + 4, both.size() - 4);
  ASSERT_EQ(cutter.Next(&message), MessageCutter::Result::kMessage);
  EXPECT_EQ(message, first);
  // The second message came in the same append, so Next has to be called again until it has
  // nothing left.
  ASSERT_EQ(cutter.Next(&message), MessageCutter::Result::kMessage);
  EXPECT_EQ(message, second);
  // The prefix says 5, less than the six bytes of a bare header. With no trustworthy length there
  // is no telling where the next message starts, so all buffered bytes go.
  const uint8_t bad[] = {5, 0, 1, 2, 3, 4, 5, 6};
  cutter.Append(bad, sizeof(bad));
  EXPECT_EQ(cutter.Next(&message), MessageCutter::Result::kBadLength);
  EXPECT_EQ(cutter.buffered(), 0u);
}

TEST(CloudsimStreamWireTest, RequestsBuiltByTheClientParse) {
  uint8_t buffer[65536];
  qznet::ByteStream writer(buffer, sizeof(buffer));
  qznet::C2SUserDataNotify talk;
  talk.mask = 0x03;
  talk.userName = "ann";
  talk.deviceId = WireDeviceId({1, 2, 3});
  talk.channel = 2;
  talk.sequence = 9;
  talk.total = 120;
  talk.offset = 100;
  // The piece ends exactly at the total, 100 + 20 = 120, the furthest a valid piece can reach.
  talk.data = Bytes(20, 0xAB);
  uint32_t size = qznet::BuildMessage(writer, talk);
  std::optional<UserDataPiece> piece = ParseUserData(Bytes(buffer, buffer + size));
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->userName, "ann");
  EXPECT_EQ(piece->deviceId, (Bytes{1, 2, 3}));
  EXPECT_EQ(piece->sequence, 9u);
  EXPECT_EQ(piece->offset, 100u);
  EXPECT_EQ(piece->data, Bytes(20, 0xAB));

  qznet::C2SNVRHistoryListQuery history;
  history.mask = 0x07;
  history.deviceId = WireDeviceId({7, 7, 7});
  history.startTime = 1000;
  history.endTime = 2000;
  history.queryKind = 2;
  // Start sets the writer back to the beginning of the buffer. The first message may be
  // overwritten, because it was parsed from a copy.
  writer.Start(buffer, sizeof(buffer));
  size = qznet::BuildMessage(writer, history);
  const std::optional<HistoryQuery> query = ParseHistoryQuery(Bytes(buffer, buffer + size));
  ASSERT_TRUE(query);
  EXPECT_EQ(query->startTime, 1000u);
  EXPECT_EQ(query->endTime, 2000u);
  EXPECT_EQ(query->kind, 2);
}

TEST(CloudsimStreamWireTest, BodiesBreakingALimitDoNotParse) {
  // An identifier of 22 bytes is one too long. The twin below differs only in having 21, so the
  // length alone decides between the two.
  WireWriter longId(kDeviceLoginRequestCommand);
  longId.U32(0x01);
  longId.U32(0);
  longId.DeviceId(Bytes(22, 1));
  EXPECT_FALSE(ParseDeviceLoginRequest(longId.Finish()));
  WireWriter maxId(kDeviceLoginRequestCommand);
  maxId.U32(0x01);
  maxId.U32(0);
  maxId.DeviceId(Bytes(21, 1));
  EXPECT_TRUE(ParseDeviceLoginRequest(maxId.Finish()));

  WireWriter pastTotal(kUserDataCommand);
  pastTotal.U32(0x03);
  pastTotal.U32(0);
  pastTotal.Text("a");
  pastTotal.DeviceId({1});
  pastTotal.U8(0);
  pastTotal.U16(0);
  pastTotal.U32(1);
  pastTotal.U32(120);  // total
  pastTotal.U32(100);  // offset
  pastTotal.U32(50);   // length: past the total
  // All 50 announced bytes are really there, so the message is whole and only 100 + 50 = 150 > 120
  // makes it invalid.
  pastTotal.Raw(Bytes(50, 0));
  EXPECT_FALSE(ParseUserData(pastTotal.Finish()));

  Bytes truncated = WireWriter(kLoginRequestCommand).Finish();
  EXPECT_FALSE(ParseLoginRequest(truncated)) << "no mask";
  Bytes wrongLength = BuildUserDataAnswer(0);
  // The extra byte makes the message longer than its own length prefix says.
  wrongLength.push_back(0);
  EXPECT_FALSE(ParseStatusReport(wrongLength));
}

TEST(CloudsimStreamWireTest, AnswersDecodeWithTheClientsDecoders) {
  LoginAnswer accepted;
  accepted.deviceId = {1, 2, 3};
  accepted.channel = 4;
  accepted.hasTfCard = true;
  accepted.videoCodec = 1;
  accepted.statusFlags = 0x20;
  qznet::ClientLoginResponse login;
  ASSERT_TRUE(Decode(BuildLoginResponse(accepted), &login));
  EXPECT_EQ(login.mask, 0x1Fu);
  EXPECT_EQ(login.options, 0x04u);
  // The video codec goes into the high four bits and the audio codec into the low four: 1 and 1
  // give 0x11.
  EXPECT_EQ(login.codecs, 0x11);
  EXPECT_EQ(login.statusFlags, 0x20u);
  EXPECT_EQ(login.channel, 4);

  // The refusal keeps the accepted answer's device, channel and flags. The mask of 0x01, against
  // 0x1F above, shows that they are not sent along with a refusal.
  LoginAnswer refused = accepted;
  refused.result = -5;
  refused.text = "no";
  qznet::ClientLoginResponse refusal;
  ASSERT_TRUE(Decode(BuildLoginResponse(refused), &refusal));
  EXPECT_EQ(refusal.mask, 0x01u);
  EXPECT_EQ(refusal.result.code, -5);
  EXPECT_EQ(refusal.result.text, "no");

  qznet::C2SStatusReportRes status;
  ASSERT_TRUE(Decode(BuildStatusAnswer({9, 8, 7}, 0x20), &status));
  EXPECT_EQ(status.deviceData, (Bytes{9, 8, 7}));
  EXPECT_EQ(status.statusFlags, 0x20u);

  HistoryQuery query;
  query.kind = 1;
  query.startTime = 10;
  query.endTime = 90;
  qznet::S2CNVRHistoryListNotify list;
  ASSERT_TRUE(Decode(BuildHistoryList(query, {{10, 20}, {30, 40}}, true), &list));
  ASSERT_EQ(list.periods.size(), 2u);
  EXPECT_EQ(list.periods[1].startTime, 30u);
  EXPECT_EQ(list.periods[1].endTime, 40u);
  // The true passed above appears as the top bit of the continuation word; the other bits are not
  // looked at here.
  EXPECT_EQ(list.continuation & 0x80000000u, 0x80000000u);
  EXPECT_EQ(list.queryKind, 1);

  FrameHead head;
  head.audio = true;
  head.avSequence = 5;
  head.timestamp = 77;
  head.size = 3;
  head.audioCodec = kFrameAudioG711A;
  qznet::S2CFrameInfoNofity info;
  ASSERT_TRUE(Decode(BuildFrameInfo(head, {1, 2, 3}), &info));
  EXPECT_EQ(info.options, qznet::kFrameAudio);
  EXPECT_EQ(info.data, (Bytes{1, 2, 3}));
  EXPECT_EQ(info.avSequence, 5u);
  EXPECT_EQ(info.audioCodec, kFrameAudioG711A);
  const Bytes piece(kMaxDataBytes, 0x42);
  qznet::C2SFrameDataResponse data;
  // The same head now describes a 40000-byte frame, of which the piece at offset 16384 is a middle
  // part. Each piece repeats the size of the whole frame, not its own.
  head.size = 40000;
  ASSERT_TRUE(Decode(BuildFrameData(head, 16384, piece.data(), piece.size()), &data));
  EXPECT_EQ(data.offset, 16384u);
  EXPECT_EQ(data.data, piece);
  EXPECT_EQ(data.frameSize, 40000u);

  qznet::S2COtherUserDataNotify other;
  ASSERT_TRUE(Decode(BuildOtherUserData("bob", "hello", 3), &other));
  EXPECT_EQ(other.userName, "bob");
  EXPECT_EQ(other.text, "hello");
  qznet::S2CUserDataNotifyRes talkAnswer;
  ASSERT_TRUE(Decode(BuildUserDataAnswer(1), &talkAnswer));
  EXPECT_EQ(talkAnswer.result, 1);
  qznet::ClientOfflineNotify offline;
  ASSERT_TRUE(Decode(BuildOfflineNotify({1, 2, 3}, 2, 0), &offline));
  EXPECT_EQ(offline.channel, 2);
  qznet::S2CTSDataInfoNofity record;
  ASSERT_TRUE(Decode(BuildRecordInfo(1, 100, 200), &record));
  EXPECT_EQ(record.g02Value2, 200u);

  qznet::D2CClientLoginResponse device;
  ASSERT_TRUE(Decode(BuildDeviceLoginResponse(accepted), &device));
  EXPECT_EQ(device.result.code, 0);
  EXPECT_EQ(device.audioSampleRate, 8000u);
  qznet::D2CStatusReport report;
  ASSERT_TRUE(Decode(BuildDeviceStatusReport(0x20, {4, 5}), &report));
  EXPECT_EQ(report.statusFlags, 0x20u);
  EXPECT_EQ(report.deviceData, (Bytes{4, 5}));
  qznet::D2CStreamFrameDataResponse direct;
  head.size = 9000;
  // The last piece of a frame: 8192 + 808 = 9000, so it ends exactly at the frame's size and is
  // shorter than the piece buffer it is taken from.
  ASSERT_TRUE(Decode(BuildDeviceFrameData(head, 8192, piece.data(), 808), &direct));
  EXPECT_EQ(direct.offset, 8192u);
  EXPECT_EQ(direct.data.size(), 808u);
}

}  // namespace
}  // namespace streamtest
