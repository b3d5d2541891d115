/*
 * Re-encodes decoded audio to AAC and handles the ADTS framing around it. A payload passes through
 * the caller's decoder, a converter to 16-bit samples and the encoder, whose output SplitAdts cuts
 * into single frames. Open has to succeed before Transcode or Drain gives anything, and Drain
 * comes before Close, which finishes and destroys the encoder.
 */
#include "AacTrack.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "encoder/IAudioEncoder.h"
#include "playercore/CCQZAudioConvert.h"
#include "playercore/IAudioDecoder.h"

namespace {
constexpr size_t kAdtsHeaderBytes = 7;
constexpr uint32_t kSamplesPerFrame = 1024;
constexpr int kSilenceAttempts = 10;

size_t AdtsFrameLength(const uint8_t* header) {
  // The length has 13 bits spread over three bytes and includes the header. Bytes 0x80, 0x2E, 0x7F
  // give 0 + 46 * 8 + 3 = 371.
  return (size_t(header[3] & 0x03) << 11) | (size_t(header[4]) << 3) | (header[5] >> 5);
}
}  // namespace

// Rounds down: 1024000 / 44100 gives 23 ms, 8000 Hz gives 128. A rate of zero or less gives 0
// instead of dividing.
uint32_t AacFrameMs(int32_t sampleRate) { return sampleRate > 0 ? kSamplesPerFrame * 1000 / sampleRate : 0; }

AacFrames SplitAdts(const uint8_t* data, size_t size) {
  AacFrames frames;
  size_t at = 0;
  while (data && size - at >= kAdtsHeaderBytes && data[at] == 0xFF && (data[at + 1] & 0xF0) == 0xF0) {
    const size_t length = AdtsFrameLength(data + at);
    // A length below the header size could keep the loop in place, and one past the end means a
    // cut-off frame; the frames already split are kept.
    if (length < kAdtsHeaderBytes || length > size - at) break;
    frames.emplace_back(data + at, data + at + length);
    at += length;
  }
  return frames;
}

bool SameAdtsConfiguration(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize) {
  if (SplitAdts(a, aSize).empty() || SplitAdts(b, bSize).empty()) return false;
  // Byte 2: profile, rate index, private bit, channels' high bit; byte 3
  // starts with the channels' low bits.
  return (a[2] & 0xFD) == (b[2] & 0xFD) && (a[3] & 0xC0) == (b[3] & 0xC0);
}

AacTranscoder::AacTranscoder() = default;

AacTranscoder::~AacTranscoder() { Close(); }

bool AacTranscoder::Open(int32_t sampleRate, int32_t channels) {
  // An open encoder keeps its configuration, even when other values are passed.
  if (encoder_) return true;
  if (!CreateAACEncoder(&encoder_, sampleRate, 0, channels, 0)) return false;
  sampleRate_ = sampleRate;
  channels_ = channels;
  // Sizes the buffer for the largest input of one Process call: its frame count at two bytes a
  // sample, rounded down, plus three.
  const uint32_t framesPerCall = IAudioEncoder::kMaxProcessInputBytes / (encoder_->InputSamples() * 2) + 3;
  output_.resize(size_t(encoder_->MaxOutputBytes()) * framesPerCall);
  return true;
}

void AacTranscoder::Close() {
  if (encoder_) encoder_->Finish();
  DestroyEncoder(&encoder_);
  converter_.reset();
}

AacFrames AacTranscoder::Transcode(IAudioDecoder& decoder, const uint8_t* payload, size_t size) {
  AVFrame* frame = nullptr;
  if (!encoder_ || !decoder.PushEncodedFrame(payload, static_cast<int32_t>(size)) ||
      !decoder.GetDecodedFrame(&frame) || !frame)
    return {};
  // The converter is set up from the first decoded frame and reused until Close.
  if (!converter_) {
    converter_ = std::make_unique<CCQZAudioConvert>();
    converter_->InitConvert(frame, AV_SAMPLE_FMT_S16, channels_, sampleRate_);
  }
  void* pcm = nullptr;
  int bytes = 0;
  if (converter_->Convert(frame, &pcm, &bytes) != 0 || !pcm || bytes <= 0) return {};
  return Encode(pcm, static_cast<uint32_t>(bytes));
}

AacFrames AacTranscoder::Drain() { return encoder_ ? Encode(nullptr, 0) : AacFrames{}; }

AacFrames AacTranscoder::Encode(const void* pcm, uint32_t bytes) {
  int32_t frames = 0;
  int32_t produced = 0;
  // No output is normal while the encoder is still gathering a full frame.
  if (!encoder_->Process(pcm, bytes, output_.data(), &frames, &produced) || produced <= 0) return {};
  return SplitAdts(output_.data(), static_cast<size_t>(produced));
}

std::vector<uint8_t> AacTranscoder::SilentFrame() const {
  IAudioEncoder* encoder = nullptr;
  // A separate encoder keeps the zeros out of the running stream.
  if (!CreateAACEncoder(&encoder, sampleRate_, 0, channels_, 0)) return {};
  const std::vector<uint8_t> zeros(size_t(encoder->InputSamples()) * 2, 0);
  std::vector<uint8_t> output(size_t(encoder->MaxOutputBytes()) * 3);
  std::vector<uint8_t> silence;
  // An encoder may take several inputs before its first frame comes out, so zeros are fed up to
  // ten times.
  for (int attempt = 0; attempt < kSilenceAttempts && silence.empty(); ++attempt) {
    int32_t frames = 0;
    int32_t produced = 0;
    if (!encoder->Process(zeros.data(), static_cast<uint32_t>(zeros.size()), output.data(), &frames, &produced))
      break;
    AacFrames made = SplitAdts(output.data(), static_cast<size_t>(produced));
    if (!made.empty()) silence = std::move(made.front());
  }
  DestroyEncoder(&encoder);
  return silence;
}
