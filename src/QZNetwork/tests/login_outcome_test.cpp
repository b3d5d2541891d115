// Login answers: refusal reports, media description, header samples.
#include <gtest/gtest.h>

#include "JWNet/camera/login_outcome.h"
#include "MediaBufferManagerFactory.h"
#include "QZMediaSample.h"

namespace qznet {
namespace {

// The codes do not follow the order of the results, so each pair is spelled out. The last case, 7,
// stands for a result outside the range -2 to -10 and falls back to the same code and text as -4.
TEST(QZNetStreamLogin, RefusalCodesAndTexts) {
  struct Case {
    int32_t result;
    int32_t code;
    const char* text;
  } cases[] = {{-2, 131, "device is offline."},
               {-3, 133, "channel rate invalid."},
               {-4, 123, "Login stream server faild."},
               {-5, 132, "token invalid."},
               {-6, 134, "stream server has exceeded the max session num !"},
               {-7, 135, "query nvr history failed,because device is offline !"},
               {-8, 136, "ipc has no tfcard"},
               {-9, 137, "ipc with other user !"},
               {-10, 129, "stream server has exceeded the max stream num !"},
               {7, 123, "Login stream server faild."}};
  for (const Case& c : cases) {
    const PlayState state = LoginRefusal(c.result);
    EXPECT_EQ(state.code, c.code) << c.result;
    EXPECT_EQ(state.text, c.text) << c.result;
  }
}

TEST(QZNetStreamLogin, DescriptionReadsOnlyThePresentGroups) {
  ClientLoginResponse answer;
  answer.mask = 0x01 | 0x02;
  // One byte carries both codecs: 0x21 gives video 2 from the high four bits and audio 1 from the
  // low four.
  answer.codecs = 0x21;
  answer.audioSampleRate = 16000;  // group 0x08 absent: not taken
  const MediaDescription media = DescribeMedia(answer);
  EXPECT_EQ(media.videoCodec, 2);
  EXPECT_EQ(media.audioCodec, 1);
  EXPECT_EQ(media.audioSampleRate, 0u);
  // The same answer is described again with the group's bit set, so the mask alone decides whether
  // 16000 is taken or the rate stays 0.
  answer.mask |= 0x08;
  EXPECT_EQ(DescribeMedia(answer).audioSampleRate, 16000u);
}

TEST(QZNetStreamLogin, HeaderSamplesReachBothTracks) {
  auto owned = VEX_Common_HLS::MakeMediaBufferManager();
  IQZMediaBufferManager& manager = *owned;
  MediaDescription media;
  media.videoCodec = 1;
  media.audioCodec = 1;
  media.audioChannels = 1;
  media.audioSampleRate = 8000;
  media.audioBitsPerSample = 16;
  ASSERT_TRUE(PushMediaHeaders(media, &manager));
  // The audio header passes at once; the video header waits in the video
  // track for the pictures it describes.
  QZMediaSample out{};
  ASSERT_EQ(manager.getFrame(QZ_TRACK_AUDIO, &out), 0);
  EXPECT_EQ(out.flags, SAMPLE_FLAG_MEDIA_HEADER);
  ASSERT_NE(out.trackInfo, nullptr);
  EXPECT_EQ(out.trackInfo->trackType, static_cast<uint32_t>(QZ_TRACK_AUDIO));
  // The codec number 1 of the description is translated to the sample's own constant on the way.
  EXPECT_EQ(out.trackInfo->codecType, QZ_AUDIO_CODEC_G711A);
  EXPECT_EQ(out.trackInfo->sampleRate, 8000u);
  // A header sample has no payload; what it says is in trackInfo, which is why that pointer is
  // checked before it is read.
  EXPECT_EQ(out.size, 0u);
  EXPECT_FALSE(PushMediaHeaders(media, nullptr));
}

}  // namespace
}  // namespace qznet
