// The stream server against the client's wire layer on loopback: key
// exchange, login kinds and refusals, live frames of real media.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "stream_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

using cloudsim::stream::StreamMedia;
using cloudsim::stream::StreamServerConfig;
using cloudsim::stream::VideoCodec;

// Copies the pictures in clip order and drops the audio, so that picture i here lines up with
// picture i of a received list filtered the same way.
std::vector<cloudsim::stream::MediaFrame> VideoOf(const StreamMedia& media) {
  std::vector<cloudsim::stream::MediaFrame> video;
  for (const auto& frame : media.frames)
    if (!frame.audio) video.push_back(frame);
  return video;
}

TEST(CloudsimStreamServerTest, KeyExchangeGivesTheClientTheServersKeyLength) {
  auto server = StartServer(BaseConfig());
  auto peer = KeyedPeer(*server);
  EXPECT_TRUE(peer->Exchange().IsReady());
  EXPECT_EQ(peer->Exchange().KeyLength(), 32);
  EXPECT_EQ(server->KeyExchanges(), 1);
}

// What another program on the machine would do with the port: bind it
// (as a listener does, with address reuse) or connect to it.
bool BindsLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // With address reuse, connections still lingering in TIME_WAIT do not block the bind. A failure
  // therefore points to a socket that really holds the port.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  // The probe's socket is closed before returning, whatever the outcome; left open, it would
  // itself keep the port from the server's next start.
  close(fd);
  return bound;
}

// The kernel completes a loopback connect as soon as some socket listens, even before the
// connection is accepted. The result thus tells a listening port from one that is merely bound.
bool ConnectsLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return connected;
}

TEST(CloudsimStreamServerTest, AServerStoppedHoldingItsPortRefusesConnectionsKeepsThePortAndStartsAgainOnIt) {
  auto server = StartServer(BaseConfig());
  // The port is noted while the server runs, as the reference for the probes and for the restart.
  const uint16_t port = server->Port();
  server->StopHoldingPort();
  EXPECT_FALSE(ConnectsLoopback(port)) << "stopped, it refuses connections";
  EXPECT_FALSE(BindsLoopback(port)) << "no other program takes the port meanwhile";
  // The second probe shows that the first one, with its own bind attempt and close, did not loosen
  // the hold.
  EXPECT_FALSE(BindsLoopback(port)) << "still held";
  std::string error;
  ASSERT_TRUE(server->Start(&error)) << error;
  EXPECT_EQ(server->Port(), port);
  auto peer = KeyedPeer(*server);
  EXPECT_TRUE(peer->Exchange().IsReady()) << "it serves again";
  server->Stop();
  EXPECT_TRUE(BindsLoopback(port)) << "a full stop lets the port go";
}

TEST(CloudsimStreamServerTest, LiveLoginStreamsTheClipWholeAndInOrder) {
  auto server = StartServer(BaseConfig());
  auto peer = KeyedPeer(*server);
  qznet::ClientLoginResponse answer;
  ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer));
  EXPECT_EQ(answer.result.code, 0);
  EXPECT_EQ(answer.options & 0x04, 0x04u) << "the channel has a memory card";
  EXPECT_EQ(answer.codecs, 0x01) << "H.264 and G.711 A-law";
  EXPECT_EQ(answer.audioSampleRate, 8000u);

  const StreamMedia& media = GeneratedMedia(VideoCodec::kH264);
  ASSERT_FALSE(media.empty());
  const size_t total = media.frames.size();
  // Asks for exactly as many frames as the clip has, audio included, so a dropped frame shows up
  // as a short list.
  std::vector<PeerFrame> frames = peer->Frames(total);
  ASSERT_EQ(frames.size(), total);
  const auto sent = VideoOf(media);
  std::vector<PeerFrame> video;
  for (auto& frame : frames)
    if (!frame.audio) video.push_back(frame);
  ASSERT_EQ(video.size(), sent.size());
  ASSERT_TRUE(video.front().key);
  for (size_t i = 0; i < video.size(); ++i) {
    // Pictures are numbered from 1 without gaps although audio blocks travel between them, so
    // audio takes no numbers from this sequence.
    EXPECT_EQ(video[i].avSequence, i + 1);
    EXPECT_EQ(video[i].key, sent[i].key);
    EXPECT_EQ(video[i].videoCodec, 1);
    // Pictures are 40 ms apart, which is 25 a second: picture 0 has 1000 and picture 25 has 2000.
    EXPECT_EQ(video[i].timestamp, 1000 + 40 * i);
    // Key pictures leave with a filler unit after their own bytes.
    const Bytes head(video[i].bytes.begin(), video[i].bytes.begin() + static_cast<long>(
                                                 std::min(video[i].bytes.size(), sent[i].bytes.size())));
    EXPECT_EQ(head, sent[i].bytes) << "picture " << i;
  }
  EXPECT_GE(video.front().bytes.size(), 40000u) << "key pictures are padded";
  // Two full pieces carry 32768 bytes and the third the remaining 7232 of 40000; padding up to
  // 49152 bytes would still fit in three.
  EXPECT_EQ(video.front().pieces, 3u) << "40000 bytes in pieces of 16384";
  // The counter goes by whole frames, audio included, and not by the pieces a large frame is cut
  // into.
  EXPECT_EQ(server->FramesSent(), total);
}

}  // namespace
}  // namespace streamtest

namespace streamtest {
namespace {

// A live login's link word picks the stream: the sub stream's (700) the
// smaller clip, any other the main one; without a sub clip every live
// login sees the main one.
TEST(CloudsimStreamServerTest, TheSubStreamLinkWordGetsTheSubClip) {
  vextest::TempDir folder;
  cloudsim::stream::MediaRecipe recipe;
  // The small size and the missing audio set this clip apart from the main one, so the byte
  // comparison can tell which of the two was streamed.
  recipe.width = 32;
  recipe.height = 32;
  recipe.withAudio = false;
  recipe.baseName = "sub";
  const StreamMedia sub = cloudsim::stream::MakeMedia(recipe, folder.path());
  ASSERT_FALSE(sub.empty()) << "ffmpeg made the sub clip";
  const StreamMedia& main = GeneratedMedia(VideoCodec::kH264);
  struct Case {
    bool withSub;
    uint16_t linkWord;
    const StreamMedia* expected;
  };
  // The four cases are the sub stream's word with a sub clip, two other words with one, and the
  // sub stream's word without one, which must fall back to the main clip.
  for (const Case& c : {Case{true, cloudsim::stream::kSubStreamLinkWord, &sub}, Case{true, 1000, &main},
                        Case{true, 0, &main}, Case{false, cloudsim::stream::kSubStreamLinkWord, &main}}) {
    StreamServerConfig config = BaseConfig();
    // Without padding, key pictures leave with just their own bytes, so every picture can be
    // compared whole below.
    config.keyFramePadBytes = 0;
    if (c.withSub) config.subMedia = sub;
    auto server = StartServer(config);
    auto peer = KeyedPeer(*server);
    qznet::ClientLoginResponse answer;
    ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer, 0, c.linkWord));
    ASSERT_EQ(answer.result.code, 0);
    const auto sent = VideoOf(*c.expected);
    std::vector<PeerFrame> video;
    // The number asked for includes the expected clip's audio, which must be read too, or pictures
    // at the end would be missed.
    for (PeerFrame& frame : peer->Frames(c.expected->frames.size()))
      if (!frame.audio) video.push_back(std::move(frame));
    ASSERT_EQ(video.size(), sent.size()) << "link word " << c.linkWord;
    for (size_t i = 0; i < video.size(); ++i) {
      EXPECT_EQ(video[i].bytes, sent[i].bytes) << "link word " << c.linkWord << ", picture " << i;
    }
  }
}

}  // namespace
}  // namespace streamtest
