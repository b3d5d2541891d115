// Protocol messages shorter than their fields, from the simulator's RTMP
// server while a stream plays: the client skips them and reads on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cloudsim/rtmp_peer.h"
#include "connect_steps.h"

namespace {

using cloudsim::RtmpStep;
using namespace vexrtmp;

// One case: a message type with a payload too short for it. The name also becomes the test's
// suffix, so it must be unique and made of letters and digits.
struct ShortMessage {
  const char* name;
  uint8_t type;
  std::vector<uint8_t> payload;
};
// GoogleTest finds this overload by the argument's namespace and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const ShortMessage& message, std::ostream* out) { *out << message.name; }

class RtmpShortProtocolMessages : public ::testing::TestWithParam<ShortMessage> {
 protected:
  void SetUp() override { ASSERT_TRUE(peer.Start()); }
  void TearDown() override { peer.Stop(); }
  cloudsim::RtmpPeer peer;
  std::atomic<bool> running{true};
};

TEST_P(RtmpShortProtocolMessages, AreSkippedAndTheStreamPlaysOn) {
  const std::vector<uint8_t> audio = {0xAF, 1, 9};
  // The short message goes out first and a whole audio message follows at 40 ms. The first
  // ReadPacket must already return the audio, which shows that the short one was consumed inside
  // the client and neither handed out nor turned into an error.
  peer.SetScripts({{RtmpStep::Tag(GetParam().type, 0, GetParam().payload), RtmpStep::Tag(kRtmpMessageAudio, 40, audio)}});
  RtmpClient client(peer.Url("live", "cam"));
  client.SetStopFlag(&running);
  client.SetTimeouts(5000, 5000);
  ASSERT_EQ(rtmptest::ConnectAndPlay(client), 0);
  RtmpMessage message;
  ASSERT_EQ(client.ReadPacket(message), 0);
  EXPECT_EQ(message.type, kRtmpMessageAudio);
  EXPECT_EQ(message.timestamp, 40u);
  EXPECT_EQ(message.payload, audio);
}

// Window size and chunk size take four bytes and peer bandwidth five, so payloads of none, two and
// two bytes end inside the field. The one-byte AMF3 command has its leading byte but no command
// after it.
INSTANTIATE_TEST_SUITE_P(
    Messages, RtmpShortProtocolMessages,
    ::testing::Values(ShortMessage{"EmptyWindowAcknowledgementSize", 0x05, {}},
                      ShortMessage{"ShortPeerBandwidth", 0x06, {0, 1}},
                      ShortMessage{"ShortChunkSize", 0x01, {0, 0}},
                      ShortMessage{"EmptyCommand", 0x14, {}},
                      ShortMessage{"EmptyAmf3Command", 0x11, {}},
                      ShortMessage{"Amf3CommandOfOneByte", 0x11, {0}},
                      ShortMessage{"EmptyAggregate", 0x16, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
