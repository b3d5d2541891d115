#pragma once
// Decoding of the player's audio (AAC, MP3, G.711 A-law and mu-law, or any
// codec a stream describes) into FFmpeg frames, one packet in and at most
// one frame out.
#include <cstdint>

#include "playercore/CDecoderData.h"

struct AVCodecContext;
struct AVCodecParameters;
struct QZMediaTrackInfo;

class IAudioDecoder : public CDecoderData {
 public:
  ~IAudioDecoder() override = default;
  virtual bool InitWithHeader(const QZMediaTrackInfo*) { return false; }
  virtual bool Init() { return false; }
  virtual bool Release() { return false; }
  virtual bool ReInit() { return false; }
  virtual bool PushEncodedFrame(const uint8_t*, int32_t) { return false; }
  virtual bool GetDecodedFrame(AVFrame**) { return false; }
  virtual bool DrainFrame() { return false; }
};

// G.711 laws of CreateG711Decoder.
constexpr int kG711ALaw = 1;
constexpr int kG711MuLaw = 2;

// Each fails (false) only when *out is already set; otherwise it stores the
// new decoder (null when memory ran out) and answers true.
bool CreateAACDecoder(IAudioDecoder** out);
bool CreateMP3Decoder(IAudioDecoder** out);
bool CreateG711Decoder(IAudioDecoder** out, int law, int sampleRate, int channels);
// Opened at once from a copy of a stream's codec context or parameters.
bool CreateAudioDecoderFromContext(IAudioDecoder** out, const AVCodecContext* context);
bool CreateAudioDecoderFromParameters(IAudioDecoder** out, const AVCodecParameters* parameters);
