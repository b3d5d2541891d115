// The desktop output: SDL2 when SDL's audio driver lists an output device,
// else the null sink. The question is asked when the output opens, so a
// headset plugged in later is used by the next stream. Asking the driver's
// device list first keeps a machine without sound quiet: opening a device
// that is not there makes some drivers (ALSA) print several lines of errors
// on every stream.
#include <SDL.h>

#include <atomic>
#include <mutex>

#include "sdl_audio_lock.h"
#include "vexor/audio/audio_output.h"

namespace vexaudio {

namespace {

// SDL's audio subsystem held for as long as this lives; `ok` when it came
// up with a driver.
struct SdlAudioHold {
  SdlAudioHold() : guard(SdlAudioLock()), ok(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
  ~SdlAudioHold() {
    if (ok) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudioHold(const SdlAudioHold&) = delete;
  SdlAudioHold& operator=(const SdlAudioHold&) = delete;
  // A driver that cannot list its devices answers -1: it is worth a try.
  bool HasOutputDevice() const { return ok && SDL_GetNumAudioDevices(0) != 0; }
  const std::lock_guard<std::recursive_mutex> guard;
  const bool ok;
};

// Both back ends live as long as the output, so a feeder still waiting on
// the one that was active when another thread closes it never waits on a
// freed object.
class DesktopOutput final : public AudioOutput {
 public:
  explicit DesktopOutput(std::shared_ptr<NullSinkTap> fallbackTap) : fallbackTap_(std::move(fallbackTap)) {}
  ~DesktopOutput() override { Close(); }

  bool Open(const AudioFormat& format, uint32_t periodBytes, uint32_t periods) override {
    std::lock_guard<std::mutex> guard(openMutex_);
    CloseActive();
    AudioOutput* chosen = nullptr;
    {
      const SdlAudioHold hold;
      if (hold.HasOutputDevice()) {
        if (!sdl_) sdl_ = CreateSdlOutput();
        if (sdl_->Open(format, periodBytes, periods)) chosen = sdl_.get();
      }
    }
    if (!chosen) {
      if (!null_) null_ = CreateNullOutput(fallbackTap_);
      if (!null_->Open(format, periodBytes, periods)) return false;
      chosen = null_.get();
    }
    chosen->SetAttenuation(attenuation_);
    active_ = chosen;
    return true;
  }

  void Close() override {
    std::lock_guard<std::mutex> guard(openMutex_);
    CloseActive();
  }

  bool Play() override {
    AudioOutput* output = active_;
    return output && output->Play();
  }
  void Stop() override {
    if (AudioOutput* output = active_) output->Stop();
  }
  bool WaitForPeriod(uint32_t timeoutMs) override {
    AudioOutput* output = active_;
    return output && output->WaitForPeriod(timeoutMs);
  }
  bool WriteAt(uint32_t offset, const void* data, uint32_t length) override {
    AudioOutput* output = active_;
    return output && output->WriteAt(offset, data, length);
  }
  void SetAttenuation(int32_t hundredthsDb) override {
    attenuation_ = hundredthsDb;
    if (AudioOutput* output = active_) output->SetAttenuation(hundredthsDb);
  }
  int32_t Attenuation() override { return attenuation_; }
  uint64_t PlayedBytes() override {
    AudioOutput* output = active_;
    return output ? output->PlayedBytes() : 0;
  }

 private:
  void CloseActive() {
    if (AudioOutput* output = active_.exchange(nullptr)) output->Close();
  }

  std::shared_ptr<NullSinkTap> fallbackTap_;
  std::mutex openMutex_;
  std::unique_ptr<AudioOutput> sdl_;
  std::unique_ptr<AudioOutput> null_;
  std::atomic<AudioOutput*> active_{nullptr};
  std::atomic<int32_t> attenuation_{0};
};

}  // namespace

std::unique_ptr<AudioOutput> CreateDesktopOutput(std::shared_ptr<NullSinkTap> fallbackTap) {
  return std::make_unique<DesktopOutput>(std::move(fallbackTap));
}

bool DesktopHasAudioDevice() {
  const SdlAudioHold hold;
  return hold.HasOutputDevice();
}

}  // namespace vexaudio
