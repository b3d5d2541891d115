// Complete frames into samples of the library's own buffer manager.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "JWNet/camera/sample_builder.h"
#include "MediaBufferManagerFactory.h"
#include "QZMediaSample.h"

namespace qznet {
namespace {

// Pushes synthetic frames through a SampleBuilder into a real buffer manager, then reads the
// samples back by track with getFrame and checks their flags, times, sequence numbers and codec.
// Frame fills 100 payload bytes with the low byte of the sequence number, so the first byte tells
// which frame a sample came from. It sets firstKeyFrame only for a key frame with sequence 1; a
// test that needs another one sets the field itself. Times and codec state carry over between the
// pushes of one test, as each test makes its own manager and builder.
SFrameData Frame(bool audio, uint32_t seq, uint32_t timestamp, bool key, uint8_t codec) {
  SFrameData frame;
  frame.audio = audio;
  frame.avSequence = seq;
  frame.timestamp = timestamp;
  frame.keyFrame = key;
  frame.firstKeyFrame = key && seq == 1;
  frame.data = std::make_shared<std::vector<uint8_t>>(100, static_cast<uint8_t>(seq));
  if (audio) frame.audioCodec = codec; else frame.videoCodec = codec;
  return frame;
}

TEST(QZNetStreamSamples, VideoSamplesCarryHeaderKeyAndOrderedTimes) {
  auto owned = VEX_Common_HLS::MakeMediaBufferManager();
  IQZMediaBufferManager& manager = *owned;
  SampleBuilder builder;
  ASSERT_EQ(builder.Push(Frame(false, 1, 1000, true, 2), &manager), 0);
  ASSERT_EQ(builder.Push(Frame(false, 2, 1000, false, 2), &manager), 0);
  // This frame's time lies before its predecessor's, and the second repeats the first. The samples
  // must still rise strictly: 1000, 1000, 990 come out as 1000, 1001, 1002.
  ASSERT_EQ(builder.Push(Frame(false, 3, 990, false, 2), &manager), 0);
  QZMediaSample out{};
  ASSERT_EQ(manager.getFrame(QZ_TRACK_VIDEO, &out), 0);
  EXPECT_EQ(out.flags, SAMPLE_FLAG_MEDIA_HEADER | SAMPLE_FLAG_KEY_FRAME | SAMPLE_FLAG_RECONNECT);
  ASSERT_NE(out.trackInfo, nullptr);
  EXPECT_EQ(out.trackInfo->codecType, QZ_VIDEO_CODEC_H265);
  ASSERT_EQ(out.size, 100u);
  EXPECT_EQ(out.data[0], 1);
  // Reads one byte past out.size: the size counts the payload alone, and the padding follows it.
  EXPECT_EQ(out.data[100], 0) << "the payload is padded with zeros";
  EXPECT_EQ(out.timestamp, 1000u);
  ASSERT_EQ(manager.getFrame(QZ_TRACK_VIDEO, &out), 0);
  EXPECT_EQ(out.flags, 0u);
  EXPECT_EQ(out.timestamp, 1001u);
  ASSERT_EQ(manager.getFrame(QZ_TRACK_VIDEO, &out), 0);
  EXPECT_EQ(out.timestamp, 1002u);
  EXPECT_EQ(out.avSeq, 3u);
}

TEST(QZNetStreamSamples, AudioIsRebasedOntoVideoAndItsCodecMapped) {
  auto owned = VEX_Common_HLS::MakeMediaBufferManager();
  IQZMediaBufferManager& manager = *owned;
  SampleBuilder builder;
  builder.Push(Frame(false, 1, 1000, true, 1), &manager);
  // The audio clock starts 4000 ahead of the video's 1000. The offset goes and the spacing stays,
  // so 5000 and 5020 come out as 1000 and 1020.
  for (uint32_t i = 0; i < 60; ++i) builder.Push(Frame(true, 10 + i, 5000 + i * 20, false, 2), &manager);
  QZMediaSample out{};
  ASSERT_EQ(manager.getFrame(QZ_TRACK_AUDIO, &out), 0);
  EXPECT_EQ(out.timestamp, 1000u);
  EXPECT_TRUE(out.flags & SAMPLE_FLAG_MEDIA_HEADER);
  ASSERT_NE(out.trackInfo, nullptr);
  // Codec number 2 means G711A here but H265 for video, so the number is looked up by track.
  EXPECT_EQ(out.trackInfo->codecType, QZ_AUDIO_CODEC_G711A);
  EXPECT_EQ(out.trackInfo->sampleRate, 8000u);
  ASSERT_EQ(manager.getFrame(QZ_TRACK_AUDIO, &out), 0);
  EXPECT_EQ(out.timestamp, 1020u);
  EXPECT_FALSE(out.flags & SAMPLE_FLAG_MEDIA_HEADER) << "the codec did not change";
}

TEST(QZNetStreamSamples, TheFirstKeyFrameOfAReconnectDescribesTheVideoAgainInSequence) {
  auto owned = VEX_Common_HLS::MakeMediaBufferManager();
  IQZMediaBufferManager& manager = *owned;
  SampleBuilder builder;
  ASSERT_EQ(builder.Push(Frame(false, 1, 1000, true, 1), &manager), 0);
  ASSERT_EQ(builder.Push(Frame(false, 2, 1040, false, 1), &manager), 0);
  // The connection came back: same codec, perhaps another picture size.
  SFrameData again = Frame(false, 3, 1080, true, 1);
  // Frame leaves this false at sequence 3, so without the line the frame would pass for an
  // ordinary later key frame.
  again.firstKeyFrame = true;
  ASSERT_EQ(builder.Push(again, &manager), 0);
  ASSERT_EQ(builder.Push(Frame(false, 4, 1120, true, 1), &manager), 0);
  std::vector<QZMediaSample> taken;
  QZMediaSample out{};
  while (manager.getFrame(QZ_TRACK_VIDEO, &out) == 0) taken.push_back(out);
  // An assert, because taken[2] and taken[3] are indexed below.
  ASSERT_EQ(taken.size(), 4u) << "the gap rule dropped none";
  const uint32_t header = SAMPLE_FLAG_MEDIA_HEADER | SAMPLE_FLAG_KEY_FRAME | SAMPLE_FLAG_RECONNECT;
  EXPECT_EQ(taken[0].flags, header);
  EXPECT_EQ(taken[2].flags, header);
  EXPECT_EQ(taken[2].avSeq, 3u);
  EXPECT_EQ(taken[3].flags, SAMPLE_FLAG_KEY_FRAME) << "a later key frame of the connection is no header";
}

}  // namespace
}  // namespace qznet
