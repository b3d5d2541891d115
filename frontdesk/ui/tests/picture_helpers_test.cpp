// Name stamping on snapshots, checked by the pixels of small JPEGs, and
// the still-picture helpers around it.
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>

#include <fstream>

#include "testkit/fake_fixture.h"
#include "ui/pictures/picture_helpers.h"

namespace {

using FrontdeskPictureTest = FrontdeskUiTest;

// Each channel is 0x80, so the brightness sum is 384, the middle of the band from 325 to 443 that
// IsGreyish accepts.
constexpr vexgfx::Argb kGrey = 0xFF808080;

std::string GreyJpeg(const std::string& path, int width, int height) {
  vexgfx::Picture picture(width, height, kGrey);
  EXPECT_TRUE(picture.SaveJpeg(path));
  return path;
}

// Decodes the file again on each call, so it sees what was last written to disk. A file that
// cannot be read gives 0, which IsBlackish accepts and IsGreyish refuses.
vexgfx::Argb PixelOf(const std::string& path, int x, int y) {
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(path);
  if (!picture) return 0;
  vexgfx::PictureGraphics graphics(*picture);
  return graphics.GetPixel(x, y);
}

int Brightness(vexgfx::Argb colour) { return ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF); }
// JPEG is lossy, so colours are matched by range: a sum below 120 is black, and alpha plays no
// part.
bool IsBlackish(vexgfx::Argb colour) { return Brightness(colour) < 3 * 40; }
bool IsGreyish(vexgfx::Argb colour) { return std::abs(Brightness(colour) - 3 * 0x80) < 3 * 20; }

// The top edge of the black box in the column `x`: the first black pixel
// from the top.
int BoxTop(const std::string& path, int x, int height) {
  // An unreadable file gives row 0 and a column without black gives -1, so a usable box top is
  // above 0.
  for (int y = 0; y < height; ++y) {
    if (IsBlackish(PixelOf(path, x, y))) return y;
  }
  return -1;
}

// Overrides the stamper's hook to count its calls: one for a stamped picture, none for a file that
// cannot be stamped.
class CountingStamper : public AddNameForPic {
 public:
  void OnNameStamped(const std::wstring&) override { ++stamped; }
  int stamped = 0;
};

TEST_F(FrontdeskPictureTest, TheFontSizeIsAWidthSixtyFourthBetweenTenAndFifty) {
  // 320 / 64 is 5 and is raised to 10, 1280 / 64 is 20, and 6400 / 64 is 100 and is cut to 50.
  const std::pair<int, int> cases[] = {{320, 10}, {640, 10}, {1280, 20}, {1920, 30}, {6400, 50}};
  for (const auto& [width, points] : cases) EXPECT_EQ(StampFontPoints(width), points) << width;
}

TEST_F(FrontdeskPictureTest, TheNameSitsWhiteOnABlackBoxInTheLowerRightCorner) {
  const std::string path = GreyJpeg(DataFolder() + "shot.jpg", 320, 240);
  CountingStamper stamper;
  ASSERT_TRUE(stamper.StampName(vexbase::Utf8ToWide(path), L"Store-Cam"));
  EXPECT_EQ(stamper.stamped, 1);
  EXPECT_TRUE(IsGreyish(PixelOf(path, 5, 5))) << "the rest of the picture stays";
  // The picture is 320 x 240 and rows 230 to 239 stay free below the box: row 228 is inside it,
  // row 234 in the free strip.
  EXPECT_TRUE(IsBlackish(PixelOf(path, 318, 228))) << "the box reaches the right edge";
  EXPECT_TRUE(IsGreyish(PixelOf(path, 318, 234))) << "and ends 10 pixels above the bottom";
  bool white = false;
  // Where a glyph falls depends on the font, so the lower right area is searched until one pixel
  // has a brightness sum above 600 of 765.
  for (int x = 200; x < 320 && !white; ++x) {
    for (int y = 200; y < 230 && !white; ++y) white = Brightness(PixelOf(path, x, y)) > 3 * 200;
  }
  EXPECT_TRUE(white) << "the text is white";
}

TEST_F(FrontdeskPictureTest, ALongTitleWrapsInsideTwoThirdsAndTheBoxGrowsUpwards) {
  const std::string shortPath = GreyJpeg(DataFolder() + "short.jpg", 320, 240);
  const std::string longPath = GreyJpeg(DataFolder() + "long.jpg", 320, 240);
  AddNameForPic stamper;
  ASSERT_TRUE(stamper.StampName(vexbase::Utf8ToWide(shortPath), L"Store-Cam"));
  ASSERT_TRUE(stamper.StampName(vexbase::Utf8ToWide(longPath),
                                L"Northern distribution centre loading bay-Camera above the second gate"));
  const int shortTop = BoxTop(shortPath, 318, 240);
  const int longTop = BoxTop(longPath, 318, 240);
  // Rules out -1 for no box and 0 for an unreadable file, so the comparison below has a real
  // starting row.
  ASSERT_GT(shortTop, 0);
  EXPECT_LT(longTop, shortTop - 10) << "more lines, a taller box";
  EXPECT_TRUE(IsGreyish(PixelOf(longPath, 318, 234))) << "the bottom edge stays";
  // Two thirds of 320 is 213, which puts the left limit near column 107; column 90 lies outside
  // it, in the last row above the free strip.
  EXPECT_TRUE(IsGreyish(PixelOf(longPath, 90, 229))) << "the text keeps within two thirds of the width";
}

TEST_F(FrontdeskPictureTest, AFileThatIsNoPictureStaysAsItWas) {
  const std::string path = DataFolder() + "broken.jpg";
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // StampName opens the file.
  std::ofstream(path) << "not a picture";
  CountingStamper stamper;
  EXPECT_FALSE(stamper.StampName(vexbase::Utf8ToWide(path), L"x"));
  EXPECT_FALSE(stamper.StampName(vexbase::Utf8ToWide(DataFolder() + "missing.jpg"), L"x"));
  EXPECT_EQ(stamper.stamped, 0);
  std::ifstream in(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "not a picture");
}

TEST_F(FrontdeskPictureTest, ASnapshotIsCompleteOnlyWithItsEndMarker) {
  const std::string whole = GreyJpeg(DataFolder() + "whole.jpg", 160, 120);
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The cut below is at 600 bytes; a shorter file would be copied whole, end marker included, and
  // prove nothing.
  ASSERT_GT(bytes.size(), 600u);
  const std::string part = DataFolder() + "part.jpg";
  std::ofstream(part, std::ios::binary) << bytes.substr(0, 600);
  EXPECT_TRUE(IsCompleteJpeg(vexbase::Utf8ToWide(whole)));
  EXPECT_FALSE(IsCompleteJpeg(vexbase::Utf8ToWide(part))) << "more than 512 bytes are not enough";
  EXPECT_FALSE(IsCompleteJpeg(vexbase::Utf8ToWide(DataFolder() + "missing.jpg")));
}

TEST_F(FrontdeskPictureTest, NamesEncodersSizesAndFrames) {
  AddNameForPic names;
  EXPECT_EQ(names.FindName(L"/a.jpg"), 0);
  names.SetName(L"/a.jpg", 42);
  names.SetName(L"/a.jpg", 43);
  EXPECT_EQ(names.FindName(L"/a.jpg"), 43);
  names.RemoveName(L"/a.jpg");
  EXPECT_EQ(names.FindName(L"/a.jpg"), 0);

  EXPECT_GE(GetEncoderClsid(L"image/jpeg"), 0);
  EXPECT_EQ(GetEncoderClsid(L"image/gif"), -1);

  const std::string source = GreyJpeg(DataFolder() + "source.jpg", 200, 100);
  // No picture has a size of -1, so a width still at -1 shows that a missing file left it alone.
  int width = -1;
  int height = -1;
  GetImageFileSize(vexbase::Utf8ToWide(DataFolder() + "missing.jpg"), &width, &height);
  EXPECT_EQ(width, -1);
  GetImageFileSize(vexbase::Utf8ToWide(source), &width, &height);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);

  const std::string target = DataFolder() + "framed.jpg";
  EXPECT_FALSE(DrawRectsOnImage(source, target, {}));
  EXPECT_FALSE(std::ifstream(target).good()) << "no frame, no file";
  // The rectangle is x, y, width and height: it covers columns 20 to 70 and rows 20 to 60, so (20,
  // 40) is halfway down the left edge and (45, 40) is the centre.
  ASSERT_TRUE(DrawRectsOnImage(source, target, {{20, 20, 50, 40}}));
  const vexgfx::Argb edge = PixelOf(target, 20, 40);
  // A one-pixel red line on grey, as a JPEG keeps it: clearly redder.
  EXPECT_GT(static_cast<int>((edge >> 16) & 0xFF) - static_cast<int>((edge >> 8) & 0xFF), 20);
  EXPECT_TRUE(IsGreyish(PixelOf(target, 45, 40))) << "inside stays";
}

}  // namespace

namespace {

// A window's stamp names its request's store and its own camera; a store
// the business layer does not hold names nothing.
TEST_F(FrontdeskPictureTest, TheStampOfAWindowIsItsStoreAndCameraName) {
  HWND window = reinterpret_cast<HWND>(0x5101);
  PlayWndInfo info{};
  vexbase::CopyToField(std::string("Door"), info.achAlias, sizeof(info.achAlias));
  hub().qzsdk().playStates[window] = info;
  PlayRequest request{};
  request.stChannel.nStoreId = 12;
  hub().qzsdk().playRequests[window] = {request};
  // The alias is already set, yet without the store the title is empty rather than a lone camera
  // name.
  EXPECT_EQ(GetWindowDeviceTitle(window), L"") << "store 12 is not held";
  SdkStoreInfo store{};
  vexbase::CopyToField(std::string("North"), store.achStoreName, sizeof(store.achStoreName));
  hub().main().stores[12] = store;
  EXPECT_EQ(GetWindowDeviceTitle(window), L"North-Door");
}

}  // namespace
