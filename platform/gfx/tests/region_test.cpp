/*
 * Treats Region as a set of pixels, built from polygons, rounded rectangles or plain rectangles,
 * then combined and queried through Contains and Bounds. Right and bottom edges are exclusive, so
 * adjoining shapes share no pixel. Validity is checked apart from emptiness, because an oversized
 * polygon is an error and not an empty area.
 */
#include "vexor/gfx/region.h"
#include <gtest/gtest.h>

namespace vexgfx {
namespace {

// Built from points and not from a Rect, so the tests that use it exercise the polygon fill.
Region Square(int32_t left, int32_t top, int32_t size) {
  return Region::FromPolygon({{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}},
                             FillMode::Alternate);
}

TEST(GfxRegion, PolygonCoversThePixelsWhoseCentresAreInside) {
  Region r = Square(0, 0, 10);
  EXPECT_TRUE(r.IsValid());
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_TRUE(r.Contains({9, 9}));
  EXPECT_FALSE(r.Contains({10, 5}));
  EXPECT_FALSE(r.Contains({5, 10}));
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 10, 10}));
}

TEST(GfxRegion, TriangleLeavesOutTheFarCorner) {
  Region r = Region::FromPolygon({{0, 0}, {100, 0}, {0, 100}}, FillMode::Alternate);
  // The slanted side is x + y = 100: (10, 10) sums to 20 and is inside, while (90, 90) sums to 180
  // and is outside despite lying within the bounding box.
  EXPECT_TRUE(r.Contains({10, 10}));
  EXPECT_FALSE(r.Contains({90, 90}));
}

TEST(GfxRegion, SharedEdgeIsNoIntersectionButOverlapIs) {
  // The squares cover columns 0 to 9 and 10 to 19. Starting the second at 9 makes them share
  // column 9.
  EXPECT_TRUE(Square(0, 0, 10).Intersect(Square(10, 0, 10)).IsEmpty());
  EXPECT_FALSE(Square(0, 0, 10).Intersect(Square(9, 0, 10)).IsEmpty());
  EXPECT_TRUE(Square(0, 0, 10).Intersect(Square(500, 500, 10)).IsEmpty());
}

TEST(GfxRegion, AlternateAndWindingDifferInsideASelfOverlap) {
  // A five-pointed star drawn in one stroke: its centre is covered twice.
  std::vector<Point> star = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
  // A count of two is even, hence outside for Alternate, and not zero, hence inside for Winding.
  EXPECT_FALSE(Region::FromPolygon(star, FillMode::Alternate).Contains({50, 50}));
  EXPECT_TRUE(Region::FromPolygon(star, FillMode::Winding).Contains({50, 50}));
}

TEST(GfxRegion, DegenerateAndOversizedPolygons) {
  EXPECT_TRUE(Region::FromPolygon({{0, 0}, {5, 5}}, FillMode::Alternate).IsEmpty());
  EXPECT_TRUE(Region::FromPolygon({{0, 0}, {5, 5}, {10, 10}}, FillMode::Alternate).IsEmpty());
  Region huge = Region::FromPolygon({{0, 0}, {100000, 0}, {0, 10}}, FillMode::Alternate);
  EXPECT_FALSE(huge.IsValid());
  // An invalid operand must make the result invalid; an empty result would pass for "no overlap".
  EXPECT_FALSE(Square(0, 0, 10).Intersect(huge).IsValid());
}

TEST(GfxRegion, RoundRectCutsItsCorners) {
  Region r = Region::FromRoundRect({0, 0, 40, 30}, 20, 20);
  EXPECT_FALSE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({39, 29}));
  EXPECT_TRUE(r.Contains({20, 0}));
  EXPECT_TRUE(r.Contains({0, 15}));
  EXPECT_TRUE(r.Contains({20, 15}));
}

TEST(GfxRegion, SetOperations) {
  Region a(Rect{0, 0, 10, 10}), b(Rect{5, 0, 15, 10});
  EXPECT_EQ(a.Union(b).Bounds(), (Rect{0, 0, 15, 10}));
  EXPECT_EQ(a.Intersect(b).Bounds(), (Rect{5, 0, 10, 10}));
  EXPECT_EQ(a.Subtract(b).Bounds(), (Rect{0, 0, 5, 10}));
  // Columns 0 to 4 and 10 to 14 remain; column 7 is in both operands and drops out.
  Region x = a.Xor(b);
  EXPECT_TRUE(x.Contains({1, 1}));
  EXPECT_FALSE(x.Contains({7, 1}));
  EXPECT_TRUE(x.Contains({12, 1}));
  EXPECT_EQ(a.Offset(3, 4).Bounds(), (Rect{3, 4, 13, 14}));
}

}  // namespace
}  // namespace vexgfx
