/*
 * Takes pictures through encoding, decoding and files, and checks that damaged or oversized input
 * is refused. Most tests share one picture with four flat areas, so a few probes away from the
 * seams tell whether colours and alpha survived. The file tests work in a temporary folder of
 * their own and also check what a failed call leaves behind.
 */
#include "vexor/gfx/image_codec.h"
#include "vexor/testsupport/temp_dir.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>

namespace vexgfx {
namespace {

// A picture with distinct areas: opaque colours and a half-transparent one.
Surface Pattern() {
  Surface s(64, 48);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      // The seams run at column 32 and row 24, and only the lower right area is half transparent.
      Argb c = x < 32 ? (y < 24 ? 0xFFFF0000 : 0xFF00FF00) : (y < 24 ? 0xFF0000FF : 0x80FFFF00);
      s.SetPixel(x, y, c);
    }
  }
  return s;
}

TEST(GfxImageCodec, PngRoundTripKeepsEveryPixel) {
  Surface original = Pattern();
  std::vector<uint8_t> png = EncodePng(original);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(DetectImageFormat(png.data(), png.size()), ImageFormat::Png);
  auto decoded = DecodeImage(png.data(), png.size());
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->Width(), 64);
  ASSERT_EQ(decoded->Height(), 48);
  // Steps of 5 still reach all four areas. Alpha has to match exactly, while colours may be off by
  // 2.
  for (int32_t y = 0; y < 48; y += 5) {
    for (int32_t x = 0; x < 64; x += 5) {
      Argb want = original.GetPixel(x, y), got = decoded->GetPixel(x, y);
      EXPECT_EQ(AlphaOf(got), AlphaOf(want));
      EXPECT_NEAR(RedOf(got), RedOf(want), 2);
      EXPECT_NEAR(GreenOf(got), GreenOf(want), 2);
      EXPECT_NEAR(BlueOf(got), BlueOf(want), 2);
    }
  }
}

TEST(GfxImageCodec, JpegRoundTripKeepsColoursAndQualityChangesSize) {
  Surface original = Pattern();
  std::vector<uint8_t> high = EncodeJpeg(original, 95);
  std::vector<uint8_t> low = EncodeJpeg(original, 10);
  ASSERT_FALSE(high.empty());
  ASSERT_FALSE(low.empty());
  EXPECT_LT(low.size(), high.size());
  EXPECT_EQ(DetectImageFormat(high.data(), high.size()), ImageFormat::Jpeg);
  auto decoded = DecodeImage(high.data(), high.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Width(), 64);
  EXPECT_EQ(decoded->Height(), 48);
  // Block centres, away from the colour edges JPEG blurs.
  struct Probe {
    int32_t x, y;
    Argb color;
  };
  // JPEG has no alpha, so the half-transparent yellow is expected back as opaque full yellow. The
  // tolerance of 12 allows for lossy coding.
  for (Probe p : {Probe{10, 10, 0xFFFF0000}, Probe{10, 40, 0xFF00FF00}, Probe{50, 10, 0xFF0000FF},
                  Probe{50, 40, 0xFFFFFF00}}) {
    Argb got = decoded->GetPixel(p.x, p.y);
    EXPECT_EQ(AlphaOf(got), 255);
    EXPECT_NEAR(RedOf(got), RedOf(p.color), 12) << p.x << "," << p.y;
    EXPECT_NEAR(GreenOf(got), GreenOf(p.color), 12) << p.x << "," << p.y;
    EXPECT_NEAR(BlueOf(got), BlueOf(p.color), 12) << p.x << "," << p.y;
  }
}

TEST(GfxImageCodec, FilesRoundTripAndReportTheirSize) {
  vextest::TempDir dir;
  Surface original = Pattern();
  // The extension picks the format whatever its case, so ".PNG" works, while ".bmp" is refused.
  std::string jpg = dir.File("shot.jpg"), png = dir.File("shot.PNG");
  ASSERT_TRUE(SaveImage(original, jpg));
  ASSERT_TRUE(SaveImage(original, png));
  EXPECT_FALSE(SaveImage(original, dir.File("shot.bmp")));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadImageFileSize(jpg, &w, &h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  w = h = 0;
  ASSERT_TRUE(ReadImageFileSize(png, &w, &h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_TRUE(LoadImageFile(jpg));
  EXPECT_TRUE(LoadImageFile(png));
  // Starting from 7 shows that a failed read leaves both outputs untouched.
  w = h = 7;
  EXPECT_FALSE(ReadImageFileSize(dir.File("missing.jpg"), &w, &h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 7);
}

TEST(GfxImageCodec, BadInputGivesNothing) {
  vextest::TempDir dir;
  const std::vector<uint8_t> cases[] = {
      {},
      {0xFF, 0xD8, 0xFF},                                  // JPEG start only
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0},  // PNG signature only
      {'G', 'I', 'F', '8', '9', 'a'},
  };
  for (const auto& bytes : cases) {
    EXPECT_FALSE(DecodeImage(bytes.data(), bytes.size())) << bytes.size();
  }
  std::vector<uint8_t> jpeg = EncodeJpeg(Pattern());
  jpeg.resize(jpeg.size() / 3);  // cut short: libjpeg pads, must not crash
  (void)DecodeImage(jpeg.data(), jpeg.size());
  // Half a PNG has to be refused, whereas for the shortened JPEG above either result is accepted.
  std::vector<uint8_t> png = EncodePng(Pattern());
  png.resize(png.size() / 2);
  EXPECT_FALSE(DecodeImage(png.data(), png.size()));
  // A PNG header announcing a picture too large to hold.
  std::vector<uint8_t> huge = EncodePng(Surface(1, 1));
  // In a PNG the width starts at byte 16 and the height at byte 20, highest byte first, so each
  // becomes 0x7F000001.
  huge[16] = 0x7F;
  huge[20] = 0x7F;
  EXPECT_FALSE(DecodeImage(huge.data(), huge.size()));
  EXPECT_FALSE(DecodeImage(nullptr, 10));
  // The content decides and not the name, so text in a .jpg file is no picture.
  vextest::WriteFile(dir.File("text.jpg"), "not a picture");
  EXPECT_FALSE(LoadImageFile(dir.File("text.jpg")));
}

// A small file may announce a huge picture (a flat PNG of 8192 x 8190 is
// a few hundred kilobytes): one just past the memory bound is refused on
// its header, as a file and from memory, and one at the bound is let in.
TEST(GfxImageCodec, APictureAboveTheMemoryBoundIsRefusedOnItsHeader) {
  vextest::TempDir dir;
  constexpr int32_t kWide = 2048;
  // Ties the sizes below to the bound of 16,777,216 pixels. Changing the constant stops the build
  // here until they are adapted.
  static_assert(int64_t(kWide) * 8192 == kMaxImagePixels);
  // One row more than the bound allows. The surface is a single flat colour, so it compresses to
  // very little.
  const std::vector<uint8_t> above = EncodePng(Surface(kWide, 8193));
  ASSERT_FALSE(above.empty());
  EXPECT_LT(above.size(), 1u << 20) << "small on disk";
  EXPECT_FALSE(DecodeImage(above.data(), above.size()));
  const std::string path = dir.File("above.png");
  vextest::WriteFile(path, std::string(above.begin(), above.end()));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadImageFileSize(path, &w, &h)) << "its header still reads";
  EXPECT_EQ(h, 8193);
  // Reading the size works for any readable header, and this is the separate check against the
  // bound.
  EXPECT_FALSE(ImageFileWithinBound(path));
  EXPECT_FALSE(LoadImageFile(path));
  EXPECT_TRUE(ImageSizeWithinBound(kWide, 8192));
  EXPECT_FALSE(ImageSizeWithinBound(kWide, 8193));
  // 67,092,480 pixels, about four times the bound.
  EXPECT_FALSE(ImageSizeWithinBound(8192, 8190)) << "the picture that took the client to half a gigabyte";
  ASSERT_TRUE(SaveImage(Pattern(), dir.File("small.jpg")));
  EXPECT_TRUE(ImageFileWithinBound(dir.File("small.jpg")));
  // A file whose size cannot be read counts as not within the bound.
  EXPECT_FALSE(ImageFileWithinBound(dir.File("missing.png")));
}

TEST(GfxImageCodec, FailedSaveLeavesTheOldFileAndNoLeftovers) {
  vextest::TempDir dir;
  std::string path = dir.File("keep.png");
  vextest::WriteFile(path, "old");
  // The encoding fails, and the existing file must keep its old content.
  EXPECT_FALSE(SavePng(Surface(0, 0), path));  // nothing to encode
  EXPECT_EQ(vextest::ReadFile(path), "old");
  // Missing folders are not created on the way.
  EXPECT_FALSE(SaveJpeg(Pattern(), dir.File("no/such/folder/x.jpg")));
  ASSERT_TRUE(SavePng(Pattern(), path));
  EXPECT_NE(vextest::ReadFile(path), "old");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // Only keep.png is left, so neither the failed saves nor the successful one left a temporary
  // file in the folder.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace vexgfx
