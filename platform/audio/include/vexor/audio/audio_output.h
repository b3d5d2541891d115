#pragma once
// Audio output of the process: a looping play buffer that a device plays at
// the PCM format's rate. The buffer is cut into equal periods; each time the
// play position reaches the start of a period the output raises one
// notification (starting to play counts as reaching offset 0), so a feeder
// refills the period that has just been played while the next one plays.
//
// Back ends (one file each): the null sink, an ideal device that consumes at
// real-time rate on the process clock (vexbase::Clock()) and hands every
// byte it consumed to its tap when it was given one (else keeps nothing of
// it), and SDL2's audio subsystem for desktop
// programs. The null sink is the default, so a test never opens a sound
// card. A program on a desktop prefers the desktop output
// (PreferAudioOutput(OutputKind::Desktop)): SDL2 when the desktop has an
// audio device, else, without a word on any stream, the null sink, so the
// stream keeps its pace where there is no sound server (CI, Xvfb). The
// environment's VEXOR_AUDIO_OUTPUT ("null", "sdl" or "desktop") overrides
// the preference; SelectAudioOutput overrides both.
//
// Threads: one feeder thread waits and writes, any other thread may Play,
// Stop, change the volume and read the position. Stop and Close wake a
// waiting feeder at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define VEXAUDIO_API __attribute__((visibility("default")))

namespace vexaudio {

struct AudioFormat {
  uint32_t sampleRate = 0;  // Hz
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)

  uint32_t BlockBytes() const { return bitsPerSample / 8u * channels; }
  uint32_t BytesPerSecond() const { return BlockBytes() * sampleRate; }
};

// Volume as attenuation in hundredths of a decibel: 0 full, -10000 silent.
constexpr int32_t kSilentAttenuation = -10000;

class VEXAUDIO_API AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Prepares a silent (zero-filled) buffer of `periods` x `periodBytes`
  // bytes. False when the format is unusable or the device refuses; the
  // output then stays closed.
  virtual bool Open(const AudioFormat& format, uint32_t periodBytes, uint32_t periods) = 0;
  // Stops and releases the device; a closed output answers false to the rest.
  virtual void Close() = 0;
  // Plays from offset 0, looping, until Stop.
  virtual bool Play() = 0;
  virtual void Stop() = 0;
  // Waits until a notification is due, at most `timeoutMs` of the process
  // clock. False on time-out, and at once when stopped or closed.
  virtual bool WaitForPeriod(uint32_t timeoutMs) = 0;
  // Copies `length` bytes into the buffer at `offset`; null `data` writes
  // silence. False when the range lies outside the buffer.
  virtual bool WriteAt(uint32_t offset, const void* data, uint32_t length) = 0;
  virtual void SetAttenuation(int32_t hundredthsDb) = 0;
  virtual int32_t Attenuation() = 0;
  // Bytes played since the last Play: what the listener has heard.
  virtual uint64_t PlayedBytes() = 0;
};

// What a null sink consumed, and the faults it is told to show. Shared
// between the test and the sinks it is given to; every member is safe to use
// from any thread.
class VEXAUDIO_API NullSinkTap {
 public:
  // A tap that only counts (keepConsumed false) holds no bytes, so it can
  // stay bound to sinks that play for hours.
  explicit NullSinkTap(bool keepConsumed = true) : keepConsumed_(keepConsumed) {}
  // Every byte played, in order, across all the sinks' plays, up to the
  // last call a sink received (a sink catches up with the clock whenever it
  // is called).
  std::vector<uint8_t> Consumed();
  // Buffer writes the sinks accepted (one feeder step is one write).
  uint32_t Writes();
  // Of those, the writes that carried sound rather than silence.
  uint32_t SoundWrites();
  // The attenuation a sink was last given (0 until one is).
  int32_t LastAttenuation();
  // Notifications the sinks handed out.
  uint32_t Notifications();
  // Fault: each notification arrives this much later than the device
  // reached its period (a slow or overloaded device).
  void SetNotificationDelayMs(uint32_t delayMs);
  uint32_t NotificationDelayMs();
  // Fault: Open fails, as with no device at all.
  void SetRefuseOpen(bool refuse);
  bool RefuseOpen();

  // Used by the sinks.
  void NoteConsumed(const uint8_t* data, size_t length);
  void NoteWrite(bool sound);
  void NoteNotification();
  void NoteAttenuation(int32_t hundredthsDb);

 private:
  const bool keepConsumed_;
  std::mutex mutex_;
  std::vector<uint8_t> consumed_;
  uint32_t writes_ = 0;
  uint32_t soundWrites_ = 0;
  int32_t lastAttenuation_ = 0;
  uint32_t notifications_ = 0;
  uint32_t delayMs_ = 0;
  bool refuseOpen_ = false;
};

// Without a tap the sink shows no faults and keeps nothing of what it played.
VEXAUDIO_API std::unique_ptr<AudioOutput> CreateNullOutput(std::shared_ptr<NullSinkTap> tap = nullptr);
VEXAUDIO_API std::unique_ptr<AudioOutput> CreateSdlOutput();
// SDL2 when SDL finds an audio output device when the output opens, else a
// null sink (bound to `fallbackTap` when given). Nothing is printed either
// way: a machine without sound plays silently at the stream's pace.
VEXAUDIO_API std::unique_ptr<AudioOutput> CreateDesktopOutput(std::shared_ptr<NullSinkTap> fallbackTap = nullptr);
// Whether SDL finds an audio output device now (asks SDL's audio driver;
// opens no device).
VEXAUDIO_API bool DesktopHasAudioDevice();

// FromEnvironment: the one VEXOR_AUDIO_OUTPUT names ("null", "sdl" or
// "desktop"), the preferred kind when it names none of them.
enum class OutputKind { FromEnvironment = 0, Null = 1, Sdl = 2, Desktop = 3 };

// The kind CreateAudioOutput makes (never FromEnvironment): the selected
// one, or the environment's.
VEXAUDIO_API OutputKind SelectedAudioOutput();
VEXAUDIO_API void SelectAudioOutput(OutputKind kind);
// The kind used when neither SelectAudioOutput nor the environment names
// one: the null sink until a program prefers another.
VEXAUDIO_API void PreferAudioOutput(OutputKind kind);

// A factory that replaces the selection for the process (tests hand out null
// sinks bound to their tap); an empty one restores the selection.
using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
VEXAUDIO_API void SetAudioOutputFactory(OutputFactory factory);

// The tap that every null sink CreateAudioOutput makes is bound to, also
// the desktop output's fallback (null: none, as at start).
VEXAUDIO_API void SetProcessNullSinkTap(std::shared_ptr<NullSinkTap> tap);

// A new, closed output of the process's kind.
VEXAUDIO_API std::unique_ptr<AudioOutput> CreateAudioOutput();

// In words, where CreateAudioOutput's outputs play now: "SDL2 audio
// device", "null sink (no audio device: sound plays silently)", ... and
// why (the environment's choice, the desktop's devices).
VEXAUDIO_API std::string DescribeAudioOutput();

}  // namespace vexaudio
