/*
 * Checks the line drawing functions on small buffers by comparing exactly which pixels change and
 * to what. RGB lines are compared as whole sets of coordinates, YUV lines by sampling the three
 * planes, and refused calls by their status, their log lines and an untouched buffer.
 */
#include "videorender/LineDrawing.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "vexor/base/debug_output.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;
using Pixels = std::set<std::pair<int, int>>;

// Returns the coordinates that took the line's colour. The buffer starts at zero, which differs
// from that colour, and a set makes the comparison independent of drawing order.
Pixels DrawnRgb(uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  std::vector<uint32_t> buffer(width * height, 0);
  EXPECT_EQ(drawLineInRGB(buffer.data(), width, height, x0, y0, x1, y1, 0xFFEEE322), 0);
  Pixels drawn;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (buffer[y * width + x] == 0xFFEEE322) drawn.insert({static_cast<int>(x), static_cast<int>(y)});
    }
  }
  return drawn;
}

TEST(VideoRenderLines, SupercoverLinesIncludeBothPixelsAtAnExactCorner) {
  struct Case {
    uint32_t x0, y0, x1, y1;
    Pixels expected;
  };
  // A line that passes exactly through a pixel corner takes both neighbours. From (0,0) to (2,2)
  // it meets the corner at (0.5, 0.5), so (1,0) and (0,1) are both drawn. The second case reverses
  // the first and must give the same set.
  const Case cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {3, 1}}},
      {0, 0, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      {1, 0, 1, 3, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {1, 3}}},  // corner at (0.5, 1.5)
      {2, 2, 2, 2, {{2, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawnRgb(4, 4, c.x0, c.y0, c.x1, c.y1), c.expected) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
  }
}

TEST(VideoRenderLines, YuvLinesUseVideoRangeColoursAndHalfResolutionChroma) {
  struct Case {
    uint32_t colour;
    uint8_t y, u, v;
  };
  for (const Case& c : {Case{0x000000, 16, 128, 128}, Case{0xFF0000, 81, 90, 239}, Case{0xFFFFFF, 235, 128, 128}}) {
    // The fill value 1 is none of the expected samples, so a sample still at 1 was not written.
    std::vector<uint8_t> luma(8 * 4, 1), cb(4 * 2, 1), cr(4 * 2, 1);
    VideoPicture picture;
    picture.planes[0] = luma.data();
    picture.planes[1] = cb.data();
    picture.planes[2] = cr.data();
    picture.lineSizes[0] = 8;
    picture.lineSizes[1] = picture.lineSizes[2] = 4;
    ASSERT_EQ(drawLineInYUV(&picture, 8, 4, 0, 3, 7, 3, c.colour), 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(luma[3 * 8 + x], c.y);
    EXPECT_EQ(luma[2 * 8], 1) << "other rows untouched";
    // Luma row 3 maps to chroma row 3 / 2 = 1, so the 8-pixel line covers the four samples of that
    // row and leaves chroma row 0 alone.
    EXPECT_EQ(cb[1 * 4 + 3], c.u);
    EXPECT_EQ(cr[1 * 4 + 0], c.v);
    EXPECT_EQ(cb[0], 1);
  }
}

TEST(VideoRenderLines, PointsOutsideThePictureAreRefusedAndLogged) {
  std::vector<uint32_t> buffer(16, 0);
  vexbase::DebugOutputCapture log;
  // Coordinates are zero-based, so 4 is one past the last column or row of a 4x4 buffer. Either
  // end point being outside is enough for a refusal.
  EXPECT_EQ(drawLineInRGB(buffer.data(), 4, 4, 4, 0, 0, 0, 1), kLineBadArgument);
  EXPECT_EQ(drawLineInRGB(buffer.data(), 4, 4, 0, 0, 0, 4, 1), kLineBadArgument);
  EXPECT_EQ(drawLineInYUV(nullptr, 4, 4, 0, 0, 1, 1, 0), kLineBadArgument);
  const std::vector<std::string> lines = log.Lines();
  // Three calls are refused but only the two with a bad point are logged.
  ASSERT_EQ(lines.size(), 2u) << "the null picture writes no line";
  EXPECT_NE(lines[0].find("VEXError"), std::string::npos);
  EXPECT_NE(lines[0].find("illegal rectangle 4 0 0 0 (4 4)"), std::string::npos);
  for (uint32_t pixel : buffer) EXPECT_EQ(pixel, 0u);
}

}  // namespace
}  // namespace videorender_test
