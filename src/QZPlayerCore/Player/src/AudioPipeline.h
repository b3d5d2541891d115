#pragma once
// The audio half that both players share: the decoder a media header
// chooses, decoding into interleaved 16-bit PCM through a converter, and
// the audio output renderer with its 80 ms chunk size. Not locked itself:
// each player calls it under its own audio lock.
#include <cstdint>
#include <functional>

#include "vexor/win32/win_types.h"

class IAudioDecoder;
class IAudioRender;
class CCQZAudioConvert;
struct QZMediaSample;
struct QZMediaTrackInfo;

namespace VEX_Common_Player {

class vex_CEvent;

struct DecodedPcm {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t timestamp = 0;
};

// Writes decoded PCM in chunks of 80 ms. A block that starts within 10 ms
// of where the previous one ended (and not a second before it) is taken as
// continuing it, so small timestamp jitter does not move the sound.
class PcmChunker {
 public:
  using WriteChunk = std::function<void(const uint8_t* pcm, uint32_t size, uint32_t timestamp)>;
  using KeepGoing = std::function<bool()>;

  void Write(const DecodedPcm& pcm, const class AudioPipeline& audio, const KeepGoing& keepGoing,
             const WriteChunk& write);

 private:
  uint32_t lastTimestamp_ = 0xFFFFFFFFu;
  uint32_t lastDuration_ = 0;
};

class AudioPipeline {
 public:
  static constexpr int32_t kDefaultVolume = 50;
  static constexpr uint32_t kOutputLatencyMs = 250;
  static constexpr uint32_t kRoomWaitMs = 250;

  AudioPipeline() = default;
  ~AudioPipeline() { Destroy(); }
  AudioPipeline(const AudioPipeline&) = delete;
  AudioPipeline& operator=(const AudioPipeline&) = delete;

  // The first non-zero format a header brings stays.
  void AdoptFormat(uint32_t sampleRate, uint16_t channels, uint16_t bits);
  void SetFormat(uint32_t sampleRate, uint16_t channels, uint16_t bits);
  // Replaces the decoder as the header describes: from its codec context,
  // from its AAC configuration, or by codec type. 0, or 0x80000004 for a
  // codec type no decoder serves; a decoder that fails to open is dropped.
  int32_t ReplaceDecoder(const QZMediaTrackInfo& info);
  // Only from the header's codec context (the audio-only player).
  int32_t ReplaceDecoderFromContext(const QZMediaTrackInfo& info);
  // Decodes one sample into PCM, creating the renderer (for `window`, at
  // `volume`) and the converter on first use.
  int32_t Decode(const QZMediaSample& sample, HWND window, int32_t volume, DecodedPcm* out);
  void SetVolume(int32_t volume);
  void SetWindow(HWND window);
  // 0 taken, 1 no room, another value a closed output.
  int32_t Write(const uint8_t* pcm, uint32_t size);
  // The event the output sets once room came after a Write answered 1, or
  // it stopped (IAudioRender::SetRoomSignal), for this output and every
  // later one; it outlives the pipeline's outputs.
  void SetRoomSignal(vex_CEvent* room);
  // How long a writer refused for want of room waits on that signal: the
  // next of the output's 125 ms fill steps sets it, so the wait's own end is
  // only a bound. On a test's clock, where a set event does not end a timed
  // wait, the writer looks again every `idleMs`.
  static uint32_t RoomWaitMs(uint32_t idleMs);
  void Destroy();

  IAudioDecoder* decoder() const { return decoder_; }
  bool HasRender() const { return render_ != nullptr; }
  uint32_t sampleRate() const { return sampleRate_; }
  uint16_t channels() const { return channels_; }
  uint16_t bits() const { return bits_; }
  uint32_t chunkSize() const { return chunkSize_; }
  uint32_t latency() const { return latency_; }
  int32_t codecType() const { return codecType_; }
  int32_t codecParametersFlag() const { return codecParametersFlag_; }
  // Bytes of `ms` milliseconds of output and back (0 without a format).
  uint32_t MsToBytes(uint32_t ms) const;
  uint32_t BytesToMs(uint32_t bytes) const;

 private:
  int32_t CreateRender(HWND window, int32_t volume, uint32_t sampleRate, uint16_t channels);
  void DestroyDecoder();

  IAudioDecoder* decoder_ = nullptr;
  IAudioRender* render_ = nullptr;
  CCQZAudioConvert* converter_ = nullptr;
  vex_CEvent* room_ = nullptr;
  uint32_t sampleRate_ = 0;
  uint16_t channels_ = 0;
  uint16_t bits_ = 0;
  uint32_t chunkSize_ = 0;
  uint32_t latency_ = 0;
  int32_t codecType_ = 0x7FFFFFFF;
  int32_t codecParametersFlag_ = 0;
};

}  // namespace VEX_Common_Player
