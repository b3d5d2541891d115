/*
 * Runs CQZRtmpSource against a local nginx RTMP server and checks the samples and statuses that
 * come out. The fixture owns the server, the status callback and the source; a test publishes a
 * stream, opens a URL and pulls samples by track, 2 for video and 1 for audio. A track's first
 * sample must be its media header, and the video header's record configures the decoder that the
 * later samples are fed to. The parameterised tests at the end need no server and call the
 * timestamp rule directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CQZRtmpSource.h"
#include "VexMSFrom.h"
#include "nginx_rtmp_server.h"
#include "rtmp_test_support.h"

namespace {

using VEX_Common_HLS::CQZRtmpSource;
using rtmptest::H264Decoder;
using rtmptest::StatusCallback;

class RtmpSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so without nginx even the test that
    // only dials a dead port is skipped.
    if (!server.Start()) GTEST_SKIP() << server.error();
  }
  void Open(const std::string& url) {
    source = std::make_unique<CQZRtmpSource>();
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_STREAM, url.c_str(), &callback, nullptr};
    ASSERT_EQ(source->setOpenParam(&param), 0);
    source->run();
  }
  bool NextVideo(QZMediaSample& sample) {
    return vextest::WaitUntil([&] { return source->getSample(2, &sample) == 0; }, 8000);
  }

  // Members are destroyed in reverse order, so the source goes first, while the callback it was
  // given and the server still exist.
  rtmptest::NginxRtmpServer server;
  StatusCallback callback;
  std::unique_ptr<CQZRtmpSource> source;
};

TEST_F(RtmpSourceTest, PlaysFromNginxIntoSamplesThatDecode) {
  ASSERT_TRUE(server.Publish("cam")) << server.error();
  Open(server.Url("cam"));
  QZMediaSample sample{};
  ASSERT_TRUE(NextVideo(sample));
  ASSERT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  ASSERT_NE(sample.trackInfo, nullptr);
  EXPECT_EQ(sample.trackInfo->codecType, QZ_VIDEO_CODEC_H264);
  ASSERT_GT(sample.trackInfo->extraSize, 6u);
  EXPECT_EQ(sample.trackInfo->extraData[0], 1);  // configuration version
  // The decoder copies the configuration record, so reusing `sample` for the next reads does not
  // disturb it.
  H264Decoder decoder(*sample.trackInfo);
  ASSERT_TRUE(decoder.opened());
  ASSERT_TRUE(NextVideo(sample));
  EXPECT_EQ(sample.flags, SAMPLE_FLAG_KEY_FRAME);
  EXPECT_EQ(sample.avSeq, 1u);
  int decoded = decoder.Decode(sample);
  uint32_t last = sample.timestamp;
  for (int n = 0; n < 30; ++n) {
    ASSERT_TRUE(NextVideo(sample));
    EXPECT_EQ(sample.flags & SAMPLE_FLAG_MEDIA_HEADER, 0u) << "one header for a repeated configuration";
    EXPECT_GE(sample.timestamp, last);
    last = sample.timestamp;
    decoded = decoder.Decode(sample);
  }
  // Decode returns a running total. 31 samples went in; the margin down to 25 leaves room for
  // pictures the decoder still holds back.
  EXPECT_GE(decoded, 25);
  int32_t audio = 0;
  ASSERT_TRUE(vextest::WaitUntil([&] { return source->getTrackInfo(1, &audio) == 0 && audio > 10; }));
  // Audio was not read until now, so its header must still be first in line after all the video
  // reads.
  ASSERT_TRUE(vextest::WaitUntil([&] { return source->getSample(1, &sample) == 0; }, 8000));
  ASSERT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  EXPECT_EQ(sample.trackInfo->codecType, QZ_AUDIO_CODEC_AAC);
  EXPECT_EQ(sample.trackInfo->sampleRate, 44100u);
  EXPECT_EQ(sample.trackInfo->sampleBits, 16u);
  ASSERT_GE(sample.trackInfo->extraSize, 2u);
  EXPECT_EQ(sample.trackInfo->extraData[0] >> 3, 2);  // AudioSpecificConfig of AAC-LC
  source->stopSource();
  EXPECT_TRUE(callback.Statuses().empty());
}

TEST_F(RtmpSourceTest, NoServerIsReportedAfterThreeAttempts) {
  Open("rtmp://127.0.0.1:1/live/none");
  ASSERT_TRUE(vextest::WaitUntil([&] { return !callback.Statuses().empty(); }));
  EXPECT_EQ(callback.Statuses(), (std::vector<std::string>{"2:can't open url\n"}));
}

TEST_F(RtmpSourceTest, MediaSourceFromSwitchesTheLocation) {
  ASSERT_TRUE(server.Publish("next")) << server.error();
  Open("rtmp://127.0.0.1:1/live/none");
  EXPECT_EQ(source->setParam(VMS_PID_MEDIA_SOURCE_FROM, nullptr), static_cast<int32_t>(0x80000004));
  VexMSFrom from{};
  std::string url = server.Url("next");
  // The copy leaves out the terminator; the zeroed record supplies it as long as the URL is
  // shorter than the array.
  std::memcpy(from._url, url.c_str(), url.size());
  EXPECT_EQ(source->setParam(VMS_PID_MEDIA_SOURCE_FROM, &from), 0);
  QZMediaSample sample{};
  ASSERT_TRUE(NextVideo(sample));
  EXPECT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  ASSERT_TRUE(NextVideo(sample));
  EXPECT_EQ(sample.avSeq, 1u);
  source->stopSource();
}

struct TimeCase {
  uint8_t type;
  std::vector<uint8_t> payload;
  bool valid;
  uint32_t pts;
};

class RtmpSourceTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(RtmpSourceTimes, FollowTheFlvRules) {
  vexrtmp::RtmpMessage message;
  message.type = GetParam().type;
  message.timestamp = 1000;
  message.payload = GetParam().payload;
  uint32_t pts = 0;
  EXPECT_EQ(CQZRtmpSource::PresentationTime(message, pts), GetParam().valid);
  if (GetParam().valid) {
    EXPECT_EQ(pts, GetParam().pts);
  }
}

// Bytes 2 to 4 of an AVC tag are a signed 24-bit offset added to the message time of 1000:
// 0x000050 gives 1080, and 0xFFFFD8 is 2^24 - 40, so 960. The sequence header carries 0x50 there
// too, yet must stay at 1000.
INSTANTIATE_TEST_SUITE_P(
    Tags, RtmpSourceTimes,
    ::testing::Values(TimeCase{9, {0x27, 0x01, 0x00, 0x00, 0x50, 0, 0, 0, 1}, true, 1080},   // 80 ms offset
                      TimeCase{9, {0x17, 0x01, 0xFF, 0xFF, 0xD8, 0, 0, 0, 1}, true, 960},    // -40 ms
                      TimeCase{9, {0x17, 0x00, 0x00, 0x00, 0x50, 1}, true, 1000},            // sequence header
                      TimeCase{9, {0x22, 0x01, 0x00, 0x00, 0x00}, false, 0},                 // not AVC
                      TimeCase{9, {0x17, 0x01, 0x00}, false, 0},                             // too short
                      TimeCase{9, {}, false, 0},
                      TimeCase{8, {0xAF, 0x01, 0x21}, true, 1000}));                         // audio as it came

}  // namespace
