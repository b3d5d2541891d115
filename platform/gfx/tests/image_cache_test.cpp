/*
 * Exercises the picture cache and the descriptor strings that DrawImage understands. The fixture
 * writes a small nine-patch PNG to a temporary folder and points the cache at it, so lookups go
 * through real files. The caching tests compare sizes and pointers. The drawing tests probe pixels
 * on both sides of each border where corners, edges and centre meet.
 */
#include "vexor/gfx/image_cache.h"
#include "vexor/gfx/image_codec.h"
#include "vexor/gfx/image_draw.h"
#include "vexor/testsupport/temp_dir.h"
#include <gtest/gtest.h>
#include <filesystem>

namespace vexgfx {
namespace {

constexpr Argb kCacheWhite = 0xFFFFFFFF;
constexpr Argb kCorner = 0xFFFF0000, kEdge = 0xFF00FF00, kCentre = 0xFF0000FF, kKey = 0xFFFF00FF;

// A 9 x 9 nine-patch picture: 3-pixel red corners, green edges, blue centre,
// one magenta pixel in the middle.
Surface NinePatch() {
  Surface s(9, 9);
  for (int32_t y = 0; y < 9; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      bool edgeX = x < 3 || x >= 6, edgeY = y < 3 || y >= 6;
      // Near a border on both axes is a corner, on one axis an edge, on neither the centre: (1, 1)
      // is red, (4, 1) green and (3, 3) blue.
      s.SetPixel(x, y, edgeX && edgeY ? kCorner : (edgeX || edgeY ? kEdge : kCentre));
    }
  }
  // Replaces the middle pixel of the blue centre, to be keyed out by the mask check.
  s.SetPixel(4, 4, kKey);
  return s;
}

class GfxImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SavePng(NinePatch(), dir_.File("patch.png")));
    cache_.SetResourceFolder(dir_.path());
  }
  vextest::TempDir dir_;
  ImageCache cache_;
};

TEST_F(GfxImageCache, FindsReportsSizeAndDropsEntries) {
  auto first = cache_.Find("patch.png");
  ASSERT_TRUE(first);
  // The same pointer shows that the second lookup returned the stored picture and did not decode
  // the file again.
  EXPECT_EQ(cache_.Find("patch.png").get(), first.get());  // cached
  EXPECT_EQ(cache_.Count(), 1u);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(cache_.ImageSize("patch.png", &w, &h));
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 9);

  // A file rewritten on disk is seen only after its entry is dropped.
  ASSERT_TRUE(SavePng(Surface(5, 2), dir_.File("patch.png")));
  ASSERT_TRUE(cache_.ImageSize("patch.png", &w, &h));
  EXPECT_EQ(w, 9);
  EXPECT_TRUE(cache_.Remove("patch.png"));
  EXPECT_FALSE(cache_.Remove("patch.png"));
  ASSERT_TRUE(cache_.ImageSize("patch.png", &w, &h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 2);
  EXPECT_TRUE(first);  // holders keep their picture
  EXPECT_EQ(first->Width(), 9);
}

TEST_F(GfxImageCache, MissingPicturesAreNotCached) {
  // A failed lookup leaves no entry behind, so the file is found once it has been written.
  EXPECT_FALSE(cache_.Find("later.png"));
  EXPECT_EQ(cache_.Count(), 0u);
  ASSERT_TRUE(SavePng(Surface(3, 3), dir_.File("later.png")));
  EXPECT_TRUE(cache_.Find("later.png"));
  int32_t w = 1, h = 1;
  EXPECT_FALSE(cache_.ImageSize("none.png", &w, &h));
}

TEST_F(GfxImageCache, AbsolutePathsBackslashesAndResources) {
  EXPECT_TRUE(cache_.Find(dir_.File("patch.png")));
  ASSERT_TRUE(SavePng(Surface(2, 2), dir_.File("sub_x.png")));
  std::filesystem::create_directory(dir_.File("sub"));
  ASSERT_TRUE(SavePng(Surface(2, 2), dir_.File("sub/x.png")));
  // A backslash in the name works as a folder separator.
  EXPECT_TRUE(cache_.Find("sub\\x.png"));

  std::vector<uint8_t> png = EncodePng(Surface(7, 3));
  // This picture exists only in memory and is found by its name together with its type.
  cache_.AddResource("101", "PNG", png);
  auto d = ParseImageDescriptor("res='101' restype='PNG'");
  ASSERT_TRUE(d);
  auto image = cache_.Find(*d);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 7);
  // The same name under another type is not a match.
  EXPECT_FALSE(cache_.Find(*ParseImageDescriptor("res='101' restype='JPG'")));
  EXPECT_TRUE(cache_.Remove("101"));
}

TEST_F(GfxImageCache, NinePatchKeepsCornersAndStretchesEdges) {
  Surface target(40, 30);
  target.Clear(kCacheWhite);
  DrawContext dc(target);
  // The control is 30 x 20, so the fixed 3-pixel corners take columns 5 to 7 and 32 to 34, and
  // rows 5 to 7 and 22 to 24. The edges and centre fill what lies between.
  ASSERT_TRUE(DrawImage(dc, cache_, {5, 5, 35, 25}, "file='patch.png' corner='3,3,3,3'"));
  // Corners: exactly 3 x 3 at each end.
  EXPECT_EQ(target.GetPixel(5, 5), kCorner);
  EXPECT_EQ(target.GetPixel(7, 7), kCorner);
  EXPECT_EQ(target.GetPixel(8, 5), kEdge);
  EXPECT_EQ(target.GetPixel(5, 8), kEdge);
  EXPECT_EQ(target.GetPixel(34, 24), kCorner);
  EXPECT_EQ(target.GetPixel(32, 22), kCorner);
  EXPECT_EQ(target.GetPixel(31, 24), kEdge);
  EXPECT_EQ(target.GetPixel(34, 21), kEdge);
  // Edges stretched along their side, centre in the middle.
  EXPECT_EQ(target.GetPixel(20, 5), kEdge);
  EXPECT_EQ(target.GetPixel(20, 7), kEdge);
  EXPECT_EQ(target.GetPixel(5, 15), kEdge);
  // The centre starts at (8, 8), and this probe is close enough to its corner to miss the
  // stretched magenta pixel.
  EXPECT_EQ(target.GetPixel(9, 9), kCentre);
  // Nothing outside the control.
  EXPECT_EQ(target.GetPixel(4, 4), kCacheWhite);
  EXPECT_EQ(target.GetPixel(35, 25), kCacheWhite);
}

TEST_F(GfxImageCache, HoleDestSourceFadeAndMask) {
  Surface target(40, 30);
  target.Clear(kCacheWhite);
  DrawContext dc(target);
  // With a hole the centre is skipped and shows the background, while the edges are still drawn.
  ASSERT_TRUE(DrawImage(dc, cache_, {0, 0, 30, 30}, "file='patch.png' corner='3,3,3,3' hole='true'"));
  EXPECT_EQ(target.GetPixel(15, 15), kCacheWhite);
  EXPECT_EQ(target.GetPixel(1, 15), kEdge);

  target.Clear(kCacheWhite);
  // Source: the top-left corner only; dest: 10 x 10 at (20, 10) in the control.
  ASSERT_TRUE(DrawImage(dc, cache_, {0, 0, 40, 30}, "file='patch.png' source='0,0,3,3' dest='20,10,30,20'"));
  EXPECT_EQ(target.GetPixel(25, 15), kCorner);
  EXPECT_EQ(target.GetPixel(19, 15), kCacheWhite);
  EXPECT_EQ(target.GetPixel(30, 15), kCacheWhite);

  target.Clear(kCacheWhite);
  ASSERT_TRUE(DrawImage(dc, cache_, {0, 0, 9, 9}, "file='patch.png' fade='128'"));
  Argb faded = target.GetPixel(1, 1);
  // Red at 128 of 255 over white leaves green at 255 - 128 = 127, while red is 255 in both
  // colours.
  EXPECT_NEAR(GreenOf(faded), 127, 3);
  EXPECT_EQ(RedOf(faded), 255);

  target.Clear(kCacheWhite);
  // Drawn at its own size of 9 x 9, so target and source coordinates are the same.
  ASSERT_TRUE(DrawImage(dc, cache_, {0, 0, 9, 9}, "file='patch.png' mask='#FFFF00FF'"));
  EXPECT_EQ(target.GetPixel(4, 4), kCacheWhite);
  EXPECT_EQ(target.GetPixel(3, 3), kCentre);
  // A picture that cannot be found and a fade that is not a number both make the call return
  // false.
  EXPECT_FALSE(DrawImage(dc, cache_, {0, 0, 9, 9}, "file='absent.png'"));
  EXPECT_FALSE(DrawImage(dc, cache_, {0, 0, 9, 9}, "file='patch.png' fade='x'"));
}

TEST_F(GfxImageCache, TiledCentreRepeatsInsteadOfStretching) {
  Surface stripe(2, 1);
  stripe.SetPixel(0, 0, kCorner);
  stripe.SetPixel(1, 0, kCentre);
  ASSERT_TRUE(SavePng(stripe, dir_.File("stripe.png")));
  Surface target(10, 4);
  DrawContext dc(target);
  ASSERT_TRUE(DrawImage(dc, cache_, {0, 0, 10, 4}, "file='stripe.png' xtiled='true'"));
  // Tiling alternates red and blue in each column. Stretching would have given five red columns
  // and then five blue ones.
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(target.GetPixel(x, 2), x % 2 ? kCentre : kCorner) << x;
}

}  // namespace
}  // namespace vexgfx
