/*
 * Changes the rate and pitch of interleaved 16-bit PCM with SoundTouch. Process turns the bytes
 * into floats, feeds the processor and has Receive drain whatever is ready into output_. The
 * processor keeps samples between calls, so output lengths need not match the input block by
 * block.
 */
#include "playercore/CSoundTouchWrapper.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(std::is_same_v<soundtouch::SAMPLETYPE, float>, "the wrapper hands the processor float samples");

namespace {

constexpr int kReceiveFrames = 1024;
constexpr int kMaxChannels = SOUNDTOUCH_MAX_CHANNELS;

bool Usable(float factor) { return std::isfinite(factor) && factor > 0.0f; }

// Low byte first: FE FF becomes -2. Values keep their 16-bit scale, which ToSample expects back.
int16_t ReadSample(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

// Truncated toward zero, clamped rather than wrapped.
int16_t ToSample(float value) { return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f)); }

}  // namespace

CSoundTouchWrapper::CSoundTouchWrapper() : processor_(std::make_unique<soundtouch::SoundTouch>()) {}

CSoundTouchWrapper::~CSoundTouchWrapper() { processor_->clear(); }

void CSoundTouchWrapper::Clear() { processor_->clear(); }

// What this releases stays in the processor until the next Process call collects it.
void CSoundTouchWrapper::Flush() { processor_->flush(); }

void CSoundTouchWrapper::Receive(int channels) {
  received_.resize(static_cast<size_t>(kReceiveFrames) * channels);
  output_.clear();
  for (;;) {
    const unsigned frames = processor_->receiveSamples(received_.data(), kReceiveFrames);
    if (frames < 1) break;
    const size_t values = static_cast<size_t>(frames) * channels;
    std::transform(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(values),
                   std::back_inserter(output_), ToSample);
  }
}

int32_t CSoundTouchWrapper::Process(uint8_t** data, int32_t bytes, float rate, float pitch, int32_t /*bitsPerSample*/,
                                    int32_t channels, int32_t sampleRate) {
  // Refused input returns 0 and leaves *data alone.
  if (!data || bytes < 0 || (bytes > 0 && !*data) || channels < 1 || channels > kMaxChannels || sampleRate <= 0 ||
      !Usable(rate) || !Usable(pitch))
    return 0;
  // Whole frames only: 4103 stereo bytes give 1025 frames, and the last 3 bytes are ignored.
  const size_t frames = static_cast<size_t>(bytes) / 2 / static_cast<size_t>(channels);
  input_.resize(frames * channels);
  for (size_t i = 0; i < input_.size(); ++i) input_[i] = ReadSample(*data + 2 * i);

  processor_->setPitch(pitch);
  processor_->setRate(rate);
  // SoundTouch throws from putSamples when the sample rate or channel count is unset.
  processor_->setSampleRate(static_cast<unsigned>(sampleRate));
  processor_->setChannels(static_cast<unsigned>(channels));
  processor_->putSamples(input_.data(), static_cast<unsigned>(frames));
  Receive(channels);

  *data = reinterpret_cast<uint8_t*>(output_.data());
  // The bytes belong to output_ and last only until the next Process call.
  return static_cast<int32_t>(output_.size() * sizeof(int16_t));
}
