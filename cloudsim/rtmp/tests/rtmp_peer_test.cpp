/*
 * Runs the scripted peer against the RTMP client over real loopback connections. Each test sets
 * its scripts first and then calls Play, because the peer picks a connection's script once play is
 * answered. What the client reads is compared with the script, and the peer's own records with
 * what the client asked for. Those records are written by a session thread, so some checks have to
 * wait for them.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cloudsim/flv_tags.h"
#include "cloudsim/rtmp_peer.h"
#include "vexor/rtmp/rtmp_client.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using cloudsim::RtmpStep;
using namespace vexrtmp;

class CloudsimRtmpPeer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peer.Start()); }
  // Connects and plays; the client reads with a short time-out afterwards.
  // The set-up's reads end as the peer answers: their bound only ends a
  // wait for a peer that never does, past a loaded machine's slowest turn.
  void Play(RtmpClient& client) {
    // The flag stays true throughout, so only time-outs and the peer end the client's reads.
    client.SetStopFlag(&running);
    client.SetTimeouts(30000, 30000);
    ASSERT_EQ(client.PrepareHandshake(), 0);
    ASSERT_TRUE(vextest::WaitUntil([&] { return client.CheckConnect() != kRtmpConnectPending; }, 30000));
    ASSERT_EQ(client.CheckConnect(), 0);
    ASSERT_EQ(client.DoSimpleHandshake(), 0);
    ASSERT_EQ(client.ConnectApp(), 0);
    ASSERT_EQ(client.PlayStream(), 0);
    // From here on a scripted silence must show as a failed read without holding up the test.
    client.SetTimeouts(300, 300);
  }

  // The clients are locals of the tests, so they are gone before this member's destructor stops
  // the peer and joins its sessions.
  cloudsim::RtmpPeer peer;
  std::atomic<bool> running{true};
};

TEST_F(CloudsimRtmpPeer, PlaysItsScriptToTheClientKitByteForByte) {
  // More than the peer's chunk size of 4096, so the message travels in five chunks and has to be
  // put together again.
  std::vector<uint8_t> large(20000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 13 + 1);
  // The timestamps step back from 40 to 23 between video and audio, which run on separate chunk
  // streams, and the last one, 0x1000010, needs the extended field.
  peer.SetScripts({{RtmpStep::Tag(18, 0, {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a'}),
                    RtmpStep::Tag(9, 0, cloudsim::flv::AvcSequenceHeader({1, 0x42, 0, 0x1E})),
                    RtmpStep::Tag(8, 0, cloudsim::flv::AacSequenceHeader(0xAF, {0x12, 0x10})),
                    RtmpStep::Tag(9, 40, large), RtmpStep::Tag(8, 23, {0xAF, 1, 9, 9}),
                    RtmpStep::Tag(9, 0x1000010, {0x27, 1, 0, 0, 0, 1})}});
  RtmpClient client(peer.Url("live", "cam"));
  ASSERT_NO_FATAL_FAILURE(Play(client));
  struct Expected {
    uint8_t type;
    uint32_t timestamp;
    size_t size;
  };
  // The sizes count the tag bytes too: 5 + 4 for the AVC header, 2 + 2 for the AAC one.
  const Expected expected[] = {{18, 0, 13}, {9, 0, 9}, {8, 0, 4}, {9, 40, 20000}, {8, 23, 4}, {9, 0x1000010, 6}};
  for (const Expected& e : expected) {
    RtmpMessage message;
    ASSERT_EQ(client.ReadPacket(message), 0) << e.timestamp;
    EXPECT_EQ(message.type, e.type);
    EXPECT_EQ(message.timestamp, e.timestamp);
    ASSERT_EQ(message.payload.size(), e.size);
    if (e.size == large.size()) {
      EXPECT_EQ(message.payload, large);
    }
  }
  auto plays = peer.Plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].app, "live");
  EXPECT_EQ(plays[0].stream, "cam");
  // The peer counts a step once it has written it, which may be after the
  // client has read it.
  EXPECT_TRUE(vextest::WaitUntil([&] { return peer.Plays()[0].stepsDone == 6u; }, 30000));
}

TEST_F(CloudsimRtmpPeer, SilenceLastsUntilEndedAndCloseEndsTheConnection) {
  peer.SetScripts({{RtmpStep::Tag(9, 0, {0x17, 0, 0, 0, 0}), RtmpStep::Silence(),
                    RtmpStep::Tag(9, 40, {0x17, 1, 0, 0, 0}), RtmpStep::Close()}});
  RtmpClient client(peer.Url("live", "quiet"));
  ASSERT_NO_FATAL_FAILURE(Play(client));
  RtmpMessage message;
  ASSERT_EQ(client.ReadPacket(message), 0);
  // Two failed reads in a row show that the silence lasts and that a time-out leaves the
  // connection usable.
  EXPECT_EQ(client.ReadPacket(message), kRtmpErrorRead);
  EXPECT_EQ(client.ReadPacket(message), kRtmpErrorRead);
  EXPECT_FALSE(peer.Plays()[0].closed);
  // Must come after the silence has begun, which the reads above ensure: the peer notes its
  // counter at that moment, and an earlier call would leave it waiting.
  peer.EndSilences();
  ASSERT_EQ(client.ReadPacket(message), 0);
  EXPECT_EQ(message.timestamp, 40u);
  EXPECT_NE(client.ReadPacket(message), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer.Plays()[0].closed; }, 30000));
  // The Close step counts as well, and it is counted before `closed` is set, so no further wait is
  // needed.
  EXPECT_EQ(peer.Plays()[0].stepsDone, 4u);
}

TEST_F(CloudsimRtmpPeer, EachConnectionTakesItsOwnScript) {
  peer.SetScripts({{RtmpStep::Close()}, {RtmpStep::Tag(8, 5, {0xAF, 1, 1})}});
  // Zero stands for the connection that closes at once, five for the timestamp the second one
  // sends. The clients run one after the other, so they get connection numbers 0 and 1.
  for (uint32_t expected : {0u, 5u}) {
    RtmpClient client(peer.Url("app", "s" + std::to_string(expected)));
    ASSERT_NO_FATAL_FAILURE(Play(client));
    RtmpMessage message;
    int result = client.ReadPacket(message);
    if (expected == 0) {
      EXPECT_NE(result, 0);
    } else {
      ASSERT_EQ(result, 0);
      EXPECT_EQ(message.timestamp, 5u);
    }
  }
  auto plays = peer.Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[1].stream, "s5");
}

TEST_F(CloudsimRtmpPeer, AWrongHandshakeOrGarbageIsDroppedAndTheNextPlayerServed) {
  const std::vector<std::vector<uint8_t>> openings = {
      std::vector<uint8_t>(1537, 6),  // an encrypted handshake it does not speak
      std::vector<uint8_t>(5, 3),     // a handshake cut short
  };
  for (const auto& opening : openings) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(peer.port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The sending side is shut right after this, so the peer sees the short opening end at once
    // instead of waiting out its idle limit of five seconds.
    ASSERT_EQ(::send(fd, opening.data(), opening.size(), MSG_NOSIGNAL), static_cast<ssize_t>(opening.size()));
    ::shutdown(fd, SHUT_WR);
    uint8_t byte = 0;
    // 0 is an orderly close and -1 a reset; in both cases no byte came back.
    EXPECT_LE(::recv(fd, &byte, 1, 0), 0);  // closed without an answer
    ::close(fd);
  }
  // The two bad openings took connection numbers 0 and 1, so this player is number 2 and gets the
  // last script of the list, which is the only one.
  peer.SetScripts({{RtmpStep::Tag(9, 7, {0x17, 1, 0, 0, 0})}});
  RtmpClient client(peer.Url("live", "after"));
  ASSERT_NO_FATAL_FAILURE(Play(client));
  RtmpMessage message;
  ASSERT_EQ(client.ReadPacket(message), 0);
  EXPECT_EQ(message.timestamp, 7u);
}

}  // namespace
