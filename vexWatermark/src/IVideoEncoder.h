#pragma once
// The plug-in's own H.264 encoder interface (the player library has another
// one of the same name; each stays inside its library).
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace vexwatermark {

class IVideoEncoder {
 public:
  virtual ~IVideoEncoder() = default;
  // Drains nothing; releases the encoder.
  virtual bool Close() = 0;
  // Ends the stream: the packets still held come out of GetEncodedFrame;
  // the encoder takes no pictures after it.
  virtual bool Finish() = 0;
  // 0 when the picture was taken; 1 when it was refused (no encoder open, a
  // picture of another size or format, or the encoder's refusal).
  virtual int PushYuvFrame(AVFrame* picture) = 0;
  // 0 with `*out` set to a packet valid until the next call; 1 when the
  // encoder needs more input or has ended; -1 on an encoding error.
  virtual int GetEncodedFrame(AVPacket** out) = 0;
};

// Stores an H.264 encoder for pictures shaped like `settings` (the decoder's
// context) through `out`: the hardware encoder when it opens, else the
// software one. False, storing nothing, when `*out` is already set, there
// are no settings, or neither encoder opens.
bool CreateVideoEncoder(IVideoEncoder** out, const AVCodecContext* settings);

}  // namespace vexwatermark
