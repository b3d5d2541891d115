#pragma once
// The decoding side of the plug-in: encoded frames in, decoded pictures out
// to a sink, each with the per-frame image of the frame that completed it
// and a copy of the stream's settings. Not locked: one thread uses it at a
// time.
#include <cstdint>
#include <functional>
#include <memory>

#include "DecodedPicture.h"
#include "IVideoDecoder.h"

namespace vexwatermark {

class WatermarkDecoding {
 public:
  using PictureSink = std::function<void(DecodedPicture)>;

  explicit WatermarkDecoding(PictureSink sink);
  ~WatermarkDecoding();
  WatermarkDecoding(const WatermarkDecoding&) = delete;
  WatermarkDecoding& operator=(const WatermarkDecoding&) = delete;

  // Decoder for codec 1 (H.264) or 2 (H.265), replacing the current one;
  // false (and no decoder) for any other code.
  bool SetDecoder(int32_t codec);
  // One frame; false when there is no decoder, it refused the bytes or a
  // picture it completed could not be handed on.
  // `data` must be followed by AV_INPUT_BUFFER_PADDING_SIZE readable bytes.
  // A frame that completes no picture yet (decoder delay) is consumed; its
  // picture comes out with a later frame and keeps its own time stamp.
  bool Decode(const uint8_t* data, int32_t size, int64_t pts, const WaterMarkParam& frameImage);
  // Ends the stream: the pictures the decoder still holds go out, with the
  // last frame's image; the decoder then takes a new stream.
  void Drain();
  void Clear();

 private:
  // False when a picture could not be handed on.
  bool EmitPictures(const WaterMarkParam& frameImage);
  const std::shared_ptr<const AVCodecContext>& SettingsFor(const AVFrame& picture);

  PictureSink sink_;
  std::unique_ptr<IVideoDecoder> decoder_;
  std::shared_ptr<const AVCodecContext> settings_;
  WaterMarkParam lastImage_{};
};

}  // namespace vexwatermark
