/*
 * Turns A-law bytes into AAC-LC frames by way of two FFmpeg codec contexts. Encode decodes its
 * input to float samples, gathers them per channel in pending and sends them to the encoder 1024
 * at a time. Collect puts an ADTS header before each finished packet and queues it in ready, from
 * which Hand gives out one frame a call. The first Drain sends the short remainder and flushes the
 * encoder; later ones only empty the queue, and Encode returns -1 from then on.
 */
#include "aac_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <deque>
#include <vector>

#include "mediakit/adts_header.h"

namespace netlet {
namespace {

constexpr int kAacFrameSamples = 1024;
// Bits per second for one channel; stereo is opened with 64000.
constexpr int kAacBitsPerChannel = 32000;

struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecFree>;

struct EncodedFrame {
  std::vector<uint8_t> bytes;  // ADTS header and payload
  int64_t firstSample = 0;
};

}  // namespace

struct G711AacEncoder::Impl {
  CodecContext decoder;
  CodecContext encoder;
  AVFrame* decoded = nullptr;
  AVFrame* input = nullptr;
  AVPacket* packet = nullptr;
  int channels = 1;
  std::vector<std::vector<float>> pending;  // decoded samples per channel, not yet encoded
  int64_t samplesSent = 0;
  std::deque<EncodedFrame> ready;
  bool flushed = false;

  // FFmpeg's free functions accept null, so an Impl whose Open stopped halfway can be destroyed
  // too. The codec contexts free themselves through CodecFree.
  ~Impl() {
    av_frame_free(&decoded);
    av_frame_free(&input);
    av_packet_free(&packet);
  }

  bool Open(int sampleRate) {
    const AVCodec* alaw = avcodec_find_decoder(AV_CODEC_ID_PCM_ALAW);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!alaw || !aac) return false;
    decoder.reset(avcodec_alloc_context3(alaw));
    encoder.reset(avcodec_alloc_context3(aac));
    decoded = av_frame_alloc();
    input = av_frame_alloc();
    packet = av_packet_alloc();
    if (!decoder || !encoder || !decoded || !input || !packet) return false;
    decoder->sample_rate = sampleRate;
    // Raw A-law carries no header, so the decoder has to be told rate and channels before it is
    // opened.
    av_channel_layout_default(&decoder->ch_layout, channels);
    if (avcodec_open2(decoder.get(), alaw, nullptr) < 0) return false;
    encoder->sample_rate = sampleRate;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->bit_rate = static_cast<int64_t>(kAacBitsPerChannel) * channels;
    encoder->profile = FF_PROFILE_AAC_LOW;
    // One tick is one sample, which lets SendFrame use plain sample counts as timestamps: at 8000
    // Hz, pts 8000 is one second.
    encoder->time_base = AVRational{1, sampleRate};
    av_channel_layout_default(&encoder->ch_layout, channels);
    if (avcodec_open2(encoder.get(), aac, nullptr) < 0) return false;
    pending.assign(static_cast<size_t>(channels), {});
    // Encode cuts its input into frames of 1024, so an encoder that wants another size counts as a
    // failed setup.
    return encoder->frame_size == kAacFrameSamples;
  }

  bool Decode(const uint8_t* in, size_t length) {
    // The packet only borrows the caller's bytes, and FFmpeg does not write to them. The fields
    // are cleared straight after sending because Collect uses the same packet for the encoder's
    // output.
    packet->data = const_cast<uint8_t*>(in);
    packet->size = static_cast<int>(length);
    const int sent = avcodec_send_packet(decoder.get(), packet);
    packet->data = nullptr;
    packet->size = 0;
    if (sent < 0) return false;
    while (avcodec_receive_frame(decoder.get(), decoded) == 0) {
      const auto* samples = reinterpret_cast<const int16_t*>(decoded->data[0]);
      for (int i = 0; i < decoded->nb_samples; ++i) {
        // The decoder gives interleaved 16-bit samples and the encoder wants one float array per
        // channel. In stereo, sample 3 of channel 1 is at index 7; a value of 16384 becomes 0.5.
        for (int c = 0; c < channels; ++c) pending[c].push_back(samples[i * channels + c] / 32768.0f);
      }
      av_frame_unref(decoded);
    }
    return true;
  }

  // Sends `count` pending samples (all of a frame, or the short last one).
  bool SendFrame(int count) {
    // FFmpeg takes a frame shorter than 1024 only as the last one, so Encode sends full frames and
    // just Drain may send fewer.
    input->nb_samples = count;
    input->format = AV_SAMPLE_FMT_FLTP;
    input->sample_rate = encoder->sample_rate;
    if (av_channel_layout_copy(&input->ch_layout, &encoder->ch_layout) < 0 || av_frame_get_buffer(input, 0) < 0) {
      return false;
    }
    for (int c = 0; c < channels; ++c) {
      std::memcpy(input->data[c], pending[c].data(), sizeof(float) * static_cast<size_t>(count));
      pending[c].erase(pending[c].begin(), pending[c].begin() + count);
    }
    // The timestamp is the position of the frame's first sample, so full frames carry 0, 1024,
    // 2048 and so on.
    input->pts = samplesSent;
    samplesSent += count;
    const int sent = avcodec_send_frame(encoder.get(), input);
    av_frame_unref(input);
    return sent >= 0 && Collect();
  }

  bool Collect() {
    int got = 0;
    while ((got = avcodec_receive_packet(encoder.get(), packet)) == 0) {
      EncodedFrame frame;
      frame.firstSample = packet->pts;
      constexpr size_t headerBytes = VEX_Common_Player::kAdtsHeaderBytes;
      frame.bytes.resize(headerBytes + static_cast<size_t>(packet->size));
      uint8_t header[headerBytes];
      VEX_Common_Player::AdtsConfig config;
      // Create has already turned away rates without an ADTS index, so this is not negative.
      config.sampleRateIndex = VEX_Common_Player::AdtsSampleRateIndex(encoder->sample_rate);
      config.channelConfig = channels;
      VEX_Common_Player::WriteAdtsHeader(config, static_cast<size_t>(packet->size), header);
      std::memcpy(frame.bytes.data(), header, headerBytes);
      std::memcpy(frame.bytes.data() + headerBytes, packet->data, static_cast<size_t>(packet->size));
      ready.push_back(std::move(frame));
      av_packet_unref(packet);
    }
    // EAGAIN means the encoder wants more input and EOF that it is fully flushed; both end the
    // loop normally, while another code is a failure.
    return got == AVERROR(EAGAIN) || got == AVERROR_EOF;
  }
};

std::unique_ptr<G711AacEncoder> G711AacEncoder::Create(const AacEncoderParams& params) {
  const int rate = params.sampleRate == 0 ? 8000 : static_cast<int>(params.sampleRate);
  if (params.audioCodec != 1 || params.channels < 1 || params.channels > 2 ||
      VEX_Common_Player::AdtsSampleRateIndex(rate) < 0) {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->channels = params.channels;
  if (!impl->Open(rate)) return nullptr;
  return std::unique_ptr<G711AacEncoder>(new G711AacEncoder(std::move(impl)));
}

G711AacEncoder::G711AacEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
G711AacEncoder::~G711AacEncoder() = default;

int G711AacEncoder::SampleRate() const { return impl_->encoder->sample_rate; }

int G711AacEncoder::Hand(uint8_t* out, size_t capacity, AacFrame* frame) {
  *frame = AacFrame{};
  if (impl_->ready.empty()) return 0;
  EncodedFrame next = std::move(impl_->ready.front());
  impl_->ready.pop_front();
  frame->firstSample = next.firstSample;
  // The frame has left the queue before its size is checked. One that is too big is therefore not
  // offered again: the call returns 1 with length 0.
  if (next.bytes.size() <= capacity) {
    std::memcpy(out, next.bytes.data(), next.bytes.size());
    frame->length = static_cast<uint32_t>(next.bytes.size());
  }
  return 1;
}

int G711AacEncoder::Encode(const uint8_t* in, size_t length, uint8_t* out, size_t capacity, AacFrame* frame) {
  if (impl_->flushed || !impl_->Decode(in, length)) return -1;
  // Channels grow and shrink together, so channel 0 speaks for all. In mono, 1500 bytes make one
  // frame and leave 476 samples for the next call.
  while (impl_->pending[0].size() >= static_cast<size_t>(kAacFrameSamples)) {
    if (!impl_->SendFrame(kAacFrameSamples)) return -1;
  }
  return Hand(out, capacity, frame);
}

int G711AacEncoder::Drain(uint8_t* out, size_t capacity, AacFrame* frame) {
  if (!impl_->flushed) {
    impl_->flushed = true;
    const int rest = static_cast<int>(impl_->pending[0].size());
    if (rest > 0) impl_->SendFrame(rest);
    // A null frame tells the encoder that the input has ended, so it releases what it still holds.
    // This follows the remainder, since no samples can be sent after it.
    if (avcodec_send_frame(impl_->encoder.get(), nullptr) >= 0) impl_->Collect();
  }
  return Hand(out, capacity, frame);
}

}  // namespace netlet
