#pragma once
// The data every decoder of the player holds: the FFmpeg decoder, its
// context and the frame of the last call. A decoder is open when it holds
// both a context and a frame; one whose opening failed holds neither, so
// every later call reports failure.
#include <cstdint>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;

class CDecoderData {
 public:
  CDecoderData() = default;
  virtual ~CDecoderData() = default;
  CDecoderData(const CDecoderData&) = delete;
  CDecoderData& operator=(const CDecoderData&) = delete;

  bool IsOpen() const { return codecContext != nullptr && frame != nullptr; }

  // Set by the owner once the decoder was opened from stream information;
  // the decoder never reads it.
  int32_t readyFlag = 0;
  const AVCodec* codec = nullptr;
  AVCodecContext* codecContext = nullptr;  // owned
  AVFrame* frame = nullptr;                // owned
};
