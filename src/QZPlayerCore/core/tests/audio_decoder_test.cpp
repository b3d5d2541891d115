/*
 * Runs the audio decoders on short generated sine files and checks that every packet comes out as
 * a frame of the right size. Each parameterised case names a file, its encoder arguments and a
 * function that opens the decoder in one of the supported ways. Packets are pushed one at a time,
 * decoded frames pass through CCQZAudioConvert to s16, and whatever is left is drained and
 * counted. The remaining tests cover decoders that fail to open or are closed by ReInit. Decoders
 * are created through an output pointer and deleted by the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QZMediaSample.h"
#include "playercore/CCQZAudioConvert.h"
#include "decoder_checks.h"
#include "playercore/IAudioDecoder.h"
#include "test_media.h"
#include "vexor/testsupport/temp_dir.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
}

namespace {

using Opener = std::function<IAudioDecoder*(const AVCodecParameters*)>;

// Records a failed open without stopping, and returns the decoder either way so that the test can
// still delete it. ASSERT macros can't be used in a function that returns a value.
IAudioDecoder* Opened(IAudioDecoder* decoder, bool opened) {
  EXPECT_TRUE(opened);
  return decoder;
}

// ADTS packets describe their own rate and channels, so the stream parameters aren't needed.
IAudioDecoder* OpenAac(const AVCodecParameters*) {
  IAudioDecoder* decoder = nullptr;
  CreateAACDecoder(&decoder);
  return Opened(decoder, decoder->Init());
}

// AAC in an m4a file has no ADTS headers, so the configuration has to come from the extradata. The
// header only borrows that pointer from the parameters.
IAudioDecoder* OpenAacWithHeader(const AVCodecParameters* parameters) {
  QZMediaTrackInfo header{};
  header.trackType = QZ_TRACK_AUDIO;
  header.codecType = QZ_AUDIO_CODEC_AAC;
  header.sampleRate = static_cast<uint32_t>(parameters->sample_rate);
  header.channels = static_cast<uint16_t>(parameters->ch_layout.nb_channels);
  header.sampleBits = 16;
  header.extraSize = static_cast<uint32_t>(parameters->extradata_size);
  header.extraData = parameters->extradata;
  IAudioDecoder* decoder = nullptr;
  CreateAACDecoder(&decoder);
  return Opened(decoder, decoder->InitWithHeader(&header));
}

IAudioDecoder* OpenMp3(const AVCodecParameters*) {
  IAudioDecoder* decoder = nullptr;
  CreateMP3Decoder(&decoder);
  return Opened(decoder, decoder->Init());
}

// The law is captured by value because the returned function runs long after this call has ended.
Opener OpenG711(int law) {
  return [law](const AVCodecParameters* parameters) {
    IAudioDecoder* decoder = nullptr;
    CreateG711Decoder(&decoder, law, parameters->sample_rate, parameters->ch_layout.nb_channels);
    return Opened(decoder, decoder->Init());
  };
}

IAudioDecoder* OpenFromParameters(const AVCodecParameters* parameters) {
  IAudioDecoder* decoder = nullptr;
  CreateAudioDecoderFromParameters(&decoder, parameters);
  return Opened(decoder, decoder->IsOpen());
}

IAudioDecoder* OpenFromContext(const AVCodecParameters* parameters) {
  AVCodecContext* context = avcodec_alloc_context3(nullptr);
  avcodec_parameters_to_context(context, parameters);
  IAudioDecoder* decoder = nullptr;
  CreateAudioDecoderFromContext(&decoder, context);
  // The context is gone before the first packet is pushed, so this case requires a decoder that
  // doesn't depend on it after creation.
  avcodec_free_context(&context);
  return Opened(decoder, decoder->IsOpen());
}

struct AudioCase {
  const char* name;
  const char* file;
  // Appended directly to "sample_rate=", so the text must begin with the rate, followed by the
  // duration and encoder options.
  const char* encoding;
  Opener open;
  int s16BytesPerPacket;  // 0: the packet's bytes times two (G.711)
};

class AudioDecodeTest : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioDecodeTest, EveryPacketGivesAFrameOfTheExpectedS16Size) {
  const AudioCase& c = GetParam();
  vextest::TempDir dir;
  const std::string path = dir.File(c.file);
  ASSERT_TRUE(playercore_test::MakeMedia(std::string("-f lavfi -i sine=frequency=440:sample_rate=") + c.encoding, path));
  playercore_test::MediaFile file(path, false);
  ASSERT_TRUE(file.ok());
  IAudioDecoder* decoder = c.open(file.parameters());
  ASSERT_NE(decoder, nullptr);
  CCQZAudioConvert convert;
  bool converterReady = false;
  int frames = 0;
  const auto packets = file.Packets();
  ASSERT_GT(packets.size(), 10u);
  for (const auto& packet : packets) {
    // A refused push means there is no frame to fetch for this packet yet; the drain at the end
    // has to make up for it.
    if (!decoder->PushEncodedFrame(packet.data(), static_cast<int32_t>(packet.size()))) continue;
    AVFrame* frame = nullptr;
    ASSERT_TRUE(decoder->GetDecodedFrame(&frame));
    // The converter takes its input format from a frame, so it can't be set up before the first
    // one is decoded.
    if (!converterReady) {
      ASSERT_EQ(convert.InitFormat(frame, AV_SAMPLE_FMT_S16), 0);
      converterReady = true;
    }
    void* pcm = nullptr;
    int size = 0;
    ASSERT_EQ(convert.Convert(frame, &pcm, &size), 0);
    // G.711 stores one byte per sample and s16 two, so a packet of 1000 bytes must give 2000. The
    // other codecs have a fixed frame length.
    const int expected = c.s16BytesPerPacket ? c.s16BytesPerPacket : static_cast<int>(packet.size()) * 2;
    EXPECT_EQ(size, expected);
    ++frames;
  }
  // The MP3 decoder may keep the first packet back; no packet is lost.
  while (decoder->DrainFrame()) ++frames;
  // Pushed and drained frames together must equal the packets, so both a lost and a surplus frame
  // fail the test.
  EXPECT_EQ(frames, static_cast<int>(packets.size()));
  delete decoder;
}

// The sizes are samples per frame * channels * 2 bytes: 4096 for stereo AAC, 2048 for mono AAC and
// 4608 for MP3.
INSTANTIATE_TEST_SUITE_P(
    Codecs, AudioDecodeTest,
    ::testing::Values(
        AudioCase{"g711_alaw", "a.wav", "8000 -t 6 -c:a pcm_alaw", OpenG711(kG711ALaw), 0},
        AudioCase{"g711_mulaw", "u.wav", "8000 -t 6 -c:a pcm_mulaw", OpenG711(kG711MuLaw), 0},
        AudioCase{"aac_adts_stereo", "a.aac", "44100 -t 2 -ac 2 -c:a aac", OpenAac, 1024 * 2 * 2},
        AudioCase{"aac_m4a_header", "a.m4a", "44100 -t 2 -ac 2 -c:a aac", OpenAacWithHeader, 1024 * 2 * 2},
        AudioCase{"aac_m4a_context_mono", "b.m4a", "16000 -t 2 -ac 1 -c:a aac", OpenFromContext, 1024 * 2},
        AudioCase{"mp3_stereo", "a.mp3", "44100 -t 2 -ac 2 -c:a libmp3lame", OpenMp3, 1152 * 2 * 2},
        AudioCase{"mp3_parameters", "b.mp3", "44100 -t 2 -ac 2 -c:a libmp3lame", OpenFromParameters, 1152 * 2 * 2}),
    [](const ::testing::TestParamInfo<AudioCase>& info) { return std::string(info.param.name); });

TEST(AudioDecoderTest, UnknownLawAndUnopenableG711FailEveryLaterCall) {
  IAudioDecoder* unknownLaw = nullptr;
  CreateG711Decoder(&unknownLaw, 3, 8000, 1);
  testing::internal::CaptureStderr();
  // Creating the decoder doesn't report the bad law; Init does, with exactly this text on stderr.
  EXPECT_FALSE(unknownLaw->Init());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "codec not found\n");
  ExpectDeadDecoder(unknownLaw);
  delete unknownLaw;

  IAudioDecoder* noChannels = nullptr;
  // Here the law is valid but the channel count is zero, and ReInit must not revive the decoder
  // either.
  CreateG711Decoder(&noChannels, kG711ALaw, 8000, 0);
  EXPECT_FALSE(noChannels->Init());
  EXPECT_FALSE(noChannels->ReInit());
  ExpectDeadDecoder(noChannels);
  delete noChannels;
}

// Rate and channels alone aren't enough for InitWithHeader; a header without extradata and a null
// header are both refused.
TEST(AudioDecoderTest, HeaderWithoutExtradataLeavesTheDecoderClosed) {
  QZMediaTrackInfo header{};
  header.sampleRate = 44100;
  header.channels = 2;
  IAudioDecoder* decoder = nullptr;
  CreateAACDecoder(&decoder);
  EXPECT_FALSE(decoder->InitWithHeader(&header));
  EXPECT_FALSE(decoder->InitWithHeader(nullptr));
  ExpectDeadDecoder(decoder);
  // Creation is refused when the pointer already holds a decoder. It must stay unchanged, as the
  // delete below still has to free the AAC decoder.
  EXPECT_FALSE(CreateMP3Decoder(&decoder));  // the pointer is set
  delete decoder;
}

TEST(AudioDecoderTest, ContextDecoderIsClosedByReInit) {
  AVCodecParameters* parameters = avcodec_parameters_alloc();
  parameters->codec_type = AVMEDIA_TYPE_AUDIO;
  parameters->codec_id = AV_CODEC_ID_PCM_ALAW;
  parameters->sample_rate = 8000;
  av_channel_layout_default(&parameters->ch_layout, 1);
  IAudioDecoder* decoder = nullptr;
  ASSERT_TRUE(CreateAudioDecoderFromParameters(&decoder, parameters));
  // Freed before the decoder is used, so the decoder can't rely on the caller's parameters.
  avcodec_parameters_free(&parameters);
  ASSERT_TRUE(decoder->IsOpen());
  // Init on a decoder that is already open just succeeds, whereas ReInit closes it and reports
  // failure.
  EXPECT_TRUE(decoder->Init());
  EXPECT_FALSE(decoder->ReInit());
  ExpectDeadDecoder(decoder);
  delete decoder;
}

}  // namespace
