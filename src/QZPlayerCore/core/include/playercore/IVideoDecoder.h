#pragma once
// Software decoding of H.264 and H.265 into FFmpeg frames in system memory.
// Decoding keeps "one packet in, at most one picture out": a picture the
// decoder holds back (reordering) comes out with a later packet, and
// DrainFrame hands out what is left once the stream ends.
#include <cstdint>

#include "playercore/CDecoderData.h"

struct AVCodecContext;
struct AVCodecParameters;

class IVideoDecoder : public CDecoderData {
 public:
  ~IVideoDecoder() override = default;
  virtual bool InitWithExtradata(const uint8_t*, int32_t) { return false; }
  virtual bool Init() { return false; }
  virtual bool Release() { return false; }
  virtual bool ReInit() { return false; }
  // True when a picture came out of this packet.
  virtual bool PushEncodedFrame(const uint8_t*, int32_t) { return false; }
  // The picture of the last call (valid until the next one); false when the
  // decoder is closed or out is null.
  virtual bool GetDecodedFrame(AVFrame**) { return false; }
  // Hands out one picture the decoder still holds after the last packet;
  // false once none is left, the decoder then taking new packets again.
  virtual bool DrainFrame() { return false; }
};

// Each fails (false) only when *out is already set; otherwise it stores the
// new decoder (null when memory ran out) and answers true.
// A closed decoder for an FFmpeg codec id (AV_CODEC_ID_H264, AV_CODEC_ID_HEVC).
bool CreateVideoDecoder(IVideoDecoder** out, int codecId);
// A decoder opened at once from a stream's codec context (copied).
bool CreateVideoDecoderFromContext(IVideoDecoder** out, const AVCodecContext* context);
// A decoder opened at once from the codec parameters a demuxer hands out.
bool CreateVideoDecoderFromParameters(IVideoDecoder** out, const AVCodecParameters* parameters);
