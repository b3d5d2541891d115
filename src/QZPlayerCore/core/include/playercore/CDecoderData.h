#pragma once
// The data every decoder of the player holds: the FFmpeg decoder, its
// context, the frame of the last call and the packet its input goes in. A
// decoder is open when it holds
// both a context and a frame; one whose opening failed holds neither, so
// every later call reports failure.
#include <cstdint>

struct AVBufferRef;
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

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
  AVPacket* packet = nullptr;              // owned, made by the first decode
  AVBufferRef* packetBytes = nullptr;      // owned: the block the input is copied into
};
