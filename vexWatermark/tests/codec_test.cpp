// The plug-in's own decoders and encoder.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "CVideoDecoder.h"
#include "CVideoEncoder.h"
#include "EncoderSettings.h"
#include "vexor/base/debug_output.h"

namespace vexwatermark {
namespace {

// Owns one codec context and frees it at the end of the scope, also when an ASSERT leaves a test
// early. Copying is deleted because two owners would free the same context twice.
class Context {
 public:
  Context() : context_(avcodec_alloc_context3(nullptr)) {}
  ~Context() { avcodec_free_context(&context_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  AVCodecContext* operator->() { return context_; }
  AVCodecContext* get() { return context_; }

 private:
  AVCodecContext* context_;
};

// One source stream and the values each encoder must derive from it; a bitRate of 0 stands for a
// source that states none.
struct SettingsCase {
  const char* name;
  int width, height;
  int64_t bitRate;
  int gopSize;
  int64_t nvencBitRate, softwareBitRate;
  int nvencGop, softwareGop;
};

// gtest finds PrintTo through the namespace of its argument and then prints the case's name
// instead of its raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

class WatermarkEncoderSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(WatermarkEncoderSettingsTest, BitRateAndGopFollowTheSource) {
  const SettingsCase& c = GetParam();
  Context source;
  source->width = c.width;
  source->height = c.height;
  source->bit_rate = c.bitRate;
  source->gop_size = c.gopSize;
  source->refs = 3;
  Context nvenc;
  Context software;
  ApplyNvencSettings(nvenc.get(), *source.get());
  ApplySoftwareSettings(software.get(), *source.get());
  EXPECT_EQ(nvenc->bit_rate, c.nvencBitRate);
  EXPECT_EQ(software->bit_rate, c.softwareBitRate);
  EXPECT_EQ(nvenc->gop_size, c.nvencGop);
  EXPECT_EQ(software->gop_size, c.softwareGop);
  // The source's reference count of 3 reaches the NVENC settings, while the software settings hold
  // it at 1.
  EXPECT_EQ(nvenc->refs, 3);
  EXPECT_EQ(software->refs, 1);
  // These come out alike for both encoders; apart from the size, none of them was set on the
  // source.
  for (AVCodecContext* encoder : {nvenc.get(), software.get()}) {
    EXPECT_EQ(encoder->width, c.width);
    EXPECT_EQ(encoder->height, c.height);
    EXPECT_EQ(encoder->pix_fmt, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(encoder->qmin, 5);
    EXPECT_EQ(encoder->qmax, 25);
    EXPECT_EQ(encoder->level, 32);
  }
}

// The replacement bit rate is width * height * 3: 1920 * 1080 * 3 = 6220800 and 640 * 360 * 3 =
// 691200. NVENC gets it in all four cases; software keeps a source rate of 500000 but not one of
// 1000. A source GOP of 5 becomes 30 for NVENC while 25 and 50 pass through, and software has 30
// throughout.
INSTANTIATE_TEST_SUITE_P(
    Sources, WatermarkEncoderSettingsTest,
    ::testing::Values(SettingsCase{"NoBitRate1080p", 1920, 1080, 0, 50, 6220800, 6220800, 50, 30},
                      SettingsCase{"ShortGop", 1920, 1080, 0, 5, 6220800, 6220800, 30, 30},
                      SettingsCase{"SourceBitRateKeptBySoftware", 640, 360, 500000, 25, 691200, 500000, 25, 30},
                      SettingsCase{"LowSourceBitRateReplaced", 640, 360, 1000, 25, 691200, 691200, 25, 30}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// The encoding thread shapes its encoder after a copy of the decoder's
// settings: every value the encoder takes from them must survive the copy.
TEST(WatermarkEncoderSettings, ACopyOfTheStreamSettingsShapesTheSameEncoder) {
  // Each value differs from what avcodec_alloc_context3 sets by default, so a field the copy
  // misses does not match the source by accident.
  Context source;
  source->width = 1280;
  source->height = 720;
  source->sample_aspect_ratio = AVRational{4, 3};
  source->framerate = AVRational{30000, 1001};
  source->bit_rate = 4000000;
  source->gop_size = 48;
  source->max_b_frames = 2;
  source->refs = 4;
  source->qblur = 0.25f;
  source->ticks_per_frame = 2;
  source->b_quant_factor = 1.5f;
  source->keyint_min = 12;
  const std::shared_ptr<const AVCodecContext> copy = CopyStreamSettings(*source.get());
  ASSERT_NE(copy, nullptr);
  // Checked on the copy itself, as the loop below does not compare it; WatermarkPipeline::Process
  // reads it from the settings for the filter graph.
  EXPECT_EQ(av_cmp_q(copy->sample_aspect_ratio, source->sample_aspect_ratio), 0);
  using Apply = void (*)(AVCodecContext*, const AVCodecContext&);
  for (Apply apply : {&ApplyNvencSettings, &ApplySoftwareSettings}) {
    Context fromSource;
    Context fromCopy;
    apply(fromSource.get(), *source.get());
    apply(fromCopy.get(), *copy);
    EXPECT_EQ(fromCopy->width, fromSource->width);
    EXPECT_EQ(fromCopy->height, fromSource->height);
    EXPECT_EQ(av_cmp_q(fromCopy->framerate, fromSource->framerate), 0);
    EXPECT_EQ(fromCopy->bit_rate, fromSource->bit_rate);
    EXPECT_EQ(fromCopy->gop_size, fromSource->gop_size);
    EXPECT_EQ(fromCopy->max_b_frames, fromSource->max_b_frames);
    EXPECT_EQ(fromCopy->refs, fromSource->refs);
    EXPECT_EQ(fromCopy->qblur, fromSource->qblur);
    EXPECT_EQ(fromCopy->ticks_per_frame, fromSource->ticks_per_frame);
    EXPECT_EQ(fromCopy->b_quant_factor, fromSource->b_quant_factor);
    EXPECT_EQ(fromCopy->keyint_min, fromSource->keyint_min);
  }
}

bool AnyLineMentions(const std::vector<std::string>& lines, const std::string& word) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(word) != line.npos; });
}

TEST(WatermarkVideoEncoder, TheHardwareEncoderIsTriedOnceAndLibx264Serves) {
  Context settings;
  settings->width = 64;
  settings->height = 48;
  settings->framerate = AVRational{25, 1};
  IVideoEncoder* first = nullptr;
  ASSERT_TRUE(CreateVideoEncoder(&first, settings.get()));
  // Already set: refused, the encoder kept.
  IVideoEncoder* kept = first;
  EXPECT_FALSE(CreateVideoEncoder(&first, settings.get()));
  EXPECT_EQ(first, kept);

  // The capture begins after the first creation, which may itself try NVENC and log a failure. The
  // second creation must log neither text, so the outcome of the first try has to be remembered
  // between calls.
  vexbase::DebugOutputCapture capture;
  IVideoEncoder* second = nullptr;
  ASSERT_TRUE(CreateVideoEncoder(&second, settings.get()));
  EXPECT_FALSE(AnyLineMentions(capture.Lines(), "nvenc"));
  EXPECT_FALSE(AnyLineMentions(capture.Lines(), "Could not open"));

  // Nothing sent yet: nothing to receive.
  AVPacket* packet = nullptr;
  // Any value but 0 ends the loop in WatermarkPipeline::CollectPackets.
  EXPECT_EQ(second->GetEncodedFrame(&packet), 1);
  // A picture of another size would be read past its planes: refused.
  AVFrame* picture = av_frame_alloc();
  picture->width = 32;
  picture->height = 24;
  picture->format = AV_PIX_FMT_YUV420P;
  // av_frame_get_buffer works out the plane sizes from the width, height and format, so these are
  // set first.
  ASSERT_EQ(av_frame_get_buffer(picture, 0), 0);
  // The encoder was opened for 64x48 and the picture is 32x24; WatermarkPipeline::Encode turns a
  // result other than 0 into kDropped.
  EXPECT_EQ(second->PushYuvFrame(picture), 1);
  av_frame_free(&picture);
  delete first;
  delete second;
}

TEST(WatermarkVideoEncoder, NoSettingsNoEncoder) {
  IVideoEncoder* encoder = nullptr;
  EXPECT_FALSE(CreateVideoEncoder(&encoder, nullptr));
  EXPECT_EQ(encoder, nullptr);
}

TEST(WatermarkVideoDecoder, BothCodecsOpenAndRefuseWhatTheyCannotTake) {
  for (bool (*create)(IVideoDecoder**) : {CreateH264Decoder, CreateH265Decoder}) {
    IVideoDecoder* decoder = nullptr;
    ASSERT_TRUE(create(&decoder));
    // The pointer already holds a decoder, and a second create must not overwrite it, or the first
    // would leak.
    EXPECT_FALSE(create(&decoder));
    ASSERT_NE(decoder->GetCodecContext(), nullptr);
    EXPECT_FALSE(decoder->GetDecodedFrame(nullptr));
    AVFrame* picture = nullptr;
    // Nothing sent: no picture.
    EXPECT_FALSE(decoder->GetDecodedFrame(&picture));
    EXPECT_FALSE(decoder->PushEncodedFrame(nullptr, 10, 0));
    // Release drops the codec context but keeps the object, which refuses input until ReInit gives
    // it a context again.
    EXPECT_TRUE(decoder->Release());
    EXPECT_EQ(decoder->GetCodecContext(), nullptr);
    // Pointer and size are both usable this time, unlike in the null push above; what has changed
    // is that the context is gone.
    const uint8_t bytes[64] = {0, 0, 0, 1};
    EXPECT_FALSE(decoder->PushEncodedFrame(bytes, 4, 0));
    EXPECT_TRUE(decoder->ReInit());
    EXPECT_NE(decoder->GetCodecContext(), nullptr);
    delete decoder;
  }
}

}  // namespace
}  // namespace vexwatermark
