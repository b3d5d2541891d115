/*
 * Prepares the media, configurations, servers and logged-in clients that the stream tests share. A
 * test takes BaseConfig, alters what it needs, passes it to StartServer and then connects through
 * KeyedPeer or LoggedIn, the latter building on the former. The device id and token used at login
 * must agree with the channel that the configuration offers. Failures are reported as test
 * expectations, and the object is returned all the same.
 */
#include "stream_fixture.h"

#include <gtest/gtest.h>

#include "vexor/testsupport/temp_dir.h"

namespace streamtest {

using cloudsim::stream::StreamMedia;
using cloudsim::stream::VideoCodec;

const Bytes kDeviceId{1, 2, 3, 4, 5, 6};
const char kSerial[] = "AQIDBAUG";
const char kToken[] = "stream-AQIDBAUG-1";

namespace {
StreamMedia Generate(VideoCodec codec) {
  vextest::TempDir folder;
  return cloudsim::stream::MakeTestMedia(codec, folder.path());
}
}  // namespace

// Each codec's media is made on its first use and kept until the program ends, so the returned
// reference stays valid and later tests skip the work.
const StreamMedia& GeneratedMedia(VideoCodec codec) {
  if (codec == VideoCodec::kH265) {
    static const StreamMedia h265 = Generate(VideoCodec::kH265);
    return h265;
  }
  static const StreamMedia h264 = Generate(VideoCodec::kH264);
  return h264;
}

cloudsim::stream::StreamChannel TestChannel() {
  cloudsim::stream::StreamChannel channel;
  channel.serial = kSerial;
  channel.channel = 1;
  channel.token = kToken;
  return channel;
}

cloudsim::stream::StreamServerConfig BaseConfig(VideoCodec codec) {
  cloudsim::stream::StreamServerConfig config;
  config.channels = {TestChannel()};
  config.media = GeneratedMedia(codec);
  // Unpaced and played once: the clip does not wait for the clock and then ends. Tests of timing
  // or long runs change these.
  config.pace = false;
  config.loop = false;
  return config;
}

std::unique_ptr<cloudsim::stream::StreamServer> StartServer(cloudsim::stream::StreamServerConfig config) {
  auto server = std::make_unique<cloudsim::stream::StreamServer>(std::move(config));
  std::string error;
  EXPECT_TRUE(server->Start(&error)) << error;
  return server;
}

std::unique_ptr<StreamPeer> KeyedPeer(const cloudsim::stream::StreamServer& server) {
  auto peer = std::make_unique<StreamPeer>(server.Port());
  EXPECT_TRUE(peer->connected());
  EXPECT_TRUE(peer->ExchangeKeys());
  return peer;
}

std::unique_ptr<StreamPeer> LoggedIn(const cloudsim::stream::StreamServer& server, uint32_t options) {
  auto peer = KeyedPeer(server);
  qznet::ClientLoginResponse answer;
  EXPECT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer, options));
  EXPECT_EQ(answer.result.code, 0);
  return peer;
}

}  // namespace streamtest
