/*
 * Declares the AAC encoder and the state it carries between calls: the codec context with its
 * reusable frame and packet, the input not yet forming a whole frame, and the running timestamp.
 * Process passes an Output through the private helpers to gather what one call produces.
 */
#pragma once
// IAudioEncoder over FFmpeg's native AAC encoder, with our own ADTS header.
#include <vector>

#include "encoder/IAudioEncoder.h"

// Declared by name only, so that users of this header do not need the FFmpeg headers.
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CAACEncoder final : public IAudioEncoder {
 public:
  CAACEncoder(int32_t sampleRate, int32_t channels);
  ~CAACEncoder() override;

  bool InitBuffer() override;
  bool Close() override;
  bool Finish() override { return true; }
  bool Open(int32_t sampleRate, int32_t ignored, int32_t channels, int32_t ignored2) override;
  bool Process(const void* pcm, uint32_t length, uint8_t* out, int32_t* frames, int32_t* bytes) override;
  uint32_t InputSamples() const override { return inputSamples_; }
  uint32_t MaxOutputBytes() const override { return maxOutputBytes_; }
  uint32_t PrimingSamples() const override { return primingSamples_; }

  bool IsOpen() const { return context_ != nullptr; }

 private:
  // The caller's buffer with the frames and bytes written to it so far in one Process call.
  struct Output {
    uint8_t* out;
    int32_t frames;
    int32_t bytes;
  };
  bool EncodeFrame(const uint8_t* pcm, uint32_t samplesPerChannel, Output* output);
  bool Drain(Output* output);
  bool CollectPackets(Output* output);
  bool Fail(const char* what, int error);

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  uint32_t sampleRate_ = 0;
  uint32_t channels_ = 0;
  // Counts all channels together; divide by channels_ for the length of a frame.
  uint32_t inputSamples_ = 0;
  uint32_t maxOutputBytes_ = 0;
  uint32_t primingSamples_ = 0;
  // Timestamp of the next frame, in samples per channel.
  int64_t nextPts_ = 0;
  bool ended_ = false;
  std::vector<uint8_t> pcmBuffer_;
  // Valid bytes at the front of pcmBuffer_, less than one frame between calls.
  uint32_t pendingBytes_ = 0;
};
