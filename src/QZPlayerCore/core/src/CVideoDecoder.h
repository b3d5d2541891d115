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
  void SetBandSink(IPictureBandSink* sink) override { bandSink_ = sink; }

  // Opens from a stream's parameters or codec context; the codec id
  // becomes theirs.
  bool OpenFromParameters(const AVCodecParameters* parameters);
  bool OpenFromContext(const AVCodecContext* context);

 private:
  // Installs or removes the band callback on the current context (a
  // reopening makes a new one).
  void RouteBands();
  static void TakeBand(AVCodecContext* context, const AVFrame* picture, int offset[], int top, int type, int count);

  int codecId_;
  IPictureBandSink* bandSink_ = nullptr;
};
