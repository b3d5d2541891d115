/*
 * Checks CCQZAudioConvert on synthetic FFmpeg frames filled with one constant level, so that
 * output samples and byte counts can be worked out by hand. A test sets the converter up from a
 * frame, with InitFormat for a new sample format alone or InitConvert for channels and rate too,
 * then calls Convert for a pointer and a size in bytes. Besides plain conversion the tests cover
 * pass-through, the output size limit, a change of input layout and bad arguments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "playercore/CCQZAudioConvert.h"
#include "playercore/vmp_results.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

struct FrameDeleter {
  // av_frame_free nulls the pointer it is given, which here is just the by-value parameter.
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A frame of `samples` per channel, every sample at half of full scale.
FramePtr HalfScaleFrame(AVSampleFormat format, int channels, int rate, int samples) {
  FramePtr frame(av_frame_alloc());
  frame->format = format;
  frame->sample_rate = rate;
  frame->nb_samples = samples;
  av_channel_layout_default(&frame->ch_layout, channels);
  // The buffer size is derived from format, sample count and layout, so these must be set before
  // this call.
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  const int planes = av_sample_fmt_is_planar(format) ? channels : 1;
  // Planar frames hold one channel per plane, packed ones interleave them in a single plane:
  // stereo with 160 samples is 320 values in one plane, or 160 in each of two.
  const int perPlane = samples * (planes == 1 ? channels : 1);
  for (int p = 0; p < planes; ++p) {
    for (int i = 0; i < perPlane; ++i) {
      // Both branches write the same level, as 16384 / 32768 = 0.5.
      if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT) {
        reinterpret_cast<float*>(frame->extended_data[p])[i] = 0.5f;
      } else {
        reinterpret_cast<int16_t*>(frame->extended_data[p])[i] = 16384;
      }
    }
  }
  return frame;
}

TEST(AudioConvertTest, PlanarFloatStereoBecomesInterleavedS16) {
  const FramePtr frame = HalfScaleFrame(AV_SAMPLE_FMT_FLTP, 2, 44100, 1024);
  CCQZAudioConvert convert;
  ASSERT_EQ(convert.InitFormat(frame.get(), AV_SAMPLE_FMT_S16), VMP_OK);
  void* out = nullptr;
  int size = 0;
  ASSERT_EQ(convert.Convert(frame.get(), &out, &size), VMP_OK);
  // 1024 samples * 2 channels * 2 bytes.
  EXPECT_EQ(size, 4096);
  const int16_t* pcm = static_cast<const int16_t*>(out);
  EXPECT_NEAR(pcm[0], 16384, 1);
  // Index 2047 is the last of the 1024 * 2 interleaved values, so both ends of the output are
  // checked. The tolerance of 1 leaves room for rounding.
  EXPECT_NEAR(pcm[2047], 16384, 1);
}

TEST(AudioConvertTest, FrameInTheOutputFormatIsHandedOutUncopied) {
  const FramePtr frame = HalfScaleFrame(AV_SAMPLE_FMT_S16, 2, 8000, 160);
  CCQZAudioConvert convert;
  ASSERT_EQ(convert.InitFormat(frame.get(), AV_SAMPLE_FMT_S16), VMP_OK);
  void* out = nullptr;
  int size = 0;
  ASSERT_EQ(convert.Convert(frame.get(), &out, &size), VMP_OK);
  // The result points into the frame's own buffer, so it is usable only while the frame lives.
  EXPECT_EQ(out, frame->data[0]);
  EXPECT_EQ(size, 640);
}

// A stereo conversion whose output reaches the 16384-byte limit; samples is per channel.
struct TooLargeCase {
  AVSampleFormat in;
  AVSampleFormat out;
  int samples;
};

class AudioConvertLimitTest : public ::testing::TestWithParam<TooLargeCase> {};

TEST_P(AudioConvertLimitTest, OutputThatWouldNotFitIsRefused) {
  const FramePtr frame = HalfScaleFrame(GetParam().in, 2, 48000, GetParam().samples);
  CCQZAudioConvert convert;
  // Setting up succeeds even for these frames; the refusal comes from Convert.
  ASSERT_EQ(convert.InitFormat(frame.get(), GetParam().out), VMP_OK);
  void* out = nullptr;
  int size = 0;
  EXPECT_EQ(convert.Convert(frame.get(), &out, &size), VMP_E_INVALID_ARG);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AudioConvertLimitTest,
                         ::testing::Values(
                             // exactly 16384 bytes of s16
                             TooLargeCase{AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_S16, 4096},
                             // 8192 bytes counted as s16, 16384 as the float that is written
                             TooLargeCase{AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLT, 2048}));

// The output is twice as large as the input here, 8192 bytes against 4096, so a size counted in
// the input format would show. It also stays under the limit tested above.
TEST(AudioConvertTest, SizeIsCountedInTheOutputFormat) {
  const FramePtr frame = HalfScaleFrame(AV_SAMPLE_FMT_S16, 2, 48000, 1024);
  CCQZAudioConvert convert;
  ASSERT_EQ(convert.InitFormat(frame.get(), AV_SAMPLE_FMT_FLT), VMP_OK);
  void* out = nullptr;
  int size = 0;
  ASSERT_EQ(convert.Convert(frame.get(), &out, &size), VMP_OK);
  EXPECT_EQ(size, 1024 * 2 * 4);
  EXPECT_FLOAT_EQ(static_cast<const float*>(out)[0], 0.5f);
}

TEST(AudioConvertTest, ResamplesToOtherChannelsAndRate) {
  const FramePtr frame = HalfScaleFrame(AV_SAMPLE_FMT_FLTP, 2, 44100, 1024);
  CCQZAudioConvert convert;
  ASSERT_EQ(convert.InitConvert(frame.get(), AV_SAMPLE_FMT_S16, 1, 8000), VMP_OK);
  int total = 0;
  for (int i = 0; i < 10; ++i) {
    void* out = nullptr;
    int size = 0;
    // One call's size depends on what the resampler holds back, so only the sum over ten calls is
    // checked. Halving the byte total gives samples, since the output is mono s16.
    ASSERT_EQ(convert.Convert(frame.get(), &out, &size), VMP_OK);
    total += size;
  }
  // 10 x 1024 samples at 44100 Hz are about 1858 samples at 8000 Hz, less
  // what the resampler's filter still holds.
  EXPECT_NEAR(total / 2, 1858, 40);
}

// The converter is set up for stereo but fed mono. The output must keep the requested two
// channels: 1024 * 2 * 2 = 4096 bytes.
TEST(AudioConvertTest, AFrameOfAnotherLayoutIsFollowed) {
  const FramePtr stereo = HalfScaleFrame(AV_SAMPLE_FMT_FLTP, 2, 44100, 1024);
  const FramePtr mono = HalfScaleFrame(AV_SAMPLE_FMT_FLTP, 1, 44100, 1024);
  CCQZAudioConvert convert;
  ASSERT_EQ(convert.InitConvert(stereo.get(), AV_SAMPLE_FMT_S16, 2, 44100), VMP_OK);
  void* out = nullptr;
  int size = 0;
  ASSERT_EQ(convert.Convert(mono.get(), &out, &size), VMP_OK);
  EXPECT_EQ(size, 4096);
}

TEST(AudioConvertTest, MissingFrameOrResamplerIsABadArgument) {
  const FramePtr frame = HalfScaleFrame(AV_SAMPLE_FMT_S16, 1, 8000, 160);
  CCQZAudioConvert convert;
  void* out = nullptr;
  int size = 0;
  // No Init call has been made yet, so there is nothing to convert with.
  EXPECT_EQ(convert.Convert(frame.get(), &out, &size), VMP_E_INVALID_ARG);
  EXPECT_EQ(convert.InitFormat(nullptr, AV_SAMPLE_FMT_S16), VMP_E_INVALID_ARG);
  EXPECT_EQ(convert.InitConvert(nullptr, AV_SAMPLE_FMT_S16, 2, 44100), VMP_E_INVALID_ARG);
  frame->sample_rate = 0;
  EXPECT_EQ(convert.InitConvert(frame.get(), AV_SAMPLE_FMT_S16, 2, 44100), VMP_E_INVALID_ARG);
  // The valid rate is put back so that the planar output format is the only reason left for the
  // next refusal.
  frame->sample_rate = 8000;
  EXPECT_EQ(convert.InitConvert(frame.get(), AV_SAMPLE_FMT_S16P, 2, 44100), VMP_E_INVALID_ARG);
  // After a successful set-up, the null frame alone can cause the last failure.
  ASSERT_EQ(convert.InitFormat(frame.get(), AV_SAMPLE_FMT_S16), VMP_OK);
  EXPECT_EQ(convert.Convert(nullptr, &out, &size), VMP_E_INVALID_ARG);
}

}  // namespace
