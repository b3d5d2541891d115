#pragma once
// H.264 encoder over libavcodec: the hardware encoder when it opens, else the
// software encoder.
#include "IVideoEncoder.h"

struct AVCodec;

namespace vexwatermark {

class CVideoEncoder final : public IVideoEncoder {
 public:
  // Opens an encoder for `settings`; IsOpen tells whether one opened.
  explicit CVideoEncoder(const AVCodecContext* settings);
  ~CVideoEncoder() override;
  CVideoEncoder(const CVideoEncoder&) = delete;
  CVideoEncoder& operator=(const CVideoEncoder&) = delete;

  bool IsOpen() const { return context_ != nullptr; }
  bool Close() override;
  bool Finish() override;
  int PushYuvFrame(AVFrame* picture) override;
  int GetEncodedFrame(AVPacket** out) override;

 private:
  // 0 when open; -1 not found or not opened, -2 refused to open, -3 already
  // known to be missing on this machine.
  int OpenNvenc(const AVCodecContext& settings);
  int OpenSoftware(const AVCodecContext& settings);
  int Open(const AVCodec* codec, const char* options);

  AVPacket* packet_ = nullptr;
  AVCodecContext* context_ = nullptr;
};

}  // namespace vexwatermark
