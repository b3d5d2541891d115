/*
 * Turns interleaved 16-bit PCM into AAC frames with ADTS headers through libavcodec. Open
 * configures the encoder and sizes the PCM buffer; Process then appends input to that buffer,
 * sends each whole frame through EncodeFrame and keeps the remainder for the next call. A null
 * input goes to Drain, which sends the partial frame and ends the stream. Both paths finish in
 * CollectPackets, which writes the completed packets one behind the other into the caller's
 * memory. After the end, only Close followed by Open makes the encoder usable again.
 */
#include "CAACEncoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include "mediakit/adts_header.h"
#include "mediakit/vex_log.h"

namespace {

constexpr uint32_t kBytesPerSample = 2;
// The bit rate stays under AAC's 6144 bits a channel per frame; single
// frames (the last ones of a stream above all) still go beyond it.
constexpr uint32_t kNominalRawBytesPerChannel = 768;
constexpr int64_t kBitRatePerChannel = 64000;
// ADTS's channel configurations 1 to 6 name as many channels.
constexpr int32_t kAacLargestAdtsChannels = 6;

// The AAC-LC header of a raw frame of `payload` bytes at `out`, for the rate
// and channels Open took; false, with nothing written, when the frame does
// not fit its length field.
bool WriteAacLowAdtsHeader(uint32_t sampleRate, uint32_t channels, uint32_t payload, uint8_t* out) {
  VEX_Common_Player::AdtsConfig config;
  config.sampleRateIndex = VEX_Common_Player::AdtsSampleRateIndex(static_cast<int>(sampleRate));
  config.channelConfig = static_cast<int>(channels);
  // Building the header locally keeps a refused frame from leaving a partial header in the
  // caller's buffer.
  uint8_t header[VEX_Common_Player::kAdtsHeaderBytes];
  if (!VEX_Common_Player::WriteAdtsHeader(config, payload, header)) return false;
  std::memcpy(out, header, sizeof header);
  return true;
}

}  // namespace

// The result of Open is not reported here, so the creator has to ask IsOpen.
CAACEncoder::CAACEncoder(int32_t sampleRate, int32_t channels) {
  InitBuffer();
  Open(sampleRate, 0, channels, 0);
}

CAACEncoder::~CAACEncoder() { Close(); }

// The PCM buffer is sized by Open, for the frame size it finds.
bool CAACEncoder::InitBuffer() { return Close(); }

// Can be called in any state, even half way through Open, since the FFmpeg free functions accept
// null pointers and reset them. A null context_ is what marks the encoder as closed.
bool CAACEncoder::Close() {
  avcodec_free_context(&context_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  inputSamples_ = 0;
  maxOutputBytes_ = 0;
  primingSamples_ = 0;
  pendingBytes_ = 0;
  ended_ = false;
  pcmBuffer_.clear();
  pcmBuffer_.shrink_to_fit();
  return true;
}

bool CAACEncoder::Open(int32_t sampleRate, int32_t, int32_t channels, int32_t) {
  // A second Open leaves the running encoder and its pending PCM untouched.
  if (IsOpen()) return false;
  if (VEX_Common_Player::AdtsSampleRateIndex(sampleRate) < 0 || channels < 1 || channels > kAacLargestAdtsChannels) {
    VEX_WARNING("no AAC for %d Hz, %d channels", sampleRate, channels);
    return false;
  }
  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  if (!codec) {
    VEX_WARNING("the AAC encoder is missing");
    return false;
  }
  context_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  // From here on failures go through Fail, which releases whatever was already allocated.
  if (!context_ || !frame_ || !packet_) return Fail("allocation", AVERROR(ENOMEM));
  context_->sample_rate = sampleRate;
  context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&context_->ch_layout, channels);
  context_->profile = FF_PROFILE_AAC_LOW;
  context_->time_base = AVRational{1, sampleRate};
  // Takes three quarters of the ceiling, or 64000 a channel if that is lower. For 8000 Hz mono the
  // ceiling is 768 * 8 * 8000 / 1024 = 48000, so the rate is 36000; for 44100 Hz stereo 128000
  // wins. The product needs 64 bits: at 96000 Hz with six channels it passes 3.5 billion.
  const int64_t ceiling = int64_t{kNominalRawBytesPerChannel} * 8 * channels * sampleRate / 1024;
  context_->bit_rate = std::min(kBitRatePerChannel * channels, ceiling * 3 / 4);
  const int opened = avcodec_open2(context_, codec, nullptr);
  if (opened < 0) return Fail("open", opened);

  sampleRate_ = static_cast<uint32_t>(sampleRate);
  channels_ = static_cast<uint32_t>(channels);
  // The frame size and the padding below are known only once the codec is open. AAC-LC frames have
  // 1024 samples a channel, so stereo needs 2048.
  inputSamples_ = static_cast<uint32_t>(context_->frame_size) * channels_;
  maxOutputBytes_ = VEX_Common_Player::kAdtsMaxFrameBytes;
  primingSamples_ = static_cast<uint32_t>(context_->initial_padding);
  // Less than a frame waits between calls, so a frame less one byte plus
  // the longest input is all the buffer ever holds.
  pcmBuffer_.assign(inputSamples_ * kBytesPerSample - 1 + kMaxProcessInputBytes, 0);
  pendingBytes_ = 0;
  nextPts_ = 0;
  ended_ = false;
  return true;
}

// Logs the FFmpeg error, closes everything and returns false, so that Open can return its result
// directly.
bool CAACEncoder::Fail(const char* what, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof(text));
  VEX_WARNING("AAC encoder %s failed: %s", what, text);
  Close();
  return false;
}

bool CAACEncoder::Process(const void* pcm, uint32_t length, uint8_t* out, int32_t* frames, int32_t* bytes) {
  // Refusals up to the length check leave *frames and *bytes unwritten; the caller must look at
  // the result first.
  if (!IsOpen() || ended_ || !out || !frames || !bytes) return false;
  Output output{out, 0, 0};
  if (!pcm) {
    if (length != 0) return false;
    const bool drained = Drain(&output);
    *frames = output.frames;
    *bytes = output.bytes;
    return drained;
  }
  // Must come before the copy, because pcmBuffer_ has room for this much input and no more.
  if (length > kMaxProcessInputBytes) {
    VEX_WARNING("PCM chunk of %u bytes refused: at most %u at once", length, kMaxProcessInputBytes);
    return false;
  }
  const uint32_t frameBytes = inputSamples_ * kBytesPerSample;
  VEX_INFO("m_ulInputSamples =%u nPcmBUfferSize=%u", inputSamples_, frameBytes);
  std::memcpy(pcmBuffer_.data() + pendingBytes_, pcm, length);
  pendingBytes_ += length;
  // With stereo frames of 4096 bytes, 1000 pending and 8000 new bytes make 9000: two whole frames
  // are encoded and 808 bytes wait.
  const uint32_t whole = pendingBytes_ / frameBytes;
  bool encoded = true;
  for (uint32_t i = 0; i < whole && encoded; ++i) {
    encoded = EncodeFrame(pcmBuffer_.data() + i * frameBytes, inputSamples_ / channels_, &output);
  }
  const uint32_t rest = pendingBytes_ % frameBytes;
  // With no whole frame, source and destination are the same address, which memmove allows and
  // memcpy does not.
  std::memmove(pcmBuffer_.data(), pcmBuffer_.data() + whole * frameBytes, rest);
  pendingBytes_ = rest;
  *frames = output.frames;
  *bytes = output.bytes;
  return encoded;
}

bool CAACEncoder::EncodeFrame(const uint8_t* pcm, uint32_t samplesPerChannel, Output* output) {
  // The encoder may still hold a reference to the previous samples, so each frame gets a new
  // buffer. Unref also resets the fields, and av_frame_get_buffer needs format, sample count and
  // layout set again beforehand.
  av_frame_unref(frame_);
  frame_->format = AV_SAMPLE_FMT_FLTP;
  frame_->sample_rate = static_cast<int>(sampleRate_);
  frame_->nb_samples = static_cast<int>(samplesPerChannel);
  if (av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout) < 0 || av_frame_get_buffer(frame_, 0) < 0) {
    VEX_WARNING("AAC encoder: no frame buffer");
    return false;
  }
  for (uint32_t s = 0; s < samplesPerChannel; ++s) {
    for (uint32_t c = 0; c < channels_; ++c) {
      int16_t sample;
      // Copying the two bytes avoids reading a 16-bit value from a possibly unaligned address.
      std::memcpy(&sample, pcm + (s * channels_ + c) * kBytesPerSample, kBytesPerSample);
      // Each channel has its own plane of floats; -32768 becomes -1.0 and 32767 just under 1.0.
      reinterpret_cast<float*>(frame_->extended_data[c])[s] = sample / 32768.0f;
    }
  }
  // The time base is one sample, so with 1024-sample frames the timestamps run 0, 1024, 2048.
  frame_->pts = nextPts_;
  nextPts_ += samplesPerChannel;
  const int sent = avcodec_send_frame(context_, frame_);
  if (sent < 0) {
    VEX_WARNING("AAC encoder refused a frame: %d", sent);
    return false;
  }
  return CollectPackets(output);
}

bool CAACEncoder::Drain(Output* output) {
  // Set before anything can fail, so Process takes no more input even after an unsuccessful drain.
  ended_ = true;
  if (pendingBytes_ > 0) {
    // Bytes that do not fill one sample for every channel are dropped: 5 bytes of stereo give one
    // sample per channel. The resulting short frame has to be the last one sent.
    const uint32_t samples = pendingBytes_ / kBytesPerSample / channels_;
    pendingBytes_ = 0;
    if (samples > 0 && !EncodeFrame(pcmBuffer_.data(), samples, output)) return false;
  }
  // A null frame puts the encoder into draining mode, in which it releases the frames it held
  // back.
  const int ended = avcodec_send_frame(context_, nullptr);
  if (ended < 0) {
    VEX_WARNING("AAC encoder refused the end of the stream: %d", ended);
    return false;
  }
  return CollectPackets(output);
}

// Every packet the encoder has ready, each behind its ADTS header.
bool CAACEncoder::CollectPackets(Output* output) {
  for (;;) {
    const int received = avcodec_receive_packet(context_, packet_);
    // Neither code is an error: the first asks for more input, the second says that draining is
    // complete.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) {
      VEX_WARNING("AAC encoder failed: %d", received);
      return false;
    }
    const uint32_t payload = static_cast<uint32_t>(packet_->size);
    // output->bytes is the running total of this Process call, so each frame lands directly behind
    // the previous one.
    uint8_t* at = output->out + output->bytes;
    const bool fits = WriteAacLowAdtsHeader(sampleRate_, channels_, payload, at);
    if (fits) {
      std::memcpy(at + VEX_Common_Player::kAdtsHeaderBytes, packet_->data, payload);
      output->bytes += static_cast<int32_t>(payload + VEX_Common_Player::kAdtsHeaderBytes);
      ++output->frames;
    }
    // Released before the size check returns, so that a refused packet does not keep its data.
    av_packet_unref(packet_);
    if (!fits) {
      VEX_WARNING("AAC frame of %u bytes exceeds the frame limit", payload);
      return false;
    }
  }
}
