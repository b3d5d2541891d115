#pragma once
// IVideoEncoder over libavcodec: the default H.264 encoder (libx264 here)
// and, derived from it, the hardware encoder "h264_nvenc".
#include "encoder/IVideoEncoder.h"

struct AVCodec;

class CVideoEncoder : public IVideoEncoder {
 public:
  CVideoEncoder() = default;
  ~CVideoEncoder() override;
  CVideoEncoder(const CVideoEncoder&) = delete;
  CVideoEncoder& operator=(const CVideoEncoder&) = delete;

  bool InitCtx(AVCodecContext* settings, int32_t sourceBitRate) override;
  void KeepToBitRate(int32_t bitsPerSecond) override;
  bool Close() override;
  bool Finish() override { return false; }
  bool PushYuvFrame(AVFrame* picture) override;
  int32_t GetEncodedFrame(AVPacket** out) override;

  bool IsOpen() const { return context_ != nullptr; }
  // The open encoder's settings; null while closed.
  const AVCodecContext* Context() const { return context_; }

 protected:
  // Opens `codec` with `options` ("key=value" pairs FFmpeg parses), which
  // configure() has filled the context for; logs and frees on failure.
  bool OpenWith(const AVCodec* codec, const char* options, const char* failureLine);
  // Rate control, before the encoder opens, that holds the output at
  // bitsPerSecond over the whole quantiser range with a buffer of one
  // second (the source's when it is known, else the chosen default).
  void ConfigureRateControl(int32_t sourceBitRate);
  AVCodecContext* context_ = nullptr;

 private:
  virtual const char* SendFailureLine() const { return "Error sending a frame for encoding\n"; }
  AVPacket* packet_ = nullptr;
};

class CNvVideoEncoder final : public CVideoEncoder {
 public:
  bool InitCtx(AVCodecContext* settings, int32_t sourceBitRate) override;

 private:
  const char* SendFailureLine() const override { return "MediaCodec Error sending a frame for encoding\n"; }
};
