// PCM WAV files played through the process's audio output: the samples are
// fed period by period into its looping buffer, and the call returns once
// the device has played them all. Files that are not PCM WAV (or are cut
// short) are refused, never played as noise.
#include "alarm_sound_output.h"

#include <vexor/audio/audio_output.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr uint32_t kWavPeriods = 4;
constexpr uint32_t kWavPeriodsPerSecond = 10;
constexpr uint32_t kWavWaitMs = 1000;
constexpr uint16_t kWavPcmFormat = 1;
constexpr size_t kWavMaxBytes = 64u * 1024u * 1024u;

struct WavSound {
  vexaudio::AudioFormat format;
  std::vector<uint8_t> samples;
};

uint32_t WavWord(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t WavHalf(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool ReadWavSound(const std::string& path, WavSound* out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(4096);
  std::istreambuf_iterator<char> it(file), end;
  for (; it != end && bytes.size() <= kWavMaxBytes; ++it) bytes.push_back(static_cast<uint8_t>(*it));
  if (bytes.size() < 12 || bytes.size() > kWavMaxBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = WavWord(bytes, at + 4);
    const size_t body = at + 8;
    if (size > bytes.size() - body) return false;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (WavHalf(bytes, body) != kWavPcmFormat) return false;
      out->format.channels = WavHalf(bytes, body + 2);
      out->format.sampleRate = WavWord(bytes, body + 4);
      out->format.bitsPerSample = WavHalf(bytes, body + 14);
      haveFormat = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFormat) {
      out->samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                          bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
      const uint32_t bits = out->format.bitsPerSample;
      return out->format.channels > 0 && out->format.sampleRate > 0 && (bits == 8 || bits == 16);
    }
    at = body + size + (size & 1u);
  }
  return false;
}

class WavSoundOutput final : public IAlarmSoundOutput {
 public:
  bool PlayFile(const std::string& path) override {
    WavSound sound;
    if (!ReadWavSound(path, &sound)) return false;
    const uint32_t block = sound.format.BlockBytes();
    const uint32_t periodBytes = std::max(block, sound.format.BytesPerSecond() / kWavPeriodsPerSecond / block * block);
    std::unique_ptr<vexaudio::AudioOutput> output = vexaudio::CreateAudioOutput();
    if (!output || !output->Open(sound.format, periodBytes, kWavPeriods)) return false;
    size_t fed = 0;
    for (uint32_t period = 0; period < kWavPeriods; ++period) fed += Feed(*output, sound.samples, fed, period, periodBytes);
    if (!output->Play()) return false;
    output->WaitForPeriod(kWavWaitMs);  // the start, at offset 0
    // Each notification marks the period before it as played: it takes the
    // next piece, or silence once the samples are all fed.
    for (uint32_t reached = 1; output->PlayedBytes() < sound.samples.size(); ++reached) {
      if (!output->WaitForPeriod(kWavWaitMs)) break;
      fed += Feed(*output, sound.samples, fed, (reached - 1) % kWavPeriods, periodBytes);
    }
    const bool played = output->PlayedBytes() >= sound.samples.size();
    output->Stop();
    output->Close();
    return played;
  }

 private:
  static size_t Feed(vexaudio::AudioOutput& output, const std::vector<uint8_t>& samples, size_t from, uint32_t period,
                     uint32_t periodBytes) {
    const size_t length = from < samples.size() ? std::min<size_t>(periodBytes, samples.size() - from) : 0;
    output.WriteAt(period * periodBytes, nullptr, periodBytes);
    if (length > 0) output.WriteAt(period * periodBytes, samples.data() + from, static_cast<uint32_t>(length));
    return length;
  }
};

}  // namespace

std::unique_ptr<IAlarmSoundOutput> CreatePlatformSoundOutput() { return std::make_unique<WavSoundOutput>(); }
