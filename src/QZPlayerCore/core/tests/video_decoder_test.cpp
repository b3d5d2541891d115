/*
 * Encodes short synthetic clips with ffmpeg and checks that the video decoder gives back one
 * picture for each encoded frame, whichever way it was created. A DecodeCase joins an encoding to
 * an opener; the parameterised test makes the file, takes its packets and parameters from
 * MediaFile, opens the decoder and runs DecodeAll twice. The plain tests cover the rules around
 * creation: pointers already set, repeated opening, and openings that fail.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decoder_checks.h"
#include "playercore/IVideoDecoder.h"
#include "test_media.h"
#include "vexor/testsupport/temp_dir.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Asked of the encoder, then expected back both as packets and as pictures.
constexpr int kFrames = 12;

using VideoOpener = std::function<IVideoDecoder*(const AVCodecParameters*)>;

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The extension of the file picks the container ffmpeg writes.
struct DecodeCase {
  const char* name;
  const char* file;
  const char* encoding;
  VideoOpener open;
};

// Enough for raw Annex B streams, which carry their parameter sets in the packets. Null stands for
// a failed creation as well as a failed opening.
IVideoDecoder* OpenByCodecId(const AVCodecParameters* parameters) {
  IVideoDecoder* decoder = nullptr;
  CreateVideoDecoder(&decoder, parameters->codec_id);
  return decoder && decoder->Init() ? decoder : nullptr;
}

IVideoDecoder* OpenWithExtradata(const AVCodecParameters* parameters) {
  IVideoDecoder* decoder = nullptr;
  CreateVideoDecoder(&decoder, parameters->codec_id);
  return decoder && decoder->InitWithExtradata(parameters->extradata, parameters->extradata_size) ? decoder : nullptr;
}

IVideoDecoder* OpenVideoFromParameters(const AVCodecParameters* parameters) {
  IVideoDecoder* decoder = nullptr;
  CreateVideoDecoderFromParameters(&decoder, parameters);
  return decoder;
}

// The context is freed before the decoder gets its first packet, so the decoder must not lean on
// it after creation.
IVideoDecoder* OpenVideoFromContext(const AVCodecParameters* parameters) {
  AVCodecContext* context = avcodec_alloc_context3(nullptr);
  avcodec_parameters_to_context(context, parameters);
  IVideoDecoder* decoder = nullptr;
  CreateVideoDecoderFromContext(&decoder, context);
  avcodec_free_context(&context);
  return decoder;
}

class VideoDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Pushes every packet, then drains; the number of pictures out.
int DecodeAll(IVideoDecoder* decoder, const std::vector<std::vector<uint8_t>>& packets, int width, int height) {
  int pictures = 0;
  auto check = [&]() {
    AVFrame* frame = nullptr;
    EXPECT_TRUE(decoder->GetDecodedFrame(&frame));
    EXPECT_EQ(frame->width, width);
    EXPECT_EQ(frame->height, height);
    ++pictures;
  };
  for (const auto& packet : packets) {
    // With B-frames a decoder holds pictures back to reorder them, so early pushes may yield none.
    // The drain loop below collects what is left, and only the sum of both is compared.
    if (decoder->PushEncodedFrame(packet.data(), static_cast<int32_t>(packet.size()))) check();
  }
  while (decoder->DrainFrame()) check();
  return pictures;
}

TEST_P(VideoDecodeTest, EveryFrameComesOutOncePushedAndDrained) {
  vextest::TempDir dir;
  const std::string path = dir.File(GetParam().file);
  // testsrc makes RGB pictures, so the pixel format is fixed here rather than left for each
  // encoder to choose.
  ASSERT_TRUE(playercore_test::MakeMedia(std::string("-f lavfi -i testsrc=size=176x144:rate=25 -frames:v ") +
                                             std::to_string(kFrames) + " -pix_fmt yuv420p " + GetParam().encoding,
                                         path));
  playercore_test::MediaFile file(path, true);
  ASSERT_TRUE(file.ok());
  const auto packets = file.Packets();
  // One packet per frame is the ground for comparing pictures with kFrames; a miscount here points
  // at the made file, not at the decoder.
  ASSERT_EQ(packets.size(), static_cast<size_t>(kFrames));
  IVideoDecoder* decoder = GetParam().open(file.parameters());
  ASSERT_NE(decoder, nullptr);
  // A decoder made from parameters comes back non-null even when its codec could not be opened, so
  // the pointer alone proves too little.
  ASSERT_TRUE(decoder->IsOpen());
  EXPECT_EQ(DecodeAll(decoder, packets, 176, 144), kFrames);
  // Drained, it takes the stream again.
  EXPECT_EQ(DecodeAll(decoder, packets, 176, 144), kFrames);
  delete decoder;
}

// "-bf 3" allows B-frames, which brings reordering and draining into play. The mp4 cases keep the
// parameter sets in the extradata, so those openers must pass it on. x265 prints its own log,
// hence its separate log level.
INSTANTIATE_TEST_SUITE_P(
    Streams, VideoDecodeTest,
    ::testing::Values(DecodeCase{"h264_annexb_by_id", "a.h264", "-c:v libx264 -bf 3", OpenByCodecId},
                      DecodeCase{"hevc_annexb_by_id", "a.hevc", "-c:v libx265 -x265-params log-level=error",
                                 OpenByCodecId},
                      DecodeCase{"h264_mp4_extradata", "a.mp4", "-c:v libx264 -bf 3", OpenWithExtradata},
                      DecodeCase{"hevc_mp4_parameters", "b.mp4", "-c:v libx265 -x265-params log-level=error",
                                 OpenVideoFromParameters},
                      DecodeCase{"h264_mp4_context", "c.mp4", "-c:v libx264", OpenVideoFromContext}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(VideoDecoderTest, CreationIntoASetPointerFails) {
  IVideoDecoder* decoder = nullptr;
  ASSERT_TRUE(CreateVideoDecoder(&decoder, AV_CODEC_ID_H264));
  IVideoDecoder* const first = decoder;
  // A refused creation must leave the pointer as it was, or the first decoder would be lost; the
  // comparison with `first` checks that.
  EXPECT_FALSE(CreateVideoDecoder(&decoder, AV_CODEC_ID_HEVC));
  EXPECT_FALSE(CreateVideoDecoderFromParameters(&decoder, nullptr));
  EXPECT_EQ(decoder, first);
  delete decoder;
}

TEST(VideoDecoderTest, OpenTwiceKeepsTheContextAndEmptyExtradataFails) {
  IVideoDecoder* decoder = nullptr;
  CreateVideoDecoder(&decoder, AV_CODEC_ID_H264);
  const uint8_t extradata[] = {1};
  // The pointer is valid here; the size of 0 alone makes the call fail.
  EXPECT_FALSE(decoder->InitWithExtradata(extradata, 0));
  EXPECT_FALSE(decoder->PushEncodedFrame(extradata, 1));  // still closed
  ASSERT_TRUE(decoder->Init());
  AVCodecContext* const context = decoder->codecContext;
  // A second Init succeeds without opening anew: the context pointer stays the same.
  EXPECT_TRUE(decoder->Init());
  EXPECT_EQ(decoder->codecContext, context);
  EXPECT_TRUE(decoder->Release());
  EXPECT_FALSE(decoder->IsOpen());
  // Release closes the decoder but does not finish it; ReInit opens it again.
  EXPECT_TRUE(decoder->ReInit());
  delete decoder;
}

TEST(VideoDecoderTest, FailedOpeningFailsEveryLaterCall) {
  IVideoDecoder* byId = nullptr;
  CreateVideoDecoder(&byId, AV_CODEC_ID_NONE);
  EXPECT_FALSE(byId->Init());
  EXPECT_FALSE(byId->ReInit());
  ExpectDeadDecoder(byId);
  delete byId;

  AVCodecParameters* parameters = avcodec_parameters_alloc();
  parameters->codec_type = AVMEDIA_TYPE_VIDEO;
  parameters->codec_id = AV_CODEC_ID_NONE;
  IVideoDecoder* fromParameters = nullptr;
  // Creation succeeds although no decoder exists for this codec id: true means that an object was
  // made, not that it is open.
  ASSERT_TRUE(CreateVideoDecoderFromParameters(&fromParameters, parameters));
  ExpectDeadDecoder(fromParameters);
  delete fromParameters;
  avcodec_parameters_free(&parameters);
}

}  // namespace
