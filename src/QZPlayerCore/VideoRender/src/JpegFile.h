#pragma once
// A JPEG file of a video-range planar 4:2:0 picture (FFmpeg's MJPEG encoder
// and muxer), the colours converted to the full range JPEG has. A file
// whose writing failed is removed. 0, or the failing step's code (logged).
#include <cstdint>
#include <string_view>

namespace VEX_Common_Player {

int WriteJpegFile(std::string_view path, const uint8_t* const planes[3], const int lineSizes[3], int width,
                  int height);

}  // namespace VEX_Common_Player
