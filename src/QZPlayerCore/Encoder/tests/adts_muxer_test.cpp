// Our ADTS stream against what FFmpeg's own ADTS muxer writes for the same
// raw frames.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "encoder/IAudioEncoder.h"
#include "media_check.h"

namespace {

// The header length without the optional checksum.
constexpr size_t kAdtsHeader = 7;

// The AudioSpecificConfig FFmpeg's AAC encoder writes for these parameters.
std::vector<uint8_t> EncoderConfig(int rate, int channels) {
  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->sample_rate = rate;
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&context->ch_layout, channels);
  std::vector<uint8_t> config;
  // Opening the encoder is what fills extradata; if it fails, the result stays empty.
  if (avcodec_open2(context, codec, nullptr) == 0) config.assign(context->extradata, context->extradata + context->extradata_size);
  avcodec_free_context(&context);
  return config;
}

// The raw frames of an ADTS stream, split by the frame length of each header.
std::vector<std::vector<uint8_t>> RawFrames(const std::vector<uint8_t>& adts) {
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at + kAdtsHeader <= adts.size();) {
    // The 13-bit length is spread over three bytes and includes the header. With the low bits of
    // the first at 0, then 0x20 and 0xFF, it is 256 + 7 = 263, which leaves 256 raw bytes.
    const size_t length = (adts[at + 3] & 3u) << 11 | adts[at + 4] << 3 | adts[at + 5] >> 5;
    // A length below the header size could keep the loop from advancing, and one past the end
    // means a cut frame. Either stops the split, and the caller's frame count then shows it.
    if (length < kAdtsHeader || at + length > adts.size()) break;
    frames.emplace_back(adts.begin() + at + kAdtsHeader, adts.begin() + at + length);
    at += length;
  }
  return frames;
}

std::vector<uint8_t> MuxAdts(const std::vector<std::vector<uint8_t>>& frames, int rate, int channels) {
  AVFormatContext* format = nullptr;
  avformat_alloc_output_context2(&format, nullptr, "adts", nullptr);
  AVStream* stream = avformat_new_stream(format, nullptr);
  stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
  stream->codecpar->codec_id = AV_CODEC_ID_AAC;
  stream->codecpar->sample_rate = rate;
  av_channel_layout_default(&stream->codecpar->ch_layout, channels);
  // The muxer derives its header fields from this configuration, so it has to be in place before
  // avformat_write_header.
  const std::vector<uint8_t> config = EncoderConfig(rate, channels);
  // avformat_free_context releases this memory, so it must come from FFmpeg's allocator, with the
  // zeroed padding FFmpeg expects behind extradata.
  stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  std::copy(config.begin(), config.end(), stream->codecpar->extradata);
  stream->codecpar->extradata_size = static_cast<int>(config.size());
  std::vector<uint8_t> muxed;
  if (avio_open_dyn_buf(&format->pb) == 0 && avformat_write_header(format, nullptr) >= 0) {
    AVPacket* packet = av_packet_alloc();
    int64_t pts = 0;
    for (const std::vector<uint8_t>& frame : frames) {
      av_new_packet(packet, static_cast<int>(frame.size()));
      std::copy(frame.begin(), frame.end(), packet->data);
      packet->pts = packet->dts = pts;
      pts += 1024;
      // av_write_frame leaves the packet with the caller, hence the unref before the packet is
      // used again.
      av_write_frame(format, packet);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    av_write_trailer(format);
    uint8_t* bytes = nullptr;
    // Closing frees the I/O context and hands over its buffer, which the caller releases with
    // av_free; pb is then nulled so that it does not dangle.
    const int size = avio_close_dyn_buf(format->pb, &bytes);
    muxed.assign(bytes, bytes + size);
    av_free(bytes);
    format->pb = nullptr;
  }
  avformat_free_context(format);
  return muxed;
}

TEST(AdtsMuxerTest, OurHeadersAreTheMuxersAndTheDecoderReadsThem) {
  const struct {
    int rate;
    int channels;
  } rows[] = {{8000, 1}, {16000, 1}, {22050, 2}, {44100, 2}, {48000, 2}, {48000, 6}};
  for (const auto& row : rows) {
    IAudioEncoder* encoder = nullptr;
    ASSERT_TRUE(CreateAACEncoder(&encoder, row.rate, 0, row.channels, 16)) << row.rate;
    // InputSamples counts all channels together, so a stereo frame is 2048 samples or 4096 bytes.
    const uint32_t frameBytes = encoder->InputSamples() * 2;
    // Six whole frames per row: with 6 channels, 6 * 6144 / 6 = 6144 samples per channel, or 6
    // times 1024.
    const std::vector<uint8_t> tone = ToneBytes(row.rate, row.channels, 6 * encoder->InputSamples() / row.channels, 1000);
    std::vector<uint8_t> out(8 * encoder->MaxOutputBytes());
    std::vector<uint8_t> adts;
    int32_t frames = 0;
    int32_t bytes = 0;
    for (size_t at = 0; at < tone.size(); at += frameBytes) {
      ASSERT_TRUE(encoder->Process(tone.data() + at, frameBytes, out.data(), &frames, &bytes));
      adts.insert(adts.end(), out.begin(), out.begin() + bytes);
    }
    ASSERT_TRUE(encoder->Process(nullptr, 0, out.data(), &frames, &bytes));
    adts.insert(adts.end(), out.begin(), out.begin() + bytes);
    DestroyEncoder(&encoder);

    const std::vector<std::vector<uint8_t>> raw = RawFrames(adts);
    // Six frames of tone and the priming frame.
    EXPECT_EQ(raw.size(), 7u) << row.rate << " Hz";
    // Both streams carry the same raw frames, so a difference can only lie in the headers.
    EXPECT_EQ(MuxAdts(raw, row.rate, row.channels), adts) << row.rate << " Hz, " << row.channels << " channels";

    int decodedFrames = 0;
    int rate = 0;
    int channels = 0;
    DecodeAdts(adts, &decodedFrames, &rate, &channels);
    EXPECT_EQ(decodedFrames, 7);
    EXPECT_EQ(rate, row.rate);
    EXPECT_EQ(channels, row.channels);
  }
}

}  // namespace
