// PCM WAV files played through the process's audio output: the samples are
// fed period by period into its looping buffer, and the call returns once
// the device has played them all. Files that are not PCM WAV (or are cut
// short) are refused, never played as noise. The system's start-up sound, a
// short rising chime made here, plays on a thread of the output's own.
#include "alarm_sound_output.h"

#include <vexor/audio/audio_output.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kWavPeriods = 4;
constexpr uint32_t kWavPeriodsPerSecond = 10;
constexpr uint32_t kWavWaitMs = 1000;
constexpr uint16_t kWavPcmFormat = 1;
constexpr size_t kWavMaxBytes = 64u * 1024u * 1024u;
constexpr uint32_t kChimeRate = 22050;
constexpr double kChimeToneSeconds = 0.18;
constexpr double kChimeTonesHz[] = {660.0, 880.0, 1320.0};
constexpr double kChimeAmplitude = 9000.0;
constexpr double kChimePi = 3.14159265358979323846;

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

// Three rising tones of 16-bit mono samples, each faded in and out.
WavSound SystemStartChime() {
  WavSound sound;
  sound.format.sampleRate = kChimeRate;
  sound.format.channels = 1;
  sound.format.bitsPerSample = 16;
  const auto toneSamples = static_cast<uint32_t>(kChimeRate * kChimeToneSeconds);
  for (double hz : kChimeTonesHz) {
    for (uint32_t i = 0; i < toneSamples; ++i) {
      const double envelope = std::sin(kChimePi * i / toneSamples);
      const auto value = static_cast<int16_t>(kChimeAmplitude * envelope * std::sin(2.0 * kChimePi * hz * i / kChimeRate));
      const auto bits = static_cast<uint16_t>(value);
      sound.samples.push_back(static_cast<uint8_t>(bits & 0xff));
      sound.samples.push_back(static_cast<uint8_t>(bits >> 8));
    }
  }
  return sound;
}

uint32_t WavPeriodBytes(const vexaudio::AudioFormat& format) {
  const uint32_t block = format.BlockBytes();
  return std::max(block, format.BytesPerSecond() / kWavPeriodsPerSecond / block * block);
}

std::unique_ptr<vexaudio::AudioOutput> OpenWavOutput(const WavSound& sound) {
  std::unique_ptr<vexaudio::AudioOutput> output = vexaudio::CreateAudioOutput();
  if (!output || !output->Open(sound.format, WavPeriodBytes(sound.format), kWavPeriods)) return nullptr;
  return output;
}

class WavSoundOutput final : public IAlarmSoundOutput {
 public:
  ~WavSoundOutput() override {
    if (systemSound_.joinable()) systemSound_.join();
  }

  bool PlayFile(const std::string& path) override {
    WavSound sound;
    if (!ReadWavSound(path, &sound)) return false;
    std::unique_ptr<vexaudio::AudioOutput> output = OpenWavOutput(sound);
    return output && PlayWhole(*output, sound);
  }

  // One chime at a time: a new start waits for the one before to end.
  bool StartSystemSound() override {
    if (systemSound_.joinable()) systemSound_.join();
    WavSound chime = SystemStartChime();
    std::unique_ptr<vexaudio::AudioOutput> output = OpenWavOutput(chime);
    if (!output) return false;
    systemSound_ = std::thread(
        [output = std::move(output), chime = std::move(chime)]() mutable { PlayWhole(*output, chime); });
    return true;
  }

 private:
  static bool PlayWhole(vexaudio::AudioOutput& output, const WavSound& sound) {
    const uint32_t periodBytes = WavPeriodBytes(sound.format);
    size_t fed = 0;
    for (uint32_t period = 0; period < kWavPeriods; ++period) fed += Feed(output, sound.samples, fed, period, periodBytes);
    if (!output.Play()) return false;
    output.WaitForPeriod(kWavWaitMs);  // the start, at offset 0
    // Each notification marks the period before it as played: it takes the
    // next piece, or silence once the samples are all fed.
    for (uint32_t reached = 1; output.PlayedBytes() < sound.samples.size(); ++reached) {
      if (!output.WaitForPeriod(kWavWaitMs)) break;
      fed += Feed(output, sound.samples, fed, (reached - 1) % kWavPeriods, periodBytes);
    }
    const bool played = output.PlayedBytes() >= sound.samples.size();
    output.Stop();
    output.Close();
    return played;
  }

  static size_t Feed(vexaudio::AudioOutput& output, const std::vector<uint8_t>& samples, size_t from, uint32_t period,
                     uint32_t periodBytes) {
    const size_t length = from < samples.size() ? std::min<size_t>(periodBytes, samples.size() - from) : 0;
    output.WriteAt(period * periodBytes, nullptr, periodBytes);
    if (length > 0) output.WriteAt(period * periodBytes, samples.data() + from, static_cast<uint32_t>(length));
    return length;
  }

  std::thread systemSound_;
};

}  // namespace

std::unique_ptr<IAlarmSoundOutput> CreatePlatformSoundOutput() { return std::make_unique<WavSoundOutput>(); }
