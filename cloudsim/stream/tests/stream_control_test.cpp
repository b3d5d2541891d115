// What a client sends besides logins: talk audio in pieces, device data in
// status reports, actions; and what the server pushes: device data, other
// users' data, the offline notice.
#include <gtest/gtest.h>

#include "stream_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

using cloudsim::stream::StreamSwitches;

// Given to LoggedIn as the login options, this makes a login that gets no media, where 0 in its
// place gets the live stream.
constexpr uint32_t kControlKind = 0x08;

// Copies `length` bytes of `whole` from `offset` on, while total stays the size of the whole
// message in every piece. Offset plus length must not pass the end of `whole`, as the iterators
// are not checked.
qznet::C2SUserDataNotify TalkPiece(uint32_t sequence, const Bytes& whole, size_t offset, size_t length) {
  qznet::C2SUserDataNotify piece;
  piece.mask = 0x03;
  piece.userName = "ann";
  piece.deviceId = WireDeviceId(kDeviceId);
  piece.channel = 1;
  piece.sequence = sequence;
  piece.total = static_cast<uint32_t>(whole.size());
  piece.offset = static_cast<uint32_t>(offset);
  piece.data.assign(whole.begin() + static_cast<long>(offset), whole.begin() + static_cast<long>(offset + length));
  return piece;
}

// Sends one message of 40000 bytes in four pieces and then an end record, and expects one answer
// for each of the five.
TEST(CloudsimStreamControlTest, TalkPiecesAreReassembledAndAnswered) {
  auto server = StartServer(BaseConfig());
  auto peer = LoggedIn(*server, kControlKind);
  Bytes whole(40000);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<uint8_t>(i * 7);
  // Pieces out of order and one sent twice, as a resend would bring them.
  for (size_t offset : {size_t{16384}, size_t{0}, size_t{16384}, size_t{32768}}) {
    // The min cuts the last piece short: at offset 32768 only 40000 - 32768 = 7232 bytes are left.
    ASSERT_TRUE(peer->SendRecord(TalkPiece(1, whole, offset, std::min<size_t>(16384, whole.size() - offset))));
  }
  // The end of talk is a record of its own, with the next sequence number, no data and a mask
  // without the 0x02 that TalkPiece sets.
  qznet::C2SUserDataNotify end;
  end.mask = 0x01;
  end.options = qznet::kEndOfTalk;
  end.userName = "ann";
  end.sequence = 2;
  ASSERT_TRUE(peer->SendRecord(end));
  // Four pieces, the repeated one included, and the end record make five answers. Reading them all
  // first also keeps Talk from being looked at while records are still under way.
  for (int i = 0; i < 5; ++i) {
    Bytes message;
    ASSERT_TRUE(peer->NextOf(qznet::CID_S2CUserDataNotifyRes, &message));
    qznet::S2CUserDataNotifyRes answer;
    ASSERT_TRUE(Decode(message, &answer));
    EXPECT_EQ(answer.result, 0);
  }
  const auto talk = server->Talk();
  // One entry is the reassembled message and the other the end record; the repeated piece adds
  // none.
  ASSERT_EQ(talk.size(), 2u);
  EXPECT_EQ(talk[0].sequence, 1u);
  EXPECT_EQ(talk[0].userName, "ann");
  EXPECT_EQ(talk[0].data, whole);
  EXPECT_TRUE(talk[1].end);
  EXPECT_TRUE(peer->Frames(1, 200).empty()) << "a control login gets no media";
}

// The first piece announces a huge message and must leave no entry, while a sound message after it
// on the same connection is still recorded.
TEST(CloudsimStreamControlTest, AnOversizedTalkPieceIsNotAllocated) {
  auto server = StartServer(BaseConfig());
  auto peer = LoggedIn(*server, kControlKind);
  qznet::C2SUserDataNotify piece = TalkPiece(1, Bytes(16, 1), 0, 16);
  // Almost 4 GiB announced, with 16 bytes of data behind it.
  piece.total = 0xFFFFFFF0u;
  ASSERT_TRUE(peer->SendRecord(piece));
  ASSERT_TRUE(peer->SendRecord(TalkPiece(2, Bytes(16, 2), 0, 16)));
  // Exactly one entry must appear, and its sequence number 2 shows that it came from the second
  // message.
  ASSERT_TRUE(vextest::WaitUntil([&] { return server->Talk().size() == 1; }));
  EXPECT_EQ(server->Talk()[0].sequence, 2u);
}

// The result in the answer to a talk piece follows the server's switch: 1 here, where the
// reassembly test gets 0.
TEST(CloudsimStreamControlTest, AnotherTalkingUserIsReported) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.userDataResult = 1;
  // Set before the piece is sent, so that its answer already carries the new result.
  server->SetSwitches(switches);
  auto peer = LoggedIn(*server, kControlKind);
  ASSERT_TRUE(peer->SendRecord(TalkPiece(5, Bytes(10, 1), 0, 10)));
  Bytes message;
  ASSERT_TRUE(peer->NextOf(qznet::CID_S2CUserDataNotifyRes, &message));
  qznet::S2CUserDataNotifyRes answer;
  ASSERT_TRUE(Decode(message, &answer));
  EXPECT_EQ(answer.result, 1);
}

// Sends two status reports, a bare one and one with device data, and checks what each answer
// brings back.
TEST(CloudsimStreamControlTest, StatusReportsCarryDeviceDataBothWays) {
  cloudsim::stream::StreamServerConfig config = BaseConfig();
  config.channels[0].privateMode = true;
  auto server = StartServer(config);
  auto peer = LoggedIn(*server, kControlKind);
  // No mask and no data: this report counts as a report but leaves nothing in DeviceDataReceived.
  qznet::C2SStatusReport keepAlive;
  ASSERT_TRUE(peer->SendRecord(keepAlive));
  Bytes message;
  qznet::C2SStatusReportRes answer;
  ASSERT_TRUE(peer->NextOf(qznet::CID_C2SStatusReportRes, &message));
  ASSERT_TRUE(Decode(message, &answer));
  EXPECT_EQ(answer.statusFlags, 0x20u) << "the private model is open";
  EXPECT_TRUE(answer.deviceData.empty());

  // Queued data travels in the answer to a status report, so the client has to send another one to
  // get it.
  server->QueueDeviceData({0xDE, 0xAD});
  qznet::C2SStatusReport withData;
  withData.mask = 0x01;
  withData.deviceData = {1, 2, 3};
  ASSERT_TRUE(peer->SendRecord(withData));
  ASSERT_TRUE(peer->NextOf(qznet::CID_C2SStatusReportRes, &message));
  ASSERT_TRUE(Decode(message, &answer));
  EXPECT_EQ(answer.deviceData, (Bytes{0xDE, 0xAD}));
  // Both reports are counted, but only the second one had data, hence one entry below.
  EXPECT_EQ(server->StatusReports(), 2u);
  ASSERT_EQ(server->DeviceDataReceived().size(), 1u);
  EXPECT_EQ(server->DeviceDataReceived()[0], (Bytes{1, 2, 3}));
}

// Sends one action and compares the code, parameter and device id that the server kept of it.
TEST(CloudsimStreamControlTest, ActionsAreRecorded) {
  auto server = StartServer(BaseConfig());
  auto peer = LoggedIn(*server, 0);
  qznet::ClientActionNofity action;
  // Here 0x02 is set along with a parameter; the action in the audio test below has neither.
  action.mask = 0x03;
  action.actionCode = 8;
  action.deviceId = WireDeviceId(kDeviceId);
  action.channel = 1;
  action.actionParameter = 99;
  ASSERT_TRUE(peer->SendRecord(action));
  // The test reads no answer to an action, so it polls the server's list until the record has
  // arrived.
  ASSERT_TRUE(vextest::WaitUntil([&] { return server->Actions().size() == 1; }));
  const auto recorded = server->Actions()[0].action;
  EXPECT_EQ(recorded.code, 8u);
  EXPECT_EQ(recorded.parameter, 99u);
  EXPECT_EQ(recorded.deviceId, kDeviceId);
}

// As a camera does, the server sends a live stream's audio only while the
// client has switched the device's audio on.
TEST(CloudsimStreamControlTest, AudioOnRequestFlowsBetweenTheAudioOnAndOffActions) {
  cloudsim::stream::StreamServerConfig config = BaseConfig();
  config.audioOnRequest = true;
  config.loop = true;
  config.pace = true;  // nothing queues up ahead of the actions
  auto server = StartServer(config);
  auto peer = LoggedIn(*server, 0);
  // Reads up to `count` frames of both tracks and returns how many of them were audio, so each
  // call also moves the stream on.
  const auto audioIn = [&](size_t count) {
    size_t audio = 0;
    for (const PeerFrame& frame : peer->Frames(count)) audio += frame.audio ? 1 : 0;
    return audio;
  };
  EXPECT_EQ(audioIn(40), 0u) << "before the audio is switched on";
  // The two codes used with this are 8, which switches the audio on, and 9, which switches it off.
  const auto act = [&](uint32_t code) {
    qznet::ClientActionNofity action;
    action.mask = 0x01;
    action.actionCode = code;
    action.deviceId = WireDeviceId(kDeviceId);
    action.channel = 1;
    return peer->SendRecord(action);
  };
  ASSERT_TRUE(act(8));
  // Counting starts only once the server has recorded the action; 80 frames then leave room for
  // pictures sent before it took effect.
  ASSERT_TRUE(vextest::WaitUntil([&] { return server->Actions().size() == 1; }));
  EXPECT_GT(audioIn(80), 0u) << "once it is on";
  ASSERT_TRUE(act(9));
  ASSERT_TRUE(vextest::WaitUntil([&] { return server->Actions().size() == 2; }));
  audioIn(80);  // what was under way
  EXPECT_EQ(audioIn(40), 0u) << "after it is off again";
}

// The server pushes both notices unasked, and a login without media gets them too.
TEST(CloudsimStreamControlTest, BroadcastsReachLoggedInConnections) {
  auto server = StartServer(BaseConfig());
  auto peer = LoggedIn(*server, kControlKind);
  server->SendOtherUserData("bob", "on the line");
  Bytes message;
  ASSERT_TRUE(peer->NextOf(qznet::CID_S2COtherUserDataNotify, &message));
  qznet::S2COtherUserDataNotify other;
  ASSERT_TRUE(Decode(message, &other));
  EXPECT_EQ(other.userName, "bob");
  EXPECT_EQ(other.text, "on the line");

  server->SendOfflineNotice();
  ASSERT_TRUE(peer->NextOf(qznet::CID_ClientOfflineNotify, &message));
  qznet::ClientOfflineNotify offline;
  ASSERT_TRUE(Decode(message, &offline));
  // The notice names the channel the client logged in to.
  EXPECT_EQ(offline.channel, 1);

  // This comes last because it ends the connection that the checks above read from.
  server->DropConnections();
  EXPECT_TRUE(peer->ClosedByServer());
}

}  // namespace
}  // namespace streamtest
