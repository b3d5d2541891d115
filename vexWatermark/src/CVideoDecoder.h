/*
 * Declares one class that owns the codec context, frame and packet, plus two subclasses that only
 * choose the codec id.
 */
#pragma once
// Software decoders over libavcodec. The H.264 and H.265 decoders differ only
// in the codec they open.
#include "IVideoDecoder.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVCodec;
struct AVPacket;

namespace vexwatermark {

// Copying is deleted because two copies would free the same pointers.
class CVideoDecoder : public IVideoDecoder {
 public:
  explicit CVideoDecoder(AVCodecID codecId);
  ~CVideoDecoder() override;
  CVideoDecoder(const CVideoDecoder&) = delete;
  CVideoDecoder& operator=(const CVideoDecoder&) = delete;

  bool Init() override;
  bool Release() override;
  bool ReInit() override;
  bool PushEncodedFrame(const uint8_t* data, int32_t size, int64_t pts) override;
  bool Drain() override;
  bool GetDecodedFrame(AVFrame** out) override;
  AVCodecContext* GetCodecContext() override { return context_; }

 private:
  const AVCodecID codecId_;
  // Points at libavcodec's own static description, so it is cleared but not freed.
  const AVCodec* codec_ = nullptr;
  // Null means closed; the other calls test this pointer instead of a separate flag.
  AVCodecContext* context_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
};

class CH264Decoder final : public CVideoDecoder {
 public:
  CH264Decoder();
};

class CH265Decoder final : public CVideoDecoder {
 public:
  CH265Decoder();
};

}  // namespace vexwatermark
