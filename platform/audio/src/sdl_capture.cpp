// SDL2's capture. SDL pushes recorded bytes on its own audio thread; they
// reach the sink in blocks of the size asked for. SDL_CloseAudioDevice waits
// for a running callback, so the sink is never called after Close.
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "sdl_audio_lock.h"
#include "vexor/audio/audio_capture.h"

namespace vexaudio {

namespace {

constexpr int kCapture = 1;

class SdlCapture final : public AudioCapture {
 public:
  ~SdlCapture() override { Close(); }

  uint32_t DeviceCount() override {
    const std::lock_guard<std::recursive_mutex> sdl(SdlAudioLock());
    // SDL lists devices only while the subsystem is up, so it is brought up just for the count and
    // released again.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    const int count = SDL_GetNumAudioDevices(kCapture);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL answers -1 when it cannot list the devices; that counts as none.
    return count > 0 ? static_cast<uint32_t>(count) : 0;
  }

  bool Open(const AudioFormat& format, uint32_t blockBytes, CaptureSink sink) override {
    Close();
    const uint32_t frameBytes = format.BlockBytes();
    // Channels and sample size are tested first, so the division by frameBytes is not reached with
    // a format that has no frame size. The UINT16_MAX limit comes from SDL's 16-bit samples field,
    // which counts frames: 1024 bytes of 16-bit mono are 512.
    if (format.sampleRate == 0 || format.channels == 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
        !sink || blockBytes == 0 || blockBytes % frameBytes != 0 || blockBytes / frameBytes > UINT16_MAX) {
      return false;
    }
    const std::lock_guard<std::recursive_mutex> sdl(SdlAudioLock());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sink_ = std::move(sink);
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.sampleRate);
    wanted.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(std::min<uint16_t>(format.channels, 255));
    wanted.samples = static_cast<Uint16>(blockBytes / frameBytes);
    wanted.callback = &SdlCapture::Push;
    wanted.userdata = this;
    // No changes are allowed, so SDL converts from whatever the hardware records and the sink gets
    // the format asked for.
    device_ = SDL_OpenAudioDevice(nullptr, kCapture, &wanted, nullptr, 0);
    if (device_ == 0) {
      sink_ = nullptr;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    // SDL opens a device paused, so Deliver, which steps by this size, does not run before Start.
    blockBytes_ = blockBytes;
    return true;
  }

  bool Start() override {
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    // Makes a repeated Close harmless and keeps one SDL_QuitSubSystem for each successful Open.
    if (device_ == 0) return;
    const std::lock_guard<std::recursive_mutex> sdl(SdlAudioLock());
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    // Cleared only after the device is closed, since a callback still running until then calls it.
    sink_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void Push(void* self, Uint8* stream, int length) {
    static_cast<SdlCapture*>(self)->Deliver(stream, static_cast<uint32_t>(std::max(length, 0)));
  }

  void Deliver(const uint8_t* bytes, uint32_t length) {
    // SDL may hand over more than one block at a time: 2500 bytes with 1024-byte blocks go out as
    // 1024, 1024 and 452.
    for (uint32_t at = 0; at < length; at += blockBytes_) sink_(bytes + at, std::min(blockBytes_, length - at));
  }

  SDL_AudioDeviceID device_ = 0;
  uint32_t blockBytes_ = 0;
  CaptureSink sink_;
};

}  // namespace

std::unique_ptr<AudioCapture> CreateSdlCapture() { return std::make_unique<SdlCapture>(); }

}  // namespace vexaudio
