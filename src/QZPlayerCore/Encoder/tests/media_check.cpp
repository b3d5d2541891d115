/*
 * Makes test input from simple formulas and decodes encoder output with FFmpeg, so that tests can
 * compare the two. Both decoding functions send a packet, take the frames that are ready, and at
 * the end send a null packet to get the frames the decoder still holds. If the decoder does not
 * open, the result is empty; a packet it refuses is skipped, so damage shows up as missing frames.
 */
#include "media_check.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

std::vector<uint8_t> ToneBytes(uint32_t sampleRate, uint32_t channels, uint32_t samplesPerChannel, double hz) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t{samplesPerChannel} * channels * 2);
  for (uint32_t i = 0; i < samplesPerChannel; ++i) {
    // At 8000 Hz and 440 Hz, sample 1 is 12000 * sin(0.3456), rounded to 4065 or 0x0FE1, and is
    // stored as 0xE1 0x0F.
    const auto value = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * i / sampleRate)));
    // Each channel gets the same value, interleaved.
    for (uint32_t c = 0; c < channels; ++c) {
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
  }
  return bytes;
}

namespace {

void TakeAudioFrames(AVCodecContext* decoder, AVFrame* frame, std::vector<float>* samples, int* frames) {
  while (avcodec_receive_frame(decoder, frame) == 0) {
    ++*frames;
    // The decoder's output is planar float, so this is the first channel alone and the result
    // counts samples per channel.
    const auto* first = reinterpret_cast<const float*>(frame->extended_data[0]);
    samples->insert(samples->end(), first, first + frame->nb_samples);
  }
}

}  // namespace

// The rate and the channel count are written only if the decoder opens, so callers set them
// beforehand.
std::vector<float> DecodeAdts(const std::vector<uint8_t>& adts, int* frames, int* sampleRate, int* channels) {
  std::vector<float> samples;
  *frames = 0;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_AAC);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avcodec_open2(decoder, codec, nullptr) == 0) {
    const uint8_t* at = adts.data();
    int left = static_cast<int>(adts.size());
    // A final empty parse flushes the parser's last frame.
    for (bool flushing = false; !flushing;) {
      flushing = left == 0;
      // The parser can consume bytes without completing a frame; the packet size is then 0 and
      // nothing is sent. The packet only borrows the parser's data, so it is not unreferenced in
      // the loop.
      const int used = av_parser_parse2(parser, decoder, &packet->data, &packet->size, at, left, AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, 0);
      at += used;
      left -= used;
      if (packet->size > 0 && avcodec_send_packet(decoder, packet) == 0) {
        TakeAudioFrames(decoder, frame, &samples, frames);
      }
      if (left > 0) flushing = false;
    }
    avcodec_send_packet(decoder, nullptr);
    TakeAudioFrames(decoder, frame, &samples, frames);
    *sampleRate = decoder->sample_rate;
    *channels = decoder->ch_layout.nb_channels;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  av_parser_close(parser);
  avcodec_free_context(&decoder);
  return samples;
}

YuvPicture GradientPicture(int width, int height, int index) {
  YuvPicture picture{width, height, {}, {width, width / 2, width / 2}};
  picture.planes[0].resize(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    // The sum wraps at 256: x 159, y 119 and index 19 give 335, stored as 79. The index moves the
    // gradient, so neighbouring pictures differ.
    for (int x = 0; x < width; ++x) picture.planes[0][size_t(y) * width + x] = static_cast<uint8_t>(x + y + 3 * index);
  }
  picture.planes[1].assign(size_t(width / 2) * (height / 2), 128);
  // Ranges from 100 to 149 and repeats after 50 pictures.
  picture.planes[2].assign(size_t(width / 2) * (height / 2), static_cast<uint8_t>(100 + index % 50));
  return picture;
}

namespace {

void TakePictures(AVCodecContext* decoder, AVFrame* frame, std::vector<DecodedPicture>* pictures) {
  while (avcodec_receive_frame(decoder, frame) == 0) {
    pictures->push_back({frame->width, frame->height, frame->key_frame != 0});
  }
}

}  // namespace

std::vector<DecodedPicture> DecodeH264(const std::vector<std::string>& packets) {
  std::vector<DecodedPicture> pictures;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avcodec_open2(decoder, codec, nullptr) == 0) {
    for (const std::string& bytes : packets) {
      // Allocates the padding that FFmpeg's decoders need behind the data, which a std::string
      // does not promise.
      av_new_packet(packet, static_cast<int>(bytes.size()));
      std::memcpy(packet->data, bytes.data(), bytes.size());
      // Each string holds one packet as the encoder gave it, so no parser is needed here, unlike
      // for the ADTS stream.
      if (avcodec_send_packet(decoder, packet) == 0) TakePictures(decoder, frame, &pictures);
      av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    TakePictures(decoder, frame, &pictures);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  return pictures;
}
