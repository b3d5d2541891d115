/*
 * Tests a video encoder from outside: generated gradient pictures are pushed in, packets are
 * pulled out, and FFmpeg's decoder confirms the size and the key frames. Settings supplies the
 * source context, EncodePictures pushes and drains, and Take collects whatever is ready after each
 * push. Other tests read the encoder's own context to check how gop and bit rate are derived, and
 * how calls fail when nothing opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "CVideoEncoder.h"
#include "encoder/IVideoEncoder.h"
#include "media_check.h"

namespace {

// The source stream's codec context as the recorders hand it over.
struct Settings {
  // The context is owned here and freed in the destructor, so a Settings must not be copied: both
  // copies would free the same context.
  Settings(int width, int height, int gop, int64_t bitRate) : context(avcodec_alloc_context3(nullptr)) {
    context->width = width;
    context->height = height;
    context->gop_size = gop;
    context->bit_rate = bitRate;
    context->framerate = AVRational{15, 1};
    context->max_b_frames = 0;
  }
  ~Settings() { avcodec_free_context(&context); }
  AVCodecContext* context;
};

struct Encoded {
  std::vector<std::string> packets;
  std::vector<bool> keys;
  std::vector<int64_t> pts;
};

// Pulls packets until the encoder gives something other than 0. A result of 1 means nothing more
// for now and counts as success; -1, as from an encoder that never opened, makes this return
// false.
bool Take(IVideoEncoder* encoder, Encoded* encoded) {
  AVPacket* packet = nullptr;
  int32_t result;
  while ((result = encoder->GetEncodedFrame(&packet)) == 0) {
    // The size is passed explicitly because the packet is binary and may hold zero bytes, which
    // would cut a plain C string short.
    encoded->packets.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
    encoded->keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
    encoded->pts.push_back(packet->pts);
  }
  return result == 1;
}

// Uses EXPECT rather than ASSERT throughout, since gtest's fatal assertions only work in functions
// returning void.
Encoded EncodePictures(IVideoEncoder* encoder, int width, int height, int count) {
  Encoded encoded;
  AVFrame* frame = av_frame_alloc();
  for (int i = 0; i < count; ++i) {
    YuvPicture picture = GradientPicture(width, height, i);
    for (int p = 0; p < 3; ++p) {
      // The frame only borrows the plane memory, which dies with `picture` at the end of each
      // pass, so the encoder must not read these pointers after the push returns.
      frame->data[p] = picture.planes[p].data();
      frame->linesize[p] = picture.lineSizes[p];
    }
    // Timestamps run 0, 66, 132 and so on; the decoding test checks that the last packet carries
    // (count - 1) * 66, for example 1914 for 30 pictures.
    frame->pts = int64_t{i} * 66;
    EXPECT_TRUE(encoder->PushYuvFrame(frame));
    EXPECT_TRUE(Take(encoder, &encoded));
  }
  // A null frame ends the input, and the Take after it collects the packets the encoder was still
  // holding.
  EXPECT_TRUE(encoder->PushYuvFrame(nullptr));
  EXPECT_TRUE(Take(encoder, &encoded));
  av_frame_free(&frame);
  return encoded;
}

// Turns flags into positions, so {true, false, true} gives {0, 2} and a failed comparison prints
// readable indexes.
std::vector<int> KeyIndexes(const std::vector<bool>& keys) {
  std::vector<int> indexes;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i]) indexes.push_back(static_cast<int>(i));
  }
  return indexes;
}

TEST(VideoEncoderTest, WithoutHardwareTheSoftwareEncoderOpensAndTheHardwareIsNotTriedAgain) {
  Settings settings(320, 240, 12, 0);
  IVideoEncoder* first = nullptr;
  ASSERT_TRUE(CreateVideoEncoder(&first, settings.context, 0));
  EXPECT_FALSE(HardwareVideoEncoderEnabled());
  EXPECT_EQ(dynamic_cast<CNvVideoEncoder*>(first), nullptr);
  // `first` already holds an encoder, so creation is refused; the same settings succeed below with
  // a null pointer.
  EXPECT_FALSE(CreateVideoEncoder(&first, settings.context, 0));
  IVideoEncoder* second = nullptr;
  ASSERT_TRUE(CreateVideoEncoder(&second, settings.context, 0));
  EXPECT_EQ(dynamic_cast<CNvVideoEncoder*>(second), nullptr);
  EXPECT_TRUE(DestroyEncoder(&first));
  EXPECT_TRUE(DestroyEncoder(&second));
  EXPECT_EQ(second, nullptr);
  // DestroyEncoder cleared the pointer, so a second call has nothing to destroy and reports false.
  EXPECT_FALSE(DestroyEncoder(&second));
  EXPECT_FALSE(CreateVideoEncoder(&second, nullptr, 0));
}

TEST(VideoEncoderTest, OutputDecodesAtTheAskedSizeWithTheAskedKeyFrameInterval) {
  const struct {
    int width;
    int height;
    int gop;
    int pictures;
    std::vector<int> keys;
  } rows[] = {
      {320, 240, 12, 30, {0, 12, 24}},
      {176, 144, 5, 130, {0, 60, 120}},  // below 10 the interval is 60
  };
  for (const auto& row : rows) {
    Settings settings(row.width, row.height, row.gop, 0);
    IVideoEncoder* encoder = nullptr;
    ASSERT_TRUE(CreateVideoEncoder(&encoder, settings.context, 0));
    const Encoded encoded = EncodePictures(encoder, row.width, row.height, row.pictures);
    // Destroyed before the assertions, because a failing ASSERT returns at once and would leak the
    // encoder.
    DestroyEncoder(&encoder);

    // One packet per picture is required; this also guarantees that `pts` is not empty when back()
    // is read.
    ASSERT_EQ(encoded.packets.size(), static_cast<size_t>(row.pictures));
    EXPECT_EQ(KeyIndexes(encoded.keys), row.keys) << row.width << "x" << row.height;
    EXPECT_EQ(encoded.pts.back(), int64_t{row.pictures - 1} * 66);
    const std::vector<DecodedPicture> decoded = DecodeH264(encoded.packets);
    ASSERT_EQ(decoded.size(), static_cast<size_t>(row.pictures));
    std::vector<bool> decodedKeys;
    for (const DecodedPicture& picture : decoded) {
      EXPECT_EQ(picture.width, row.width);
      EXPECT_EQ(picture.height, row.height);
      decodedKeys.push_back(picture.key);
    }
    // The key frames are checked twice: by the packet flags above, and here by what the decoder
    // found in the stream itself.
    EXPECT_EQ(KeyIndexes(decodedKeys), row.keys);
  }
}

TEST(VideoEncoderTest, SoftwareSettingsTakenFromTheSourceStream) {
  // The rows sit on both sides of each limit: gop 9 becomes 60 while 10 is kept, and 76799 becomes
  // 61440 while 76800 is kept.
  const struct {
    int gop;
    int64_t bitRate;
    int expectedGop;
    int64_t expectedBitRate;
  } rows[] = {{5, 1000, 60, 61440}, {9, 76799, 60, 61440}, {10, 76800, 10, 76800}, {25, 500000, 25, 500000}};
  for (const auto& row : rows) {
    Settings settings(320, 240, row.gop, row.bitRate);
    CVideoEncoder encoder;
    ASSERT_TRUE(encoder.InitCtx(settings.context, 0));
    EXPECT_EQ(encoder.Context()->gop_size, row.expectedGop);
    // libx264 keeps whole kbit/s.
    EXPECT_EQ(encoder.Context()->bit_rate, row.expectedBitRate / 1000 * 1000);
    EXPECT_EQ(encoder.Context()->qmin, 5);
    // It keeps to the rate over the whole quantiser range, within a
    // second's buffer.
    EXPECT_EQ(encoder.Context()->qmax, 51);
    // The maximum rate is not rounded: for 61440 the context's bit_rate reads 61000, but this
    // stays 61440.
    EXPECT_EQ(encoder.Context()->rc_max_rate, row.expectedBitRate);
    EXPECT_EQ(encoder.Context()->refs, 1);
    EXPECT_TRUE(encoder.InitCtx(settings.context, 0));
    AVPacket* packet = nullptr;
    EXPECT_EQ(encoder.GetEncodedFrame(&packet), 1) << "before any picture";
    EXPECT_FALSE(encoder.Finish());
  }
}

// A bit rate measured on the source overrides the settings' and the
// default's.
TEST(VideoEncoderTest, TheSourcesMeasuredBitRateIsTheOneKeptTo) {
  Settings settings(320, 240, 25, 500000);
  CVideoEncoder encoder;
  ASSERT_TRUE(encoder.InitCtx(settings.context, 300000));
  EXPECT_EQ(encoder.Context()->bit_rate, 300000);
  EXPECT_EQ(encoder.Context()->rc_max_rate, 300000);
  // Changes an encoder that is already open; the buffer size follows the new rate, so it still
  // holds one second.
  encoder.KeepToBitRate(200000);
  EXPECT_EQ(encoder.Context()->bit_rate, 200000) << "taken with the next picture";
  EXPECT_EQ(encoder.Context()->rc_buffer_size, 200000);
}

TEST(VideoEncoderTest, AnEncoderThatDidNotOpenFailsEveryCall) {
  Settings unusable(0, 0, 12, 0);
  IVideoEncoder* created = nullptr;
  EXPECT_FALSE(CreateVideoEncoder(&created, unusable.context, 0));
  EXPECT_EQ(created, nullptr);

  CVideoEncoder encoder;
  EXPECT_FALSE(encoder.InitCtx(unusable.context, 0));
  EXPECT_FALSE(encoder.InitCtx(nullptr, 0));
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = nullptr;
  // Repeated so that a refusal is shown to last, not just to happen on the first call.
  for (int call = 0; call < 3; ++call) {
    EXPECT_FALSE(encoder.PushYuvFrame(frame));
    EXPECT_FALSE(encoder.PushYuvFrame(nullptr));
    EXPECT_EQ(encoder.GetEncodedFrame(&packet), -1);
  }
  EXPECT_EQ(packet, nullptr);
  av_frame_free(&frame);
}

}  // namespace
