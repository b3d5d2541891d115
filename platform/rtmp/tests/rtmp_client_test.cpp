/*
 * Plays live streams from a local nginx server through RtmpClient and checks the messages and
 * error codes that come back. The fixture starts the server and holds the stop flag; a test
 * publishes a stream if it needs one, connects through ConnectAndPlay and then pulls messages one
 * by one with ReadPacket. The last test needs no server and checks the errors of single connection
 * steps.
 */
#include <gtest/gtest.h>

#include "connect_steps.h"
#include "nginx_rtmp_server.h"
#include "vexor/rtmp/rtmp_client.h"

namespace {

using namespace vexrtmp;
using rtmptest::ConnectAndPlay;

class RtmpClientTest : public ::testing::Test {
 protected:
  // Skipping here keeps a machine that cannot start the server from reporting failures; the test
  // body is then not run.
  void SetUp() override {
    if (!server.Start()) GTEST_SKIP() << server.error();
  }
  rtmptest::NginxRtmpServer server;
  // True lets the client run. As a fixture member the flag outlives the clients, which are locals
  // of the test bodies.
  std::atomic<bool> running{true};
};

TEST_F(RtmpClientTest, PlaysAPublishedStreamFromNginx) {
  ASSERT_TRUE(server.Publish("cam")) << server.error();
  RtmpClient client(server.Url("cam"));
  client.SetStopFlag(&running);
  client.SetTimeouts(5000, 5000);
  ASSERT_EQ(ConnectAndPlay(client), 0);
  client.SetTimeouts(1000, 1000);
  bool avcHeader = false, aacHeader = false;
  int video = 0, audio = 0;
  uint32_t lastVideo = 0;
  RtmpMessage message;
  // Stops once 30 pictures and the AAC header have come; the cap of 400 reads ends the test if one
  // of them never does.
  for (int i = 0; i < 400 && (video < 30 || !aacHeader); ++i) {
    ASSERT_EQ(client.ReadPacket(message), 0);
    if (message.type == kRtmpMessageVideo && message.payload.size() >= 5) {
      EXPECT_EQ(message.payload[0] & 0x0F, 7);
      // In an AVC tag the second byte is 0 for the decoder configuration and 1 for coded pictures,
      // so only pictures are counted.
      if (message.payload[1] == 0) avcHeader = true;
      if (message.payload[1] == 1) {
        EXPECT_GE(message.timestamp, lastVideo);
        lastVideo = message.timestamp;
        ++video;
      }
    }
    if (message.type == kRtmpMessageAudio && message.payload.size() >= 2) {
      EXPECT_EQ(message.payload[0] >> 4, 10);
      if (message.payload[1] == 0) aacHeader = true;
      ++audio;
    }
  }
  EXPECT_TRUE(avcHeader);
  EXPECT_TRUE(aacHeader);
  EXPECT_GE(video, 30);
  EXPECT_GT(audio, 10);
  // The 30th picture lies 29 steps of 40 ms after the first, 1160 ms, so 1000 leaves some slack.
  EXPECT_GE(lastVideo, 1000u);  // 30 pictures at 25 per second, in milliseconds
}

TEST_F(RtmpClientTest, AClearedStopFlagFailsTheNextReadAtOnce) {
  ASSERT_TRUE(server.Publish("stop")) << server.error();
  RtmpClient client(server.Url("stop"));
  client.SetStopFlag(&running);
  ASSERT_EQ(ConnectAndPlay(client), 0);
  RtmpMessage message;
  ASSERT_EQ(client.ReadPacket(message), 0);
  running = false;
  EXPECT_EQ(client.ReadPacket(message), kRtmpErrorStopped);
}

TEST_F(RtmpClientTest, ReadsTimeOutOnAStreamNobodyPublishes) {
  RtmpClient client(server.Url("nobody"));
  client.SetStopFlag(&running);
  ASSERT_EQ(ConnectAndPlay(client), 0);
  client.SetTimeouts(300, 300);
  RtmpMessage message;
  int result = 0;
  // The server may still send a few data messages on a stream without a publisher; the read after
  // them has to time out.
  for (int i = 0; i < 5 && result == 0; ++i) {
    result = client.ReadPacket(message);
    if (result == 0) {
      EXPECT_EQ(message.type, kRtmpMessageData);
    }
  }
  EXPECT_EQ(result, kRtmpErrorRead);
}

TEST(RtmpClientSteps, BadLocationsAndStepsOutOfOrderFail) {
  // The constructor reports nothing; a wrong scheme shows up at the first step.
  RtmpClient notRtmp("http://127.0.0.1/live/x");
  EXPECT_EQ(notRtmp.PrepareHandshake(), kRtmpErrorUrl);
  RtmpClient early("rtmp://127.0.0.1:1/live/x");
  RtmpMessage message;
  EXPECT_EQ(early.ReadPacket(message), kRtmpErrorState);
  EXPECT_EQ(early.DoSimpleHandshake(), kRtmpErrorState);
  ASSERT_EQ(early.PrepareHandshake(), 0);
  int r = kRtmpConnectPending;
  // The connect does not block, so it is polled: 500 rounds of 2 ms give it about a second.
  for (int i = 0; i < 500 && r == kRtmpConnectPending; ++i, usleep(2000)) r = early.CheckConnect();
  EXPECT_EQ(r, kRtmpErrorSocket);  // nothing listens on port 1
}

}  // namespace
