#pragma once
#include "playercore/IVideoDecoder.h"

class CVideoDecoder final : public IVideoDecoder {
 public:
  explicit CVideoDecoder(int codecId) : codecId_(codecId) {}
  ~CVideoDecoder() override { Release(); }

  bool InitWithExtradata(const uint8_t* data, int32_t size) override;
  bool Init() override;
  bool Release() override;
  bool ReInit() override;
  bool PushEncodedFrame(const uint8_t* data, int32_t size) override;
  bool GetDecodedFrame(AVFrame** out) override;
  bool DrainFrame() override;

  // Opens from a stream's parameters; the codec id becomes theirs.
  bool OpenFromParameters(const AVCodecParameters* parameters);
  bool OpenFromContext(const AVCodecContext* context);

 private:
  int codecId_;
};
