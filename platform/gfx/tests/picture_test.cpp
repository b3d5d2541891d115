/*
 * Takes pictures through painting, encoding to a temporary folder, decoding and pixel comparison.
 * Further tests cover format detection from content, a uniform alpha change and translucent
 * rotated text. The text test narrows the font choice to one file and returns to the system fonts
 * as its last step, so that later tests are not measured with the wrong face.
 */
#include "vexor/gfx/picture.h"
#include "vexor/testsupport/temp_dir.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace vexgfx {
namespace {

TEST(GfxPicture, LoadsFromFileAndMemoryAndSavesAtAQuality) {
  vextest::TempDir dir;
  Picture picture(40, 30, 0xFF2040FF);
  ASSERT_TRUE(picture.IsValid());
  {
    // The graphics object lives in its own scope, so drawing has ended before the picture is
    // encoded.
    PictureGraphics g(picture);
    g.SetPen(Pen::Solid(0xFFFF0000, 1));
    g.DrawRectangle({5, 5, 10, 10});
  }
  ASSERT_TRUE(picture.SaveJpeg(dir.File("a.jpg"), 30));
  ASSERT_TRUE(picture.SavePng(dir.File("a.png")));
  auto fromFile = Picture::FromFile(dir.File("a.jpg"));
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->Width(), 40);
  EXPECT_EQ(fromFile->Height(), 30);
  std::string bytes = vextest::ReadFile(dir.File("a.png"));
  auto fromMemory = Picture::FromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ASSERT_TRUE(fromMemory);
  // PNG is lossless, so an exact colour can be expected; the JPEG is compared by size only. Pixel
  // (20, 20) lies off the red outline and keeps the fill colour.
  EXPECT_EQ(fromMemory->surface().GetPixel(20, 20), 0xFF2040FFu);
  EXPECT_FALSE(Picture::FromFile(dir.File("missing.png")));
  EXPECT_FALSE(Picture::FromMemory(nullptr, 0));
}

TEST(GfxPicture, EncodersAreListedByMimeType) {
  auto encoders = ImageEncoders();
  ASSERT_EQ(encoders.size(), 2u);
  EXPECT_STREQ(encoders[0].mimeType, "image/jpeg");
  EXPECT_EQ(encoders[0].format, ImageFormat::Jpeg);
  EXPECT_STREQ(encoders[1].mimeType, "image/png");
  vextest::TempDir dir;
  Picture picture(8, 8, 0xFF00FF00);
  // With no extension in the name, only the argument can choose the format, and the detection
  // below has only the bytes to go by.
  ASSERT_TRUE(picture.Save(dir.File("noext"), ImageFormat::Png));
  std::string bytes = vextest::ReadFile(dir.File("noext"));
  EXPECT_EQ(DetectImageFormat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), ImageFormat::Png);
  EXPECT_FALSE(picture.Save(dir.File("x"), ImageFormat::Unknown));
}

TEST(GfxPicture, SetAlphaKeepsColours) {
  Picture picture(4, 4, 0xFF000000);
  picture.surface().SetPixel(1, 1, 0xFFFFFFFF);
  picture.SetAlpha(0x7F);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(AlphaOf(picture.surface().GetPixel(x, y)), 0x7F);
  }
  // White must read back as full white beside an alpha of 0x7F. Colours scaled by alpha would read
  // about 0x7F in each channel instead.
  EXPECT_EQ(picture.surface().GetPixel(1, 1) & 0x00FFFFFFu, 0x00FFFFFFu);
  EXPECT_EQ(picture.surface().GetPixel(0, 0) & 0x00FFFFFFu, 0u);
}

TEST(GfxPicture, RotatedTextOnATransparentPicture) {
  const char* path = std::getenv("VEXGFX_TEST_FONT");
  ASSERT_NE(path, nullptr);
  ASSERT_TRUE(UseOnlyFontFile(path));
  Picture picture(400, 300);
  {
    PictureGraphics g(picture);
    // Moving the origin to the picture's centre before turning makes the 400 by 100 layout
    // rectangle at (-200, -50) rotate about its own middle.
    g.Translate(200, 150);
    g.Rotate(-30);
    StringFormat format{TextAlign::Center, TextAlign::Center, true, true};
    g.DrawString("watermark", Font{"微软雅黑", 40, true}, {-200, -50, 400, 100}, format, 0x80FF0000);
  }
  // Half-transparent red glyph pixels exist; the corners stay transparent.
  int32_t red = 0, partial = 0;
  for (int32_t y = 0; y < 300; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      Argb c = picture.surface().GetPixel(x, y);
      if (AlphaOf(c) == 0) continue;
      // The text colour has alpha 0x80. One step above it is allowed for rounding, and pixels from
      // 0x7E upwards count as fully covered.
      EXPECT_LE(AlphaOf(c), 0x81);
      if (AlphaOf(c) >= 0x7E && RedOf(c) > 250 && GreenOf(c) < 5) ++red;
      if (AlphaOf(c) < 0x7E) ++partial;
    }
  }
  EXPECT_GT(red, 200);
  EXPECT_GT(partial, 0);  // anti-aliased edges
  EXPECT_EQ(picture.surface().GetPixel(399, 299), 0u);
  // Rotated upwards to the right: ink near the top right, none at bottom right.
  int32_t topRight = 0, bottomRight = 0;
  for (int32_t y = 0; y < 150; ++y) {
    // Each comparison adds 0 or 1, so the sums count inked pixels right of x = 250, above and
    // below the centre line y = 150.
    for (int32_t x = 250; x < 400; ++x) topRight += AlphaOf(picture.surface().GetPixel(x, y)) > 0;
  }
  for (int32_t y = 150; y < 300; ++y) {
    for (int32_t x = 250; x < 400; ++x) bottomRight += AlphaOf(picture.surface().GetPixel(x, y)) > 0;
  }
  EXPECT_GT(topRight, 100);
  EXPECT_EQ(bottomRight, 0);
  UseSystemFonts();
}

}  // namespace
}  // namespace vexgfx
