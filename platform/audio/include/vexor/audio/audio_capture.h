#pragma once
// Audio input of the process: the default capture device hands recorded PCM
// to a sink in blocks, on a thread of its own, from Start until Close.
//
// Back ends (one file each): a WAV-file source, which hands out the file's
// samples as fast as the sink takes them and then nothing more (tests: a
// test never opens a sound device), and SDL2's capture for desktop programs.
// CreateAudioCapture makes the SDL2 one only when VEXOR_AUDIO_CAPTURE=sdl;
// otherwise it is the WAV source of the file VEXOR_AUDIO_CAPTURE_FILE names
// (no device at all when it names none).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vexor/audio/audio_output.h"

namespace vexaudio {

// One block of recorded bytes, called on the capture's thread; the bytes are
// valid during the call.
using CaptureSink = std::function<void(const uint8_t* data, uint32_t length)>;

class VEXAUDIO_API AudioCapture {
 public:
  virtual ~AudioCapture() = default;

  // Input devices present; 0 when there is none.
  virtual uint32_t DeviceCount() = 0;
  // Opens the default input for the format (8- or 16-bit PCM); once started,
  // recorded bytes reach the sink in blocks of `blockBytes` (the last one of
  // a WAV source may be shorter). False when there is no device, the format
  // is refused or the device does not open; the capture then stays closed.
  virtual bool Open(const AudioFormat& format, uint32_t blockBytes, CaptureSink sink) = 0;
  virtual bool Start() = 0;
  // Stops and releases the device; the sink is never called once Close has
  // returned. A closed capture answers false to Start.
  virtual void Close() = 0;
};

// What a WAV source handed out, read by the test that gave it the file.
// Every member is safe to use from any thread.
class VEXAUDIO_API CaptureProgress {
 public:
  uint64_t DeliveredBytes() const { return delivered_.load(); }
  // The whole data chunk reached the sink.
  bool Finished() const { return finished_.load(); }

  void NoteDelivered(uint32_t bytes) { delivered_ += bytes; }
  void NoteFinished() { finished_ = true; }

 private:
  std::atomic<uint64_t> delivered_{0};
  std::atomic<bool> finished_{false};
};

// A WAV source over `path`: one device while the file exists, none
// otherwise; Open accepts only the file's own PCM format.
VEXAUDIO_API std::unique_ptr<AudioCapture> CreateWavFileCapture(std::string path,
                                                              std::shared_ptr<CaptureProgress> progress = nullptr);
VEXAUDIO_API std::unique_ptr<AudioCapture> CreateSdlCapture();
// A new, closed capture of the kind the environment names (above).
VEXAUDIO_API std::unique_ptr<AudioCapture> CreateAudioCapture();

using CaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;

}  // namespace vexaudio
