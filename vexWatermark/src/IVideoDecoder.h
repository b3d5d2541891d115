#pragma once
// The plug-in's own decoder interface (the player library has another one of
// the same name; each stays inside its library).
#include <cstdint>

struct AVCodecContext;
struct AVFrame;

namespace vexwatermark {

class IVideoDecoder {
 public:
  virtual ~IVideoDecoder() = default;
  // Opens the decoder; true at once when already open.
  virtual bool Init() = 0;
  // Closes it; a closed decoder decodes nothing.
  virtual bool Release() = 0;
  virtual bool ReInit() = 0;
  // Sends one access unit, stamped with `pts`. `data` must be followed by
  // AV_INPUT_BUFFER_PADDING_SIZE readable bytes. False when closed or when
  // the decoder refuses the bytes.
  virtual bool PushEncodedFrame(const uint8_t* data, int32_t size, int64_t pts) = 0;
  // Ends the stream: the pictures still held come out of GetDecodedFrame,
  // after which the decoder takes a new stream.
  virtual bool Drain() = 0;
  // The next decoded picture, valid until the next call or Release; false
  // when none is ready (or `out` is null).
  virtual bool GetDecodedFrame(AVFrame** out) = 0;
  // Null while closed.
  virtual AVCodecContext* GetCodecContext() = 0;
};

// Store a new H.264 or H.265 decoder (already opened, or closed when opening
// failed) through `out`; false, storing nothing, when `*out` is already set.
bool CreateH264Decoder(IVideoDecoder** out);
bool CreateH265Decoder(IVideoDecoder** out);

}  // namespace vexwatermark
