#pragma once
// A decoded picture on its way from the decoding thread to the overlay and
// the encoder: its own reference to the picture, the per-frame image of the
// frame that completed it, and the stream's settings as they were then (the
// encoder is shaped after them; the decoder's own context keeps changing on
// the decoding thread).
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

#include "vexwatermark/IVEXWaterMarks.h"

struct AVCodecContext;

namespace vexwatermark {

struct FrameRelease {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using OwnedFrame = std::unique_ptr<AVFrame, FrameRelease>;

struct DecodedPicture {
  OwnedFrame picture;
  WaterMarkParam frameImage{};
  std::shared_ptr<const AVCodecContext> settings;
};

}  // namespace vexwatermark
