/*
 * Draws through a DrawContext and reads single pixels back to pin down which ones each operation
 * touches. Most probes sit in pairs on either side of an edge, so a shape that grows or shifts by
 * one pixel fails. The surface tests build their own targets, while the fixture tests share the
 * set-up of a white 100 x 80 surface.
 */
#include "vexor/gfx/draw_context.h"
#include <gtest/gtest.h>
#include <vector>

namespace vexgfx {
namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kBlack = 0xFF000000;

// The test framework builds a new fixture for each test, so no drawing carries over from one to
// the next.
class GfxDrawContext : public ::testing::Test {
 protected:
  GfxDrawContext() : surface_(100, 80) { surface_.Clear(kWhite); }
  Surface surface_;
};

TEST(GfxSurface, BindsToAWindowBufferAndWritesIntoIt) {
  // A window buffer: 0xAARRGGBB, rows top-down, stride = width * 4.
  std::vector<uint32_t> buffer(20 * 10, 0xFF000000u);
  Surface bound = Surface::Bind(buffer.data(), 20, 10, 20 * 4);
  ASSERT_TRUE(bound.IsValid());
  {
    // The context is destroyed before the buffer is read directly, so the checks hold even if
    // drawing reaches the memory only at that point.
    DrawContext dc(bound);
    dc.FillRect({2, 3, 6, 5}, 0xFF123456);
  }
  // The index is y * 20 + x. The rectangle covers columns 2 to 5 and rows 3 to 4.
  EXPECT_EQ(buffer[3 * 20 + 2], 0xFF123456u);
  EXPECT_EQ(buffer[4 * 20 + 5], 0xFF123456u);
  EXPECT_EQ(buffer[5 * 20 + 5], 0xFF000000u);  // bottom edge excluded
  EXPECT_EQ(buffer[3 * 20 + 6], 0xFF000000u);  // right edge excluded
  EXPECT_EQ(buffer[2 * 20 + 2], 0xFF000000u);
}

TEST(GfxSurface, RejectsUnusableBuffers) {
  uint32_t pixel = 0;
  EXPECT_FALSE(Surface::Bind(nullptr, 1, 1, 4).IsValid());
  // Two pixels need 8 bytes a row, so a stride of 4 is too short.
  EXPECT_FALSE(Surface::Bind(&pixel, 2, 1, 4).IsValid());
  EXPECT_FALSE(Surface::Bind(&pixel, 0, 1, 4).IsValid());
  EXPECT_FALSE(Surface(0, 10).IsValid());
  // Refused for its width alone, as it would hold just one row.
  EXPECT_FALSE(Surface(100000, 1).IsValid());
  Surface invalid(0, 0);
  DrawContext dc(invalid);
  EXPECT_FALSE(dc.IsValid());
  dc.FillRect({0, 0, 5, 5}, kRed);  // harmless
  EXPECT_EQ(dc.GetPixel(0, 0), 0u);
}

TEST_F(GfxDrawContext, PixelsReadBackAsWritten) {
  DrawContext dc(surface_);
  // The colour is stored as given, alpha included, and is not blended over the white.
  dc.SetPixel(5, 6, 0x80FF0000);
  EXPECT_EQ(dc.GetPixel(5, 6), 0x80FF0000u);
  EXPECT_EQ(dc.GetPixel(6, 6), kWhite);
  // Reading outside the surface gives 0, which cannot be mistaken for the white background. Column
  // 100 is the first one past the right edge.
  EXPECT_EQ(dc.GetPixel(-1, 0), 0u);
  EXPECT_EQ(dc.GetPixel(100, 0), 0u);
}

TEST_F(GfxDrawContext, LineLeavesOutItsLastPixel) {
  DrawContext dc(surface_);
  dc.SetPen(Pen::Solid(kRed, 1));
  dc.MoveTo({10, 20});
  dc.LineTo({30, 20});
  EXPECT_EQ(dc.GetPixel(10, 20), kRed);
  EXPECT_EQ(dc.GetPixel(29, 20), kRed);
  EXPECT_EQ(dc.GetPixel(30, 20), kWhite);
  EXPECT_EQ(dc.GetPixel(20, 19), kWhite);
  EXPECT_EQ(dc.GetPixel(20, 21), kWhite);
  // The position moves to the end point although that pixel was not drawn, so the next line
  // carries on from there.
  EXPECT_EQ(dc.CurrentPosition(), (Point{30, 20}));
  dc.LineTo({30, 40});
  EXPECT_EQ(dc.GetPixel(30, 30), kRed);
  EXPECT_EQ(dc.GetPixel(30, 40), kWhite);
}

TEST_F(GfxDrawContext, RectangleOutlineWithHollowBrushLeavesTheInside) {
  DrawContext dc(surface_);
  dc.SetPen(Pen::Solid(kRed, 1));
  dc.SetBrush(Brush::Hollow());
  // Right and bottom are exclusive: the outline runs along columns 10 and 29 and rows 10 and 19.
  dc.Rectangle({10, 10, 30, 20});
  EXPECT_EQ(dc.GetPixel(10, 10), kRed);
  EXPECT_EQ(dc.GetPixel(29, 15), kRed);
  EXPECT_EQ(dc.GetPixel(20, 19), kRed);
  EXPECT_EQ(dc.GetPixel(30, 15), kWhite);
  EXPECT_EQ(dc.GetPixel(20, 20), kWhite);
  EXPECT_EQ(dc.GetPixel(20, 15), kWhite);
  dc.SetBrush(Brush::Solid(kBlue));
  dc.Rectangle({40, 10, 60, 20});
  EXPECT_EQ(dc.GetPixel(50, 15), kBlue);
  EXPECT_EQ(dc.GetPixel(40, 15), kRed);
}

TEST_F(GfxDrawContext, EllipseAndRoundRectFillInsideTheirCorners) {
  DrawContext dc(surface_);
  dc.SetPen(Pen::Solid(kRed, 1));
  dc.SetBrush(Brush::Solid(kGreen));
  dc.Ellipse({10, 10, 50, 50});
  EXPECT_EQ(dc.GetPixel(30, 30), kGreen);
  // This pixel is inside the bounding box but about 26 pixels from the centre (30, 30), beyond the
  // radius of 20.
  EXPECT_EQ(dc.GetPixel(11, 11), kWhite);
  EXPECT_EQ(dc.GetPixel(10, 30), kRed);
  dc.RoundRect({55, 10, 95, 50}, 20, 20);
  EXPECT_EQ(dc.GetPixel(75, 30), kGreen);
  EXPECT_EQ(dc.GetPixel(56, 11), kWhite);
  EXPECT_EQ(dc.GetPixel(75, 10), kRed);
}

TEST_F(GfxDrawContext, PolygonAndRegionFill) {
  DrawContext dc(surface_);
  dc.SetPen(Pen::None());
  dc.SetBrush(Brush::Solid(kBlue));
  // The slanted side is the line x + y = 60, so (15, 15) is inside and (45, 45) is beyond it.
  dc.Polygon({{10, 10}, {50, 10}, {10, 50}});
  EXPECT_EQ(dc.GetPixel(15, 15), kBlue);
  EXPECT_EQ(dc.GetPixel(45, 45), kWhite);
  // The region takes its colour from the argument and not from the blue brush. Its slanted side is
  // y = x - 50, which puts (85, 15) inside and (65, 35) outside.
  dc.FillRegion(Region::FromPolygon({{60, 10}, {90, 10}, {90, 40}}, FillMode::Alternate), 0xFF3C3C3C);
  EXPECT_EQ(dc.GetPixel(85, 15), 0xFF3C3C3Cu);
  EXPECT_EQ(dc.GetPixel(65, 35), kWhite);
}

TEST_F(GfxDrawContext, AngleArcRunsCounterClockwiseFromTheCurrentPoint) {
  DrawContext dc(surface_);
  dc.SetPen(Pen::Solid(kBlue, 3));
  dc.MoveTo({70, 40});
  // Angle 0 on this circle is (70, 40), the current point, so no joining line shows. Halfway
  // round, at 45 degrees, the arc passes 50 + 14 and 40 - 14, which is (64, 26).
  dc.AngleArc({50, 40}, 20, 0, 90);  // right to top
  EXPECT_EQ(dc.GetPixel(50, 20), kBlue);
  EXPECT_EQ(dc.GetPixel(64, 26), kBlue);
  EXPECT_EQ(dc.GetPixel(50, 60), kWhite);
  EXPECT_EQ(dc.GetPixel(30, 40), kWhite);
  EXPECT_EQ(dc.CurrentPosition(), (Point{50, 20}));
}

TEST_F(GfxDrawContext, PictureArcRunsClockwise) {
  DrawContext dc(surface_);
  dc.SetAntialias(true);
  dc.SetPen(Pen::Solid(kBlue, 4));
  // The box is given as position and size, so the centre is (50, 40) and the radius 20. The same
  // angles as in AngleArc lead down to (50, 60) here, not up to (50, 20).
  dc.DrawArc({30, 20, 40, 40}, 0, 90);  // right to bottom
  EXPECT_EQ(dc.GetPixel(50, 60), kBlue);
  EXPECT_EQ(dc.GetPixel(50, 20), kWhite);
}

TEST_F(GfxDrawContext, NotXorPenDrawnTwiceRestoresTheScreen) {
  DrawContext dc(surface_);
  // Colours the left half only, so that the outline below crosses two different backgrounds.
  dc.FillRect({0, 0, 50, 80}, 0xFF336699);
  Surface before = surface_.Clone();
  dc.SetPen(Pen::Solid(kRed, 2));
  dc.SetBrush(Brush::Hollow());
  dc.SetRasterOp(RasterOp::NotXorPen);
  dc.Rectangle({20, 20, 70, 60});
  // NOT(red XOR white) is red; NOT(0xFF0000 XOR 0x336699) is 0x339966.
  EXPECT_EQ(dc.GetPixel(60, 20), kRed);
  EXPECT_EQ(dc.GetPixel(30, 20), 0xFF339966u);
  EXPECT_EQ(dc.GetPixel(45, 40), 0xFF336699u);  // inside the hollow outline
  // NOT(pen XOR NOT(pen XOR screen)) is the screen again, so the same call erases the outline.
  dc.Rectangle({20, 20, 70, 60});
  // Compares the whole surface, which also catches stray pixels away from the outline. The
  // assertion stops at the first difference.
  for (int32_t y = 0; y < surface_.Height(); ++y) {
    for (int32_t x = 0; x < surface_.Width(); ++x) {
      ASSERT_EQ(surface_.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
    }
  }
}

TEST_F(GfxDrawContext, ClipKeepsDrawingInsideAndRestoreWidensIt) {
  DrawContext dc(surface_);
  dc.Save();
  // Made after Save, so Restore undoes this clip and the narrower one that follows.
  dc.IntersectClip(Rect{10, 10, 20, 20});
  dc.FillRect({0, 0, 100, 80}, kRed);
  EXPECT_EQ(dc.GetPixel(15, 15), kRed);
  EXPECT_EQ(surface_.GetPixel(25, 15), kWhite);
  dc.IntersectClip(Rect{15, 15, 40, 40});
  // Clips combine by intersection: 10 to 20 and 15 to 40 leave 15 to 20 on both axes.
  EXPECT_EQ(dc.ClipRegion().Bounds(), (Rect{15, 15, 20, 20}));
  dc.Restore();
  EXPECT_EQ(dc.ClipRegion().Bounds(), surface_.Bounds());
  dc.IntersectRoundClip({40, 40, 80, 80}, 20, 20);
  dc.FillRect({0, 0, 100, 80}, kBlue);
  EXPECT_EQ(surface_.GetPixel(60, 60), kBlue);
  // The corner of the clip's bounding box is cut off by the rounding, so it stays white.
  EXPECT_EQ(surface_.GetPixel(40, 40), kWhite);
}

TEST_F(GfxDrawContext, BitBltCopiesOrsAndKeepsToTheSource) {
  Surface source(10, 10);
  source.Clear(0xFF00FF00);
  source.SetPixel(0, 0, 0x00000000);
  DrawContext dc(surface_);
  dc.FillRect({0, 0, 100, 80}, 0xFF800000);
  // Asks for 20 x 20 pixels from a 10 x 10 source, so only columns and rows 5 to 14 are written.
  dc.BitBlt({5, 5}, 20, 20, source, {0, 0}, BlitOp::Copy);
  EXPECT_EQ(surface_.GetPixel(5, 5), 0u);  // alpha copied as is
  EXPECT_EQ(surface_.GetPixel(14, 14), kGreen);
  EXPECT_EQ(surface_.GetPixel(15, 15), 0xFF800000u);  // past the source
  dc.BitBlt({30, 5}, 10, 10, source, {0, 0}, BlitOp::Paint);
  // Paint ORs the channels: 800000 with 00FF00 gives 80FF00.
  EXPECT_EQ(surface_.GetPixel(35, 8), 0xFF80FF00u);
  EXPECT_EQ(surface_.GetPixel(30, 5), 0xFF800000u);  // transparent black ORs nothing
}

TEST_F(GfxDrawContext, BitBltWithinOneSurfaceHandlesOverlap) {
  DrawContext dc(surface_);
  for (int32_t x = 0; x < 10; ++x) dc.SetPixel(x, 0, MakeArgb(0xFF, uint8_t(x * 20), 0, 0));
  // The target starts three pixels into the source. A plain copy from left to right would
  // overwrite pixels 3 to 9 before reading them and repeat 0, 20, 40.
  dc.BitBlt({3, 0}, 10, 1, surface_, {0, 0});
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(RedOf(surface_.GetPixel(x + 3, 0)), x * 20) << x;
}

TEST_F(GfxDrawContext, AlphaBlendMixesByConstantAndPixelAlpha) {
  Surface source(4, 4);
  source.Clear(0xFF000000);
  source.SetPixel(0, 0, 0x00000000);
  DrawContext dc(surface_);
  dc.AlphaBlend({0, 0, 4, 4}, source, {0, 0, 4, 4}, 128);
  Argb mixed = surface_.GetPixel(2, 2);
  // Black at 128 of 255 over white leaves 255 * 127 / 255 = 127.
  EXPECT_NEAR(RedOf(mixed), 127, 2);
  EXPECT_EQ(AlphaOf(mixed), 255);
  // The source pixel here has zero alpha, so the white below it stays.
  EXPECT_EQ(surface_.GetPixel(0, 0), kWhite);
  EXPECT_EQ(surface_.GetPixel(4, 4), kWhite);
}

TEST_F(GfxDrawContext, StretchAndTransparentBlt) {
  Surface source(2, 2);
  source.Clear(kBlue);
  source.SetPixel(1, 1, 0xFFFF00FF);
  DrawContext dc(surface_);
  // The source rectangle is a single blue pixel, spread over 20 x 20. The magenta one next to it
  // must not bleed in.
  dc.StretchBlt({10, 10, 30, 30}, source, {0, 0, 1, 1});
  EXPECT_EQ(surface_.GetPixel(10, 10), kBlue);
  EXPECT_EQ(surface_.GetPixel(29, 29), kBlue);
  EXPECT_EQ(surface_.GetPixel(30, 30), kWhite);
  // Each source pixel covers 10 x 10 of the target, so (55, 25) falls on the magenta pixel that
  // matches the key.
  dc.TransparentBlt({40, 10, 60, 30}, source, {0, 0, 2, 2}, 0xFFFF00FF);
  EXPECT_EQ(surface_.GetPixel(42, 12), kBlue);
  EXPECT_EQ(surface_.GetPixel(55, 25), kWhite);  // keyed out
}

TEST_F(GfxDrawContext, TransformMovesPictureDrawing) {
  DrawContext dc(surface_);
  dc.Translate(50, 40);
  dc.Rotate(90);
  // A local point (x, y) lands on (50 - y, 40 + x), so the bar covers columns 45 to 49 and rows 40
  // to 59. Without the rotation it would have covered (60, 42).
  dc.FillRectangle({0, 0, 20, 5}, kRed);  // now points down from (50, 40)
  EXPECT_EQ(surface_.GetPixel(47, 55), kRed);
  EXPECT_EQ(surface_.GetPixel(60, 42), kWhite);
  dc.ResetTransform();
  dc.FillRectangle({0, 0, 2, 2}, kGreen);
  EXPECT_EQ(surface_.GetPixel(1, 1), kGreen);
}

TEST_F(GfxDrawContext, PictureFillPolygonBlendsItsAlpha) {
  DrawContext dc(surface_);
  dc.FillRect({0, 0, 100, 80}, kBlack);
  dc.FillPolygon({{10, 10}, {60, 10}, {60, 60}, {10, 60}}, 0x96C8C8C8);
  Argb mixed = surface_.GetPixel(30, 30);
  // 200 * 150 / 255 is about 117 over black.
  EXPECT_NEAR(RedOf(mixed), 0xC8 * 0x96 / 255, 2);
  EXPECT_EQ(surface_.GetPixel(70, 30), kBlack);
  dc.SetPen(Pen::Solid(kRed, 2));
  dc.DrawLines({{10, 70}, {50, 70}, {50, 75}});
  EXPECT_EQ(surface_.GetPixel(30, 70), kRed);
  EXPECT_EQ(surface_.GetPixel(50, 73), kRed);
  EXPECT_EQ(surface_.GetPixel(30, 74), kBlack);  // an open polyline has no closing edge
}

TEST_F(GfxDrawContext, DashedPenLeavesGaps) {
  DrawContext dc(surface_);
  dc.SetPen(Pen::Dashed(kRed, 1, {3, 4}));
  dc.MoveTo({0, 10});
  dc.LineTo({70, 10});
  // 3 on, 4 off from the start.
  for (int32_t x = 0; x < 70; ++x) {
    // The pattern repeats every 3 + 4 = 7 pixels, so columns 0 to 2 are red, 3 to 6 white and 7
    // red again.
    EXPECT_EQ(surface_.GetPixel(x, 10), x % 7 < 3 ? kRed : kWhite) << x;
  }
}

}  // namespace
}  // namespace vexgfx
