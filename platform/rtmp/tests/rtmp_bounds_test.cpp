// What a server may make the client hold while messages are put together,
// against the simulator's RTMP server sending messages that never end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_bounds.h"
#include "cloudsim/rtmp_peer.h"
#include "connect_steps.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using cloudsim::RtmpScript;
using cloudsim::RtmpStep;
using vexrtmp::MessageBounds;
using namespace vexrtmp;

constexpr uint32_t kFirstChunkStream = 10;
constexpr uint32_t kFourMiB = 4u * 1024u * 1024u;
constexpr uint32_t kOverOneChunk = 5000;  // the peer's chunks carry 4096 bytes

// `count` unfinished messages of `bytes` each, on chunk streams of their own.
RtmpScript Unfinished(size_t count, uint32_t bytes) {
  RtmpScript script;
  for (size_t i = 0; i < count; ++i)
    script.push_back(RtmpStep::Unfinished(kRtmpMessageVideo, bytes, kFirstChunkStream + static_cast<uint32_t>(i)));
  return script;
}

struct BoundCase {
  const char* name;
  RtmpScript script;
  bool refused;
};

std::vector<BoundCase> BoundCases() {
  RtmpScript within = Unfinished(MessageBounds::kMaxAssemblingBytes / kFourMiB, kFourMiB);
  within.push_back(RtmpStep::Tag(kRtmpMessageAudio, 0, {0xAF, 1, 9}));
  RtmpScript restarted = Unfinished(1, kOverOneChunk);
  restarted.push_back(restarted.front());
  return {
      {"UnfinishedBodiesUpToTheirBound", within, false},
      {"OneMessageAboveItsBound", Unfinished(1, MessageBounds::kMaxMessageBytes + 1), true},
      {"UnfinishedBodiesPastTheirBound", Unfinished(MessageBounds::kMaxAssemblingBytes / kFourMiB + 1, kFourMiB), true},
      {"MoreUnfinishedMessagesThanAllowed", Unfinished(MessageBounds::kMaxAssemblingMessages + 1, kOverOneChunk), true},
      {"AMessageStartedAgainBeforeItsEnd", restarted, true},
  };
}

class RtmpClientBounds : public ::testing::TestWithParam<BoundCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(peer.Start()); }
  void TearDown() override { peer.Stop(); }

  cloudsim::RtmpPeer peer;
  std::atomic<bool> running{true};
};

TEST_P(RtmpClientBounds, ShutTheConnectionOnceBroken) {
  peer.SetScripts({GetParam().script});
  RtmpClient client(peer.Url("live", "cam"));
  client.SetStopFlag(&running);
  client.SetTimeouts(5000, 5000);
  ASSERT_EQ(rtmptest::ConnectAndPlay(client), 0);
  RtmpMessage message;
  if (!GetParam().refused) {
    ASSERT_EQ(client.ReadPacket(message), 0);
    EXPECT_EQ(message.type, kRtmpMessageAudio) << "the message after the unfinished ones";
    return;
  }
  EXPECT_EQ(client.ReadPacket(message), kRtmpErrorBounds);
  EXPECT_EQ(client.ReadPacket(message), kRtmpErrorBounds) << "the connection stays shut";
  EXPECT_TRUE(vextest::WaitUntil([&] { return !peer.Plays().empty() && peer.Plays()[0].closed; }))
      << "the server sees the connection end";
}

INSTANTIATE_TEST_SUITE_P(Messages, RtmpClientBounds, ::testing::ValuesIn(BoundCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The library allocates a message's whole body when it reads the message's
// header, so a message above its bound is refused on its header alone; the
// body that never comes is not waited for.
TEST(RtmpClientBoundsBeforeTheBody, AMessageAboveItsBoundIsRefusedOnItsHeader) {
  cloudsim::RtmpPeer peer;
  ASSERT_TRUE(peer.Start());
  peer.SetScripts({{RtmpStep::HeaderOnly(kRtmpMessageVideo, MessageBounds::kMaxMessageBytes + 1, kFirstChunkStream),
                    RtmpStep::Silence()}});
  std::atomic<bool> running{true};
  RtmpClient client(peer.Url("live", "cam"));
  client.SetStopFlag(&running);
  client.SetTimeouts(10000, 5000);
  ASSERT_EQ(rtmptest::ConnectAndPlay(client), 0);
  RtmpMessage message;
  EXPECT_EQ(client.ReadPacket(message), kRtmpErrorBounds) << "not a read that waited for the body";
  peer.Stop();
}
