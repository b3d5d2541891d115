// The account watermark picture, read back from its PNG: size, clear
// background, colour and alpha of the brush, and the twelve copies along
// rows turned by -30 degrees about the middle of the left edge.
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>

#include <cmath>
#include <filesystem>

#include "cash/overlay/picture_mark.h"
#include "testkit/fake_fixture.h"

namespace {

using FrontdeskPictureMarkTest = FrontdeskUiTest;

// Where a point of the turned drawing lands on the picture.
struct MarkPoint {
  int x;
  int y;
};
// Turns a point given along and across the slanted rows into picture pixels, with the pivot at the
// middle of the left edge. With the angle of -30 degrees and a height of 1080, (240, 180) gives x
// = 208 + 90 = 298 and y = 540 - 120 + 156 = 576, so moving along a row climbs to the right.
MarkPoint OnPicture(double along, double across) {
  const double angle = CPictureMark::kWatermarkAngle * M_PI / 180.0;
  return MarkPoint{static_cast<int>(std::lround(along * std::cos(angle) - across * std::sin(angle))),
                   static_cast<int>(std::lround(CPictureMark::kWatermarkHeight / 2.0 + along * std::sin(angle) +
                                                across * std::cos(angle)))};
}

// Inked pixels within `reach` of a point of the turned drawing, along and
// across its rows.
int InkAround(const vexgfx::Picture& picture, double along, double across, int reachAlong, int reachAcross) {
  int ink = 0;
  // Every second step along is enough to find text. Rounding can put two samples on one pixel, so
  // the result counts samples with ink, not distinct pixels.
  for (int a = -reachAlong; a <= reachAlong; a += 2) {
    for (int c = -reachAcross; c <= reachAcross; ++c) {
      const MarkPoint point = OnPicture(along + a, across + c);
      ink += vexgfx::AlphaOf(picture.surface().GetPixel(point.x, point.y)) > 0;
    }
  }
  return ink;
}

bool Inside(MarkPoint point, int margin) {
  return point.x >= margin && point.y >= margin && point.x < CPictureMark::kWatermarkWidth - margin &&
         point.y < CPictureMark::kWatermarkHeight - margin;
}

TEST_F(FrontdeskPictureMarkTest, TheTextIsPaintedTwelveTimesAlongTurnedRowsOnAClearPicture) {
  const std::string path = DataFolder() + "mark.png";
  // Red, green and blue in the upper bytes, alpha 0x80 in the lowest.
  ASSERT_EQ(CPictureMark::DrawTradeInfo(0xFF000080u, vexbase::Utf8ToWide(path), L"dana", 35), 0);
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(path);
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->Width(), 1920);
  ASSERT_EQ(picture->Height(), 1080);

  int solid = 0;
  // One line in three is read, so the total below stands for about a third of the solid pixels.
  for (int y = 0; y < picture->Height(); y += 3) {
    for (int x = 0; x < picture->Width(); ++x) {
      const vexgfx::Argb pixel = picture->surface().GetPixel(x, y);
      if (vexgfx::AlphaOf(pixel) == 0) continue;
      // One step above the brush's 0x80 is allowed for rounding.
      ASSERT_LE(vexgfx::AlphaOf(pixel), 0x81) << x << "," << y << ": never more opaque than the brush";
      // Holds for the thin edge pixels of the letters too: smoothing may lower their alpha but
      // must not darken their red.
      ASSERT_GE(vexgfx::RedOf(pixel), 0xF0) << x << "," << y;
      solid += vexgfx::AlphaOf(pixel) >= 0x7E && vexgfx::GreenOf(pixel) < 8 && vexgfx::BlueOf(pixel) < 8;
    }
  }
  EXPECT_GT(solid, 500) << "half-transparent red text";

  int cellsSeen = 0;
  for (int row = 0; row < 3; ++row) {
    const double across = row * 360 + 180;
    for (int column = 0; column < 4; ++column) {
      const double along = column * 480 + 240;
      // A margin of 60 drops three centres: column 3 of row 0 at y = -144, column 0 of row 2 at y
      // = 1199, and column 3 of row 2 at x = 1905, too near the right edge.
      if (!Inside(OnPicture(along, across), 60)) continue;
      ++cellsSeen;
      EXPECT_GT(InkAround(*picture, along, across, 30, 10), 20) << "the copy in cell " << column << "," << row;
      // Looks 130 to 170 from the centre, still inside the cell, whose half width is 240.
      EXPECT_EQ(InkAround(*picture, along + 150, across, 20, 10), 0) << "centred, short text: clear beside it";
    }
  }
  EXPECT_EQ(cellsSeen, 9) << "the other three lie partly off the picture";
  // Cells are 360 high, so these are the upper borders of the three rows; each is followed over
  // the whole 1920 in a band of 3 to either side.
  for (const double between : {0.0, 360.0, 720.0}) {
    EXPECT_EQ(InkAround(*picture, 960, between, 960, 3), 0) << "nothing between the rows at " << between;
  }
  EXPECT_EQ(picture->surface().GetPixel(0, 0), 0u);
  EXPECT_EQ(picture->surface().GetPixel(1919, 1079), 0u);
}

TEST_F(FrontdeskPictureMarkTest, ThePictureIsReplacedWholeAndAnUnwritableFolderIsAFailure) {
  const std::string path = DataFolder() + "mark.png";
  ASSERT_EQ(CPictureMark::DrawTradeInfo(0x0000FFFFu, vexbase::Utf8ToWide(path), L"first", 20), 0);
  ASSERT_EQ(CPictureMark::DrawTradeInfo(0x0000FFFFu, vexbase::Utf8ToWide(path), L"second text", 70), 0);
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(path);
  ASSERT_TRUE(picture.has_value());
  // Samples 70 to 130 right of the first cell's centre.
  EXPECT_GT(InkAround(*picture, 240 + 100, 180, 30, 20), 0) << "the longer, larger text of the second call";
  int files = 0;
  // Matches on part of the name, so a leftover whose name is built from the target's would be
  // counted as well.
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
    files += entry.path().filename().string().find("mark") != std::string::npos;
  }
  EXPECT_EQ(files, 1) << "no temporary file stays behind";
  EXPECT_EQ(CPictureMark::DrawTradeInfo(0x0000FFFFu, vexbase::Utf8ToWide(DataFolder() + "none/mark.png"), L"x", 20),
            -1);
}

}  // namespace
