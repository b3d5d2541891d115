#pragma once
// What the recorders need of AAC: audio of any decodable codec re-encoded
// into AAC-LC frames (ADTS) of one fixed configuration, the silent frame of
// that configuration, and ADTS runs split into single frames (an MP4
// sample holds exactly one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CCQZAudioConvert;
class IAudioDecoder;
class IAudioEncoder;

using AacFrames = std::vector<std::vector<uint8_t>>;

// Milliseconds of one AAC frame (1024 samples) at the rate.
uint32_t AacFrameMs(int32_t sampleRate);
// The whole ADTS frames of a run, in order.
AacFrames SplitAdts(const uint8_t* data, size_t size);
// Whether two ADTS frames carry one configuration (profile, rate, channels).
bool SameAdtsConfiguration(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize);

class AacTranscoder {
 public:
  AacTranscoder();
  ~AacTranscoder();
  AacTranscoder(const AacTranscoder&) = delete;
  AacTranscoder& operator=(const AacTranscoder&) = delete;

  // Creates the encoder for the configuration; false when it does not open.
  bool Open(int32_t sampleRate, int32_t channels);
  bool opened() const { return encoder_ != nullptr; }
  int32_t sampleRate() const { return sampleRate_; }
  int32_t channels() const { return channels_; }
  // Decodes one payload with the decoder, converts it to this configuration
  // and encodes it: the AAC frames completed so far (often none).
  AacFrames Transcode(IAudioDecoder& decoder, const uint8_t* payload, size_t size);
  // Ends the stream: the frames the encoder still holds. Nothing is taken
  // afterwards.
  AacFrames Drain();
  // One frame of silence in this configuration, made by an encoder of its
  // own; empty when none could be made.
  std::vector<uint8_t> SilentFrame() const;
  void Close();

 private:
  AacFrames Encode(const void* pcm, uint32_t bytes);

  IAudioEncoder* encoder_ = nullptr;
  std::unique_ptr<CCQZAudioConvert> converter_;
  std::vector<uint8_t> output_;
  int32_t sampleRate_ = 0;
  int32_t channels_ = 0;
};
