#pragma once
// H.264 encoders of watermarked recording, over libavcodec. The settings
// are an FFmpeg codec context of the source stream: width, height, frame
// rate, GOP size, B-frames, bit rate and a few rate-control fields. The
// encoder keeps to a bit rate over its whole quantiser range: the source's
// (bits per second, measured on the stream) when it is given, so a
// re-encoded recording is as large as the stream it was made from.
//
//   InitCtx(settings, sourceBitRate)  opens the encoder; true when open
//   KeepToBitRate(bitsPerSecond)      the rate from the next picture on
//                                     (the source's, better measured)
//   PushYuvFrame(picture)  hands a planar YUV 4:2:0 picture (its pts in
//                          milliseconds) to the encoder; null ends the
//                          stream. False when refused or not open.
//   GetEncodedFrame(&out)  0 *out is the next packet (valid until the next
//                          call), 1 the encoder needs more input or has
//                          ended, -1 on failure and whenever not open
//   Finish()               false
//   Close()                releases the encoder; true
// One thread uses an encoder at a time.
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class IVideoEncoder {
 public:
  virtual ~IVideoEncoder() = default;
  virtual bool InitCtx(AVCodecContext* settings, int32_t sourceBitRate) = 0;
  virtual void KeepToBitRate(int32_t bitsPerSecond) = 0;
  virtual bool Close() = 0;
  virtual bool Finish() = 0;
  virtual bool PushYuvFrame(AVFrame* picture) = 0;
  virtual int32_t GetEncodedFrame(AVPacket** out) = 0;
};

// False when *out is already set. Tries the hardware encoder while the
// process has not yet seen it fail, then libavcodec's default H.264
// encoder; true with *out set when one opened, else false with *out null.
bool CreateVideoEncoder(IVideoEncoder** out, AVCodecContext* settings, int32_t sourceBitRate);
// False when *encoder is null; else deletes it and clears the pointer.
bool DestroyEncoder(IVideoEncoder** encoder);
// Whether CreateVideoEncoder still tries the hardware encoder: true until
// its first failure in this process.
bool HardwareVideoEncoderEnabled();
