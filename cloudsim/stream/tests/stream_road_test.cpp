// The road a client takes: an entry server names this stream server and a
// token, and that token logs in, whatever characters the device's serial
// has; frames keep the pace of the clock; H.265 media travels as H.265.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "cloudsim/device_naming.h"
#include "cloudsim/entry/entry_server.h"
#include "codec/padded_device_id.h"
#include "stream_fixture.h"
#include "vexor/testsupport/scoped_clock.h"

namespace streamtest {
namespace {

using cloudsim::stream::StreamServerConfig;
using cloudsim::stream::VideoCodec;

// One entry query over TCP with the client's codec.
bool QueryEntry(uint16_t port, const Bytes& deviceId, uint8_t channel, qznet::MsgClientQueryDeviceResponse* answer) {
  // One connection carries one request and one answer. Every failure on the way, from a refused
  // connect to a silent server, leaves the reply empty or short, so the caller sees only false.
  qznet::MsgClientQueryDeviceRequest request;
  request.mask = 0x1B;
  request.userName = "tester";
  request.version = qznet::LibraryVersion();
  request.deviceId = WireDeviceId(deviceId);
  request.channel = channel;
  uint8_t buffer[2048];
  qznet::ByteStream writer(buffer, sizeof(buffer));
  const uint32_t size = qznet::BuildMessage(writer, request);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  Bytes reply;
  // The request has to leave in a single send; a short send counts as failure. MSG_NOSIGNAL turns
  // a connection the server has already closed into an error return, where SIGPIPE would end the
  // whole test program.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      send(fd, buffer, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size)) {
    pollfd entry{fd, POLLIN, 0};
    // The five seconds apply to each wait, not to the whole answer. A timeout or a poll error ends
    // the loop with whatever has arrived so far.
    while (poll(&entry, 1, 5000) > 0) {
      const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      reply.insert(reply.end(), buffer, buffer + got);
      // The first two bytes hold the message length, low byte first and counted from the start of
      // the message: 0x34 0x01 means 0x34 + 256 = 308 bytes. TCP may deliver the answer in parts,
      // so reading goes on until that many bytes are in.
      if (reply.size() >= 2 && reply.size() >= static_cast<size_t>(reply[0] | reply[1] << 8)) break;
    }
  }
  close(fd);
  return !reply.empty() && Decode(reply, answer);
}

// Both servers are built from the same world, which is what makes the entry server's token
// acceptable to the stream server. The stream server starts first, because the entry directory is
// given its endpoint and the port must be known by then.
TEST(CloudsimStreamRoadTest, TheEntryServersTokenLogsInAtTheStreamServer) {
  cloudsim::World world;
  cloudsim::Device device;
  device.serial.assign(kDeviceId.begin(), kDeviceId.end());  // identifier kSerial
  // The third value is the status: the door has 1 and counts as online, the till has 0 and does
  // not.
  device.channels = {cloudsim::Channel{1, "door", 1, 0}, cloudsim::Channel{2, "till", 0, 0}};
  world.devices = {device};
  StreamServerConfig config = BaseConfig();
  config.channels = cloudsim::stream::ChannelsFromWorld(world);
  ASSERT_EQ(config.channels.size(), 2u);
  EXPECT_FALSE(config.channels[1].online) << "a channel whose status is not 1";
  auto server = StartServer(config);
  cloudsim::entry::EntryServer entry(cloudsim::entry::DirectoryFromWorld(world, server->Endpoint()));
  ASSERT_TRUE(entry.Start());

  qznet::MsgClientQueryDeviceResponse assignment;
  ASSERT_TRUE(QueryEntry(entry.Port(), kDeviceId, 1, &assignment));
  ASSERT_EQ(assignment.error.code, 0);
  EXPECT_EQ(assignment.streamServer.port, server->Port());
  EXPECT_EQ(assignment.streamServer.AddressText(), "127.0.0.1");
  // The token is copied by its stated length, so the copy does not depend on a terminating zero.
  const std::string token(assignment.streamToken.bytes, assignment.streamToken.bytes + assignment.streamToken.length);

  // The peer connects to the port taken from the entry answer, as a client would, not to the one
  // the test could ask the server for.
  StreamPeer peer(assignment.streamServer.port);
  ASSERT_TRUE(peer.ExchangeKeys());
  qznet::ClientLoginResponse answer;
  ASSERT_TRUE(peer.Login(kDeviceId, 1, token, &answer));
  EXPECT_EQ(answer.result.code, 0);
  EXPECT_EQ(peer.Frames(1).size(), 1u);
}

TEST(CloudsimStreamRoadTest, EverySerialIsNamedAlikeByTheEntryAndStreamServers) {
  // The last two serials guard against plain truncation: cut to 21 bytes, both would read
  // "store/gate+side=2/fro" and two cameras would share one identifier.
  const std::string serials[] = {
      "VX+1/2=3",                     // base64's own characters
      "==",                           // padding characters only
      "\u5e97\u94fa\u6444\u50cf\u673a01",    // CJK, 17 bytes
      "store/gate+side=2/front+back", // longer than an identifier holds
      "store/gate+side=2/front+door", // the same first 21 bytes
  };
  std::set<std::string> identifiers;
  for (const std::string& serial : serials) {
    cloudsim::World world;
    cloudsim::Device device;
    device.serial = serial;
    device.channels = {cloudsim::Channel{1, "door", 1, 0}};
    world.devices = {device};
    // This text is the reference: it must decode to valid identifier bytes, equal the serial in
    // the stream server's channel list and be accepted by both servers.
    const std::string id = cloudsim::StreamDeviceId(device);
    identifiers.insert(id);
    qznet::PaddedDeviceId padded;
    padded.FromText(id);
    ASSERT_TRUE(padded.IsValid()) << serial << " -> " << id;
    const Bytes idBytes(padded.Bytes(), padded.Bytes() + padded.Length());
    // Only the tail is compared, so bytes ahead of the serial would not fail the check. For "=="
    // that means the last two bytes of the identifier.
    if (serial.size() <= 21) {
      EXPECT_EQ(std::string(idBytes.end() - static_cast<long>(serial.size()), idBytes.end()), serial)
          << "a serial that fits is its own identifier";
    }
    StreamServerConfig config = BaseConfig();
    config.channels = cloudsim::stream::ChannelsFromWorld(world);
    ASSERT_EQ(config.channels.size(), 1u);
    EXPECT_EQ(config.channels[0].serial, id) << serial;
    auto server = StartServer(config);
    cloudsim::entry::EntryServer entry(cloudsim::entry::DirectoryFromWorld(world, server->Endpoint()));
    ASSERT_TRUE(entry.Start());
    qznet::MsgClientQueryDeviceResponse assignment;
    ASSERT_TRUE(QueryEntry(entry.Port(), idBytes, 1, &assignment)) << serial;
    ASSERT_EQ(assignment.error.code, 0) << serial;
    const std::string token(assignment.streamToken.bytes,
                            assignment.streamToken.bytes + assignment.streamToken.length);
    StreamPeer peer(assignment.streamServer.port);
    ASSERT_TRUE(peer.ExchangeKeys());
    qznet::ClientLoginResponse answer;
    ASSERT_TRUE(peer.Login(idBytes, 1, token, &answer)) << serial;
    EXPECT_EQ(answer.result.code, 0) << serial;
  }
  EXPECT_EQ(identifiers.size(), std::size(serials)) << "no two serials share an identifier";
}

TEST(CloudsimStreamRoadTest, FramesKeepThePaceOfTheClock) {
  // The clock is declared outside the inner block, so the server and the peer that run on it are
  // destroyed before it is.
  vextest::ScopedManualClock clock;
  {
    StreamServerConfig config = BaseConfig();
    config.pace = true;
    auto server = StartServer(config);
    auto peer = KeyedPeer(*server);
    qznet::ClientLoginResponse answer;
    ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer));
    EXPECT_EQ(peer->Frames(2).size(), 2u) << "the picture and the audio block of time 0";
    EXPECT_TRUE(peer->Frames(1, 200).empty()) << "nothing more until the clock moves";
    clock->AdvanceMs(40);
    const std::vector<PeerFrame> next = peer->Frames(2);
    ASSERT_EQ(next.size(), 2u);
    // The clip's timestamps start at 1000, so the picture due 40 ms later carries 1040.
    EXPECT_EQ(next[0].timestamp, 1040u);
    clock->AdvanceMs(400);
    // 400 ms are ten steps of 40 ms, each with a picture and an audio block: 20 frames.
    EXPECT_EQ(peer->Frames(20).size(), 20u);
    // 2 + 2 + 20 frames were read, so an equal count on the server shows that it sent nothing
    // ahead of the clock.
    EXPECT_EQ(server->FramesSent(), 24u);
  }
}

TEST(CloudsimStreamRoadTest, HevcMediaTravelsAsHevc) {
  auto server = StartServer(BaseConfig(VideoCodec::kH265));
  auto peer = KeyedPeer(*server);
  qznet::ClientLoginResponse answer;
  ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer));
  EXPECT_EQ(answer.codecs, 0x11) << "H.265 in the high bits";
  const std::vector<PeerFrame> frames = peer->Frames(50);
  ASSERT_EQ(frames.size(), 50u);
  ASSERT_FALSE(frames[0].audio);
  EXPECT_TRUE(frames[0].key);
  // Frames number the codecs differently from the login answer: here H.265 is 2 and H.264 is 1,
  // while the login's high bits hold 1 and 0.
  EXPECT_EQ(frames[0].videoCodec, 2);
  const auto& sent = GeneratedMedia(VideoCodec::kH265).frames;
  // Received and generated frames share one index because audio and pictures arrive in the clip's
  // own order. Key pictures are left out, since their padding makes them longer than the source.
  for (size_t i = 1; i < frames.size(); ++i) {
    if (!frames[i].audio && !sent[i].key) {
      EXPECT_EQ(frames[i].bytes, sent[i].bytes) << i;
    }
  }
}

}  // namespace
}  // namespace streamtest
