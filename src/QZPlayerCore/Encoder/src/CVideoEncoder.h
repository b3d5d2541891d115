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

  bool InitCtx(AVCodecContext* settings, int32_t ignored) override;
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
  AVCodecContext* context_ = nullptr;

 private:
  virtual const char* SendFailureLine() const { return "Error sending a frame for encoding\n"; }
  AVPacket* packet_ = nullptr;
};

class CNvVideoEncoder final : public CVideoEncoder {
 public:
  bool InitCtx(AVCodecContext* settings, int32_t ignored) override;

 private:
  const char* SendFailureLine() const override { return "MediaCodec Error sending a frame for encoding\n"; }
};
