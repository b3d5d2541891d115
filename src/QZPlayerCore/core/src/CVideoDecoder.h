#pragma once
#include "CDecoderOps.h"
#include "playercore/IVideoDecoder.h"

class CVideoDecoder final : public CDecoderOps<IVideoDecoder> {
 public:
  explicit CVideoDecoder(int codecId) : codecId_(codecId) {}

  bool InitWithExtradata(const uint8_t* data, int32_t size) override;
  bool Init() override;
  // Decodes as every decoder does, timing the call in a debug line.
  bool PushEncodedFrame(const uint8_t* data, int32_t size) override;

  // Opens from a stream's parameters or codec context; the codec id
  // becomes theirs.
  bool OpenFromParameters(const AVCodecParameters* parameters);
  bool OpenFromContext(const AVCodecContext* context);

 private:
  int codecId_;
};
