#pragma once
// A JPEG file of a video-range planar 4:2:0 picture (FFmpeg's MJPEG encoder
// and muxer), the colours converted to the full range JPEG has. A file
// whose writing failed (a full disk included) is removed, so no cut or
// empty picture stays. 0, or the failing step's code (logged):
// kJpegNotWritten when the disk did not take the encoded picture.
#include <cstdint>
#include <string_view>

namespace VEX_Common_Player {

inline constexpr int kJpegNotWritten = 8;

int WriteJpegFile(std::string_view path, const uint8_t* const planes[3], const int lineSizes[3], int width,
                  int height);

}  // namespace VEX_Common_Player
