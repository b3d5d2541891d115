#pragma once
// The watermark's image file read as the overlay takes it: 4:2:0 colour
// with opacity, stretched to the picture unless that is 1920 x 1080 (then
// at the image's own size).
#include <memory>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

namespace VEX_Common_Player {

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;

// Null, and `why`, when the file cannot be read as an image.
FramePointer ReadWatermarkPicture(const std::string& path, int width, int height, std::string* why);

// The same through the filter graph's movie source, which reads any image
// format FFmpeg knows.
FramePointer ReadWatermarkThroughGraph(const std::string& path, int width, int height, std::string* why);

}  // namespace VEX_Common_Player
