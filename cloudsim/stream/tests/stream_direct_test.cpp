// The device side of the direct link: no key exchange, device messages,
// frames in 8192-byte pieces that all carry the frame's description.
#include <gtest/gtest.h>

#include "stream_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

// The tests below connect with a bare StreamPeer instead of KeyedPeer, as a server with
// directDevice set is logged in to without a key exchange.
std::unique_ptr<cloudsim::stream::StreamServer> DirectDevice() {
  cloudsim::stream::StreamServerConfig config = BaseConfig();
  config.directDevice = true;
  return StartServer(config);
}

// True means only that an answer came and could be decoded. A refusal is an answer too, so the
// caller has to look at the result code.
bool DeviceLogin(StreamPeer& peer, const Bytes& deviceId, qznet::D2CClientLoginResponse* answer) {
  qznet::C2DClientLoginRequest login;
  login.mask = 0x01;
  login.deviceId = WireDeviceId(deviceId);
  Bytes message;
  return peer.SendRecord(login) && peer.NextOf(qznet::CID_D2CClientLoginResponse, &message) &&
         Decode(message, answer);
}

TEST(CloudsimStreamDirectTest, LoginStatusReportAndFramesInSmallPieces) {
  auto server = DirectDevice();
  StreamPeer peer(server->Port());
  qznet::D2CClientLoginResponse answer;
  ASSERT_TRUE(DeviceLogin(peer, kDeviceId, &answer));
  EXPECT_EQ(answer.result.code, 0);
  // Only this one bit is checked; the other option bits are left open.
  EXPECT_EQ(answer.options & 0x04, 0x04u);
  EXPECT_EQ(answer.codecs, 0x01);
  Bytes message;
  // The device sends this report by itself: the client has sent nothing but its login.
  ASSERT_TRUE(peer.NextOf(qznet::CID_D2CStatusReport, &message));
  qznet::D2CStatusReport report;
  EXPECT_TRUE(Decode(message, &report));

  const std::vector<PeerFrame> frames = peer.Frames(50);
  ASSERT_EQ(frames.size(), 50u);
  EXPECT_TRUE(frames[0].key);
  // Four full pieces hold 32768 bytes and the fifth the remaining 7232.
  EXPECT_EQ(frames[0].pieces, 5u) << "40000 bytes in pieces of 8192";
  EXPECT_EQ(server->KeyExchanges(), 0);
  EXPECT_FALSE(server->Messages()[0].scrambled);
}

// The refusal comes as a login response with code -1, not as a silent hang-up, and no frame
// follows it within 200 ms.
TEST(CloudsimStreamDirectTest, AnUnknownDeviceIsRefused) {
  auto server = DirectDevice();
  StreamPeer peer(server->Port());
  qznet::D2CClientLoginResponse answer;
  ASSERT_TRUE(DeviceLogin(peer, {9, 9, 9}, &answer));
  EXPECT_EQ(answer.result.code, -1);
  EXPECT_TRUE(peer.Frames(1, 200).empty());
}

// One action record carries both an action and talk audio, and the server must record each of them
// in its own list.
TEST(CloudsimStreamDirectTest, ActionsTalkAndDeviceDataAreRecorded) {
  auto server = DirectDevice();
  StreamPeer peer(server->Port());
  qznet::D2CClientLoginResponse answer;
  ASSERT_TRUE(DeviceLogin(peer, kDeviceId, &answer));

  qznet::C2DActionNotify action;
  action.mask = 0x01 | 0x02 | 0x04 | 0x10;
  action.options = 0x06;
  action.channel = 1;
  action.actionCode = 8;
  action.actionChannel = 1;
  action.actionParameter = 3;
  action.userName = "ann";
  action.sequence = 4;
  // The total equals the size of the data, so this single piece completes the talk message.
  action.total = 100;
  action.data = Bytes(100, 0x55);
  ASSERT_TRUE(peer.SendRecord(action));
  qznet::C2DStatusReportRes status;
  status.mask = 0x01;
  status.deviceData = {7, 7};
  ASSERT_TRUE(peer.SendRecord(status));
  // The status report was sent after the action on the same connection, so once its data is there
  // the action and talk lists can be checked without waiting.
  ASSERT_TRUE(vextest::WaitUntil([&] { return server->DeviceDataReceived().size() == 1; }));
  ASSERT_EQ(server->Actions().size(), 1u);
  EXPECT_EQ(server->Actions()[0].action.code, 8u);
  EXPECT_EQ(server->Actions()[0].action.parameter, 3u);
  ASSERT_EQ(server->Talk().size(), 1u);
  EXPECT_EQ(server->Talk()[0].data, Bytes(100, 0x55));
  EXPECT_EQ(server->DeviceDataReceived()[0], (Bytes{7, 7}));

  server->QueueDeviceData({1, 2, 3});
  Bytes message;
  qznet::D2CStatusReport report;
  // Reports with no data may arrive first and are passed over. A failed read or decode leaves the
  // test, so the loop cannot spin on errors.
  do {
    ASSERT_TRUE(peer.NextOf(qznet::CID_D2CStatusReport, &message));
    ASSERT_TRUE(Decode(message, &report));
  } while (report.deviceData.empty());
  EXPECT_EQ(report.deviceData, (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace streamtest
