/*
 * Draws one-pixel lines straight into a planar YUV picture or a packed 32-bit pixel buffer. Both
 * entry points check their pointers and then both end points, and hand the same line walk a lambda
 * that stores the colour, so the two formats cover identical pixels. The walk does no bounds
 * checks of its own: every pixel it plots lies in the rectangle spanned by the end points, which
 * is why these must be checked first.
 */
#include "videorender/LineDrawing.h"

#include <cstdlib>

#include "mediakit/vex_log.h"

namespace VEX_Common_Player {
namespace {

bool InsidePicture(uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  // Coordinates are unsigned, so a negative value converted by a caller arrives huge and fails
  // here; a width or height of 0 rejects every point.
  if (x0 < width && x1 < width && y0 < height && y1 < height) return true;
  VEX_ERROR("illegal rectangle %u %u %u %u (%u %u)", x0, y0, x1, y1, width, height);
  return false;
}

// Walks the supercover line from (x0, y0) to (x1, y1), calling plot(x, y)
// for every pixel it passes through.
template <typename Plot>
void Supercover(int x0, int y0, int x1, int y1, Plot plot) {
  plot(x0, y0);
  int dx = x1 - x0, dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  dx = std::abs(dx);
  dy = std::abs(dy);
  const bool yMajor = dx < dy;
  const int major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  const int stepMajor = yMajor ? sy : sx, stepMinor = yMajor ? sx : sy;
  int a = yMajor ? y0 : x0, b = yMajor ? x0 : y0;  // major and minor coordinates
  const auto at = [&](int majorValue, int minorValue) {
    if (yMajor) {
      plot(minorValue, majorValue);
    } else {
      plot(majorValue, minorValue);
    }
  };
  // The error starts at half of twiceMajor, the middle of a pixel, which keeps the arithmetic in
  // integers.
  int error = major, previous = major;
  const int twiceMajor = 2 * major, twiceMinor = 2 * minor;
  for (int step = 0; step < major; ++step) {
    a += stepMajor;
    error += twiceMinor;
    if (error > twiceMajor) {
      b += stepMinor;
      error -= twiceMajor;
      // On a minor step the sum tells which side of the pixel corner the line passes. From (0, 0)
      // to (3, 2) the first step has error 1 and previous 3: 4 < 6, so (1, 0) is plotted before
      // (1, 1). Equality means the line goes exactly through the corner, and both neighbours are
      // plotted.
      const int sum = error + previous;
      if (sum < twiceMajor) {
        at(a, b - stepMinor);
      } else if (sum > twiceMajor) {
        at(a - stepMajor, b);
      } else {
        at(a, b - stepMinor);
        at(a - stepMajor, b);
      }
    }
    at(a, b);
    previous = error;
  }
}

// Truncates, without clamping: the weights used below keep 8-bit channels within 16 to 239. Pure
// red gives Y 81, U 90, V 239.
uint8_t VideoRange(double value) { return static_cast<uint8_t>(static_cast<int>(value)); }

}  // namespace

int drawLineInYUV(VideoPicture* picture, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1,
                  uint32_t y1, uint32_t colour) {
  if (!picture || !picture->planes[0] || !picture->planes[1] || !picture->planes[2]) return kLineBadArgument;
  if (!InsidePicture(width, height, x0, y0, x1, y1)) return kLineBadArgument;
  const double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  const uint8_t y = VideoRange(0.257 * r + 0.504 * g + 0.098 * b + 16);
  const uint8_t u = VideoRange(-0.148 * r - 0.291 * g + 0.439 * b + 128);
  const uint8_t v = VideoRange(0.439 * r - 0.368 * g - 0.071 * b + 128);
  Supercover(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1),
             [&](int x, int row) {
               // Chroma is halved both ways, so pixel (5, 3) sets the chroma sample at (2, 1),
               // which also tints the other pixels sharing it.
               picture->planes[0][static_cast<ptrdiff_t>(row) * picture->lineSizes[0] + x] = y;
               picture->planes[1][static_cast<ptrdiff_t>(row / 2) * picture->lineSizes[1] + x / 2] = u;
               picture->planes[2][static_cast<ptrdiff_t>(row / 2) * picture->lineSizes[2] + x / 2] = v;
             });
  return 0;
}

int drawLineInRGB(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1,
                  uint32_t y1, uint32_t value) {
  if (!pixels) return kLineBadArgument;
  if (!InsidePicture(width, height, x0, y0, x1, y1)) return kLineBadArgument;
  Supercover(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1),
             [&](int x, int y) { pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = value; });
  return 0;
}

}  // namespace VEX_Common_Player
