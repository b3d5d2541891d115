// Injected faults: each one-shot fault hits one connection once, so the
// reconnect that follows finds a healthy server.
#include <gtest/gtest.h>

#include <algorithm>

#include "stream_fixture.h"

namespace streamtest {
namespace {

using cloudsim::stream::StreamFault;
using cloudsim::stream::StreamServerConfig;
using cloudsim::stream::StreamSwitches;

std::unique_ptr<cloudsim::stream::StreamServer> ServerWithFault(StreamFault fault, size_t atFrame, bool loop = false) {
  StreamServerConfig config = BaseConfig();
  config.loop = loop;
  auto server = StartServer(config);
  StreamSwitches switches;
  switches.fault = fault;
  switches.faultAtFrame = atFrame;
  server->SetSwitches(switches);
  return server;
}

std::unique_ptr<StreamPeer> LiveLogin(const cloudsim::stream::StreamServer& server) {
  auto peer = KeyedPeer(server);
  qznet::ClientLoginResponse answer;
  EXPECT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer));
  EXPECT_EQ(answer.result.code, 0);
  return peer;
}

TEST(CloudsimStreamFaultTest, OfflineNoticeAfterThreeFrames) {
  auto server = ServerWithFault(StreamFault::kOfflineNotice, 3);
  auto peer = LiveLogin(*server);
  Bytes message;
  ASSERT_TRUE(peer->NextOf(qznet::CID_ClientOfflineNotify, &message));
  EXPECT_EQ(peer->Frames(3, 100).size(), 3u) << "three whole frames came before the notice";
  qznet::ClientOfflineNotify notice;
  EXPECT_TRUE(Decode(message, &notice));
  EXPECT_EQ(server->Switches().fault, StreamFault::kNone) << "the fault is spent";
}

TEST(CloudsimStreamFaultTest, SilenceStopsEverythingOnThatConnection) {
  auto server = ServerWithFault(StreamFault::kSilence, 3);
  auto peer = LiveLogin(*server);
  EXPECT_EQ(peer->Frames(50, 500).size(), 3u);
  EXPECT_TRUE(peer->SendRecord(qznet::C2SStatusReport{}));
  Bytes message;
  EXPECT_FALSE(peer->Next(&message, 300)) << "not even a status answer";
  EXPECT_FALSE(peer->ClosedByServer(0));
}

TEST(CloudsimStreamFaultTest, DroppedConnectionThenAHealthyReconnect) {
  auto server = ServerWithFault(StreamFault::kDropConnection, 3);
  auto first = LiveLogin(*server);
  EXPECT_EQ(first->Frames(50, 2000).size(), 3u);
  EXPECT_TRUE(first->ClosedByServer());
  auto second = LiveLogin(*server);
  EXPECT_EQ(second->Frames(50).size(), 50u);
  EXPECT_EQ(server->Connections(), 2);
}

TEST(CloudsimStreamFaultTest, BadLengthPrefixes) {
  for (const auto& [fault, prefix] : {std::pair{StreamFault::kBadLengthPrefix, 7}, std::pair{StreamFault::kOverLongPrefix, 20000}}) {
    auto server = ServerWithFault(fault, 2, true);
    auto peer = LiveLogin(*server);
    peer->Frames(2);
    Bytes message;
    for (int i = 0; i < 20 && std::count(peer->Prefixes().begin(), peer->Prefixes().end(), prefix) == 0; ++i) {
      peer->Next(&message, 1000);
    }
    EXPECT_EQ(std::count(peer->Prefixes().begin(), peer->Prefixes().end(), prefix), 1) << prefix;
  }
}

TEST(CloudsimStreamFaultTest, ABadBodyCostsOnlyThatMessage) {
  auto server = ServerWithFault(StreamFault::kBadBody, 2);
  auto peer = LiveLogin(*server);
  size_t undecodable = 0, described = 0;
  Bytes message;
  while (peer->Next(&message, 500)) {
    if (CommandOf(message) != qznet::CID_S2CFrameInfoNofity) continue;
    qznet::S2CFrameInfoNofity info;
    (Decode(message, &info) ? described : undecodable) += 1;
  }
  EXPECT_EQ(undecodable, 1u);
  EXPECT_EQ(described, 50u) << "every frame still has its description";
  EXPECT_FALSE(peer->ClosedByServer(0));
}

TEST(CloudsimStreamFaultTest, ANoticeFloodAnnouncesEverNewFramesAndTheClipNumbersOn) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.fault = StreamFault::kNoticeFlood;
  switches.floodNotices = 5;
  server->SetSwitches(switches);
  auto peer = LiveLogin(*server);
  std::vector<qznet::S2CFrameInfoNofity> pictures;
  Bytes message;
  while (pictures.size() < switches.floodNotices + 1 && peer->NextOf(qznet::CID_S2CFrameInfoNofity, &message)) {
    qznet::S2CFrameInfoNofity info;
    ASSERT_TRUE(Decode(message, &info));
    if ((info.options & qznet::kFrameAudio) == 0) pictures.push_back(info);
  }
  ASSERT_EQ(pictures.size(), switches.floodNotices + 1);
  for (uint32_t i = 0; i < switches.floodNotices; ++i) {
    EXPECT_EQ(pictures[i].avSequence, i + 1);
    EXPECT_EQ(pictures[i].frameSize, switches.floodFrameBytes);
    EXPECT_NE(pictures[i].options & qznet::kFrameKey, 0u);
    EXPECT_TRUE(pictures[i].data.empty()) << "a description alone";
  }
  EXPECT_EQ(pictures.back().avSequence, switches.floodNotices + 1) << "the clip numbers on";
  EXPECT_LT(pictures.back().frameSize, switches.floodFrameBytes);
}

TEST(CloudsimStreamFaultTest, AFaultAtFrameZeroHitsTheNextLogin) {
  auto server = ServerWithFault(StreamFault::kOfflineNotice, 0);
  auto peer = KeyedPeer(*server);
  qznet::ClientLoginResponse answer;
  ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer, 0x08));
  Bytes message;
  EXPECT_TRUE(peer->NextOf(qznet::CID_ClientOfflineNotify, &message));
}

TEST(CloudsimStreamFaultTest, PartialWritesStillCarryEveryFrameWhole) {
  StreamServerConfig config = BaseConfig();
  auto server = StartServer(config);
  StreamSwitches switches;
  switches.partialWrites = true;
  server->SetSwitches(switches);
  auto peer = LiveLogin(*server);
  const std::vector<PeerFrame> frames = peer->Frames(50);
  ASSERT_EQ(frames.size(), 50u);
  for (const PeerFrame& frame : frames) EXPECT_EQ(frame.filled, frame.bytes.size());
  EXPECT_GT(peer->ReadSizes().size(), peer->Prefixes().size()) << "messages arrived in parts";
}

TEST(CloudsimStreamFaultTest, PiecesWithoutDescriptionsAndInReverse) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.piecesWithoutInfo = true;
  switches.piecesInReverse = true;
  server->SetSwitches(switches);
  auto peer = LiveLogin(*server);
  const std::vector<PeerFrame> frames = peer->Frames(50);
  ASSERT_EQ(frames.size(), 50u);
  EXPECT_TRUE(frames[0].key);
  EXPECT_EQ(frames[0].pieces, 3u);
  EXPECT_EQ(frames[0].timestamp, 1000u);
}

}  // namespace
}  // namespace streamtest
