// SDL2's audio subsystem. SDL pulls from our play buffer on its own audio
// thread; that pull is where the play position moves and notifications are
// raised. SDL calls are made outside our lock because SDL holds its device
// lock while it calls the pull, which then takes ours.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "buffered_output.h"
#include "sdl_audio_lock.h"
#include "vexor/audio/audio_output.h"

namespace vexaudio {

namespace {

// Frames asked for per pull. At 8000 Hz this is 128 ms, and the play position moves in steps of
// that order, not smoothly.
constexpr uint16_t kDeviceSamples = 1024;

// Turns hundredths of a decibel into an amplitude factor; 2000 is the 20 of the amplitude formula
// times 100. For example -602 gives 10 to the power -0.301, about 0.5.
double GainOf(int32_t hundredthsDb) {
  if (hundredthsDb <= kSilentAttenuation) return 0.0;
  return std::pow(10.0, hundredthsDb / 2000.0);
}

void ApplyGain(uint8_t* bytes, uint32_t length, uint16_t bitsPerSample, double gain) {
  // Sound is only ever lowered, so the scaled samples below stay in range and need no clamping.
  if (gain >= 1.0) return;
  if (bitsPerSample == 8) {
    // 8-bit samples are unsigned around 128, so the distance from 128 is scaled: at gain 0.5, 228
    // becomes 178 and 28 becomes 78.
    for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(128 + std::lround((bytes[i] - 128) * gain));
    return;
  }
  for (uint32_t i = 0; i + 1 < length; i += 2) {
    int16_t sample;
    // Copied through a local because the byte buffer need not be aligned for 16-bit access.
    std::memcpy(&sample, bytes + i, 2);
    sample = static_cast<int16_t>(std::lround(sample * gain));
    std::memcpy(bytes + i, &sample, 2);
  }
}

class SdlOutput final : public BufferedOutput {
 public:
  ~SdlOutput() override { Close(); }

  bool Open(const AudioFormat& format, uint32_t periodBytes, uint32_t periods) override {
    Close();
    if (format.sampleRate == 0 || format.channels == 0 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
      return false;
    }
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!buffer_.Allocate(periodBytes, periods)) return false;
      format_ = format;
    }
    const std::lock_guard<std::recursive_mutex> sdl(SdlAudioLock());
    // ReleaseBuffer always returns false, so a failed step frees the buffer and reports the
    // failure in one statement.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return ReleaseBuffer();
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.sampleRate);
    wanted.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    // Capped instead of cut to 8 bits, which would turn 256 channels into 0.
    wanted.channels = static_cast<Uint8>(std::min<uint16_t>(format.channels, 255));
    wanted.samples = kDeviceSamples;
    wanted.callback = &SdlOutput::Pull;
    wanted.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return ReleaseBuffer();
    }
    return true;
  }

  void Close() override {
    // Comes first so that a thread inside WaitForPeriod is woken and gives up before the device
    // and buffer go away.
    Stop();
    if (device_ != 0) {
      const std::lock_guard<std::recursive_mutex> sdl(SdlAudioLock());
      SDL_CloseAudioDevice(device_);
      device_ = 0;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ReleaseBuffer();
  }

  bool Play() override {
    if (device_ == 0) return false;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // Reset before the device is unpaused, so the first pull reads from offset 0. Calling Play
      // while already playing starts over from the beginning.
      played_ = 0;
      buffer_.RestartNotifications();
      playing_ = true;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Stop() override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // Cleared before the device is paused: a pull that slips in between finds the flag down and
      // writes silence.
      playing_ = false;
      wait_.Wake();
    }
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
  }

  bool WaitForPeriod(uint32_t timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    return wait_.Wait(lock, timeoutMs, [this] {
      // Checked before the notifications, so after Stop the wait fails even if a period is still
      // waiting to be taken. Right after Play the first wait succeeds at once, because offset 0
      // counts as a period start.
      if (!playing_) return WaitVerdict::GiveUp;
      return buffer_.TakeNotification(played_) ? WaitVerdict::Ready : WaitVerdict::KeepWaiting;
    });
  }

  bool WriteAt(uint32_t offset, const void* data, uint32_t length) override {
    std::lock_guard<std::mutex> guard(mutex_);
    return buffer_.WriteAt(offset, data, length);
  }

  uint64_t PlayedBytes() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return played_;
  }

 private:
  static void Pull(void* self, Uint8* stream, int length) {
    static_cast<SdlOutput*>(self)->Fill(stream, static_cast<uint32_t>(std::max(length, 0)));
  }

  void Fill(uint8_t* stream, uint32_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!playing_ || buffer_.Empty()) {
      // SDL expects the callback to fill the whole stream, so silence must be written out: 128 for
      // unsigned 8-bit samples, 0 for 16-bit ones.
      std::memset(stream, format_.bitsPerSample == 8 ? 128 : 0, length);
      return;
    }
    buffer_.ReadLooped(played_, stream, length);
    // Applied to SDL's copy, not to the play buffer, so looped data keeps its full level and a new
    // attenuation is heard from the next pull on.
    ApplyGain(stream, length, format_.bitsPerSample, GainOf(attenuation_));
    played_ += length;
    // Wakes the waiter on every pull; TakeNotification then decides whether a period start was
    // really reached.
    wait_.Wake();
  }

  bool ReleaseBuffer() {
    std::lock_guard<std::mutex> guard(mutex_);
    buffer_.Release();
    return false;
  }

  // 0 means no open device. Not guarded by mutex_, and Fill, on SDL's thread, does not touch it.
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace vexaudio
