#pragma once
// Pictures painted from the account and the cash records: the on-screen
// watermark that the players burn into the live video.
#include <cstdint>
#include <string>

class CPictureMark {
 public:
  static constexpr int kWatermarkWidth = 1920;
  static constexpr int kWatermarkHeight = 1080;
  static constexpr int kWatermarkCellWidth = 480;
  static constexpr int kWatermarkCellHeight = 360;
  static constexpr double kWatermarkAngle = -30;

  // Paints `text` twelve times, bold at `size` pixels, in cells of
  // 480 x 360 turned by -30 degrees about the middle of the left edge of a
  // transparent 1920 x 1080 picture, and saves it as PNG at `path` (written
  // aside and renamed, so a reader never sees half a picture). `colour`
  // holds red, green and blue in its upper three bytes and alpha in the
  // lowest. 0 when saved, -1 when the picture could not be written.
  static int DrawTradeInfo(uint32_t colour, const std::wstring& path, const std::wstring& text, int size);
};
