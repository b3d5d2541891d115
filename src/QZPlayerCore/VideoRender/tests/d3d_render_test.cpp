/*
 * Draws generated pictures into windows and reads the window's pixels back to check colours,
 * geometry, recovery after failures and what the renderer retains. A test makes a window, gets a
 * fresh renderer for it from Make, draws with Show or by calling the renderer directly, and
 * samples the window. Ratio, zoom and rotation are changed between pictures, and another picture
 * is drawn before the pixels are looked at. Faults are armed through d3dfaults before the call
 * that is to meet them; return codes, the failure count and the pixels then tell how the renderer
 * went on.
 */
#include "D3DTransRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render_fixture.h"
#include "videorender/D3DFaultInjection.h"
#include "vexor/base/debug_output.h"
#include "vexor/win32/windows.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

class VideoRenderD3DTest : public RenderTest {
 protected:
  // Window first, then format, then pictures. Tests that loop over cases call this again: the new
  // renderer is constructed before the assignment destroys the previous one.
  CD3DTransRender& Make(HWND window, int width, int height, int format = kVideoFormatYuv420p) {
    render_ = std::make_unique<CD3DTransRender>();
    render_->SetWindow(window, 0);
    render_->SetVideoFormat(width, height, format);
    return *render_;
  }
  // Returns RenderImmediately's code, which is 0 even when no device could be created, so a 0 here
  // does not prove that anything was drawn. The tests look at pixels for that, or call RenderV2,
  // which reports the failure itself.
  int Show(YuvPicture& picture) {
    VideoPicture view = picture.View();
    return render_->RenderImmediately(&view);
  }
  std::unique_ptr<CD3DTransRender> render_;
};

// Six bars of 16 by 16 make a 96x16 picture, which the 192x32 window shows at twice its size, so
// each bar covers 32 columns.
TEST_F(VideoRenderD3DTest, GeneratedColourBarsComeBackAsTheirRgbColours) {
  YuvPicture bars = YuvPicture::Bars({"red", "lime", "blue", "white", "yellow", "black"}, 16, 16);
  ASSERT_FALSE(bars.empty()) << "ffmpeg made the pattern";
  const HWND window = MakeWindow(192, 32);
  Make(window, bars.width, bars.height);
  ASSERT_EQ(Show(bars), 0);
  const uint32_t expected[] = {kRed, kLime, kBlue, kWhite, 0xFFFF00, kBlack};
  for (int column = 0; column < 6; ++column) {
    // Sampled at the middle of the bar, away from the blended chroma at its edges: bar 2 covers
    // columns 64 to 95 and is read at 80.
    EXPECT_TRUE(NearColour(PixelAt(window, column * 32 + 16, 16), expected[column])) << "bar " << column;
    EXPECT_EQ(PixelAt(window, column * 32 + 16, 16) >> 24, 0xFFu) << "opaque";
  }
}

// An 800x400 picture fitted to a width of 400 is 200 rows high, half the window. That gives the
// vertical scale of 0.5 and leaves 100 black rows above and below.
TEST_F(VideoRenderD3DTest, KeepAspectPutsAWidePictureBetweenBlackBands) {
  const HWND window = MakeWindow(400, 400);
  Make(window, 800, 400);
  render_->SetRatio(kRatioKeepAspect);
  // Y 81, U 90, V 240 is pure red in limited-range BT.601; the blue used further down is 41, 240,
  // 110.
  YuvPicture red = YuvPicture::Solid(800, 400, 81, 90, 240);
  Show(red);
  EXPECT_NEAR(render_->Zoom().scaleY, 0.5f, 1e-6f);
  EXPECT_EQ(render_->Zoom().scaleX, 1.0f);
  // Rows 99 and 100, and 299 and 300, lie on either side of the band edges, so a quad placed one
  // row off fails.
  for (const auto& [y, colour] : {std::pair{50, kBlack}, {99, kBlack}, {100, kRed}, {299, kRed}, {300, kBlack}}) {
    EXPECT_TRUE(NearColour(PixelAt(window, 200, y), colour)) << "row " << y;
  }
  render_->SetRatio(kRatioStretch);
  Show(red);
  EXPECT_TRUE(NearColour(PixelAt(window, 200, 50), kRed)) << "stretched again";
}

// Each of the four bars covers 64 columns before the zoom. Afterwards the middle half of the
// picture fills the window, lime in columns 0 to 127 and blue in 128 to 255.
TEST_F(VideoRenderD3DTest, ZoomShowsTheMiddleAndADragStopsAtThePictureEdge) {
  YuvPicture bars = YuvPicture::Bars({"red", "lime", "blue", "white"}, 16, 16);
  ASSERT_FALSE(bars.empty());
  const HWND window = MakeWindow(256, 64);
  Make(window, bars.width, bars.height);
  Show(bars);
  for (int step = 0; step < 10; ++step) render_->SetScale(128, 32, kZoomIn);
  Show(bars);
  EXPECT_TRUE(NearColour(PixelAt(window, 64, 32), kLime)) << "the middle two bars fill the window";
  EXPECT_TRUE(NearColour(PixelAt(window, 192, 32), kBlue));
  render_->SetScale(128, 32, kZoomDragBegin);
  // A drag of 5000 pixels is far more than the hidden part of the picture, so the offset has to
  // stop at 0.5. The left half is then in view: red up to column 127 and lime from 128.
  render_->SetScale(128 + 5000, 32, kZoomDrag);
  Show(bars);
  EXPECT_NEAR(render_->Zoom().transX, 0.5f, 1e-4f);
  EXPECT_TRUE(NearColour(PixelAt(window, 2, 32), kRed)) << "the picture's left edge at the window's";
  EXPECT_TRUE(NearColour(PixelAt(window, 192, 32), kLime));
  render_->SetScale(0, 0, kZoomReset);
  Show(bars);
  EXPECT_TRUE(NearColour(PixelAt(window, 32, 32), kRed));
  EXPECT_TRUE(NearColour(PixelAt(window, 224, 32), kWhite));
}

// Angles other than 0 and 180 leave the orientation as it was instead of resetting it. The order
// of the steps shows this: 90 follows 180 and stays upside down, 270 follows 0 and stays upright.
TEST_F(VideoRenderD3DTest, RotationBy180TurnsThePictureUpsideDownAndOtherAnglesDoNot) {
  YuvPicture halves = YuvPicture::FromLavfi(
      "color=c=red:s=32x16,format=rgb24[a];color=c=blue:s=32x16,format=rgb24[b];[a][b]vstack", 32, 32);
  ASSERT_FALSE(halves.empty());
  const HWND window = MakeWindow(64, 64);
  Make(window, 32, 32);
  struct Step {
    float degrees;
    uint32_t top;
  };
  for (const Step& step : {Step{0, kRed}, Step{180, kBlue}, Step{90, kBlue}, Step{0, kRed}, Step{270, kRed}}) {
    render_->SetRotation(step.degrees);
    Show(halves);
    EXPECT_TRUE(NearColour(PixelAt(window, 20, 8), step.top)) << step.degrees;
    // The lower half must show the other colour, which tells a turned picture from one that is
    // filled with a single colour.
    EXPECT_TRUE(NearColour(PixelAt(window, 20, 56), step.top == kRed ? kBlue : kRed)) << step.degrees;
  }
}

// After the first failure 29 pictures are skipped and the 30th tries again; after the second
// failure 59 are skipped and the 60th tries. A creation that succeeds sets the count back to 0.
TEST_F(VideoRenderD3DTest, FailedDeviceCreationsWaitThirtyPicturesMorePerFailure) {
  const HWND window = MakeWindow(64, 64);
  Make(window, 64, 64);
  YuvPicture red = YuvPicture::Solid(64, 64, 81, 90, 240);
  VideoPicture view = red.View();
  // The first two creations fail and the third goes through.
  d3dfaults::FailDeviceCreations(2);
  EXPECT_EQ(render_->RenderImmediately(&view), 0) << "the player never sees drawing errors";
  EXPECT_EQ(render_->FailureCount(), 1);
  int skipped = 0;
  // The picture that makes the next attempt changes the count and so is not counted as skipped.
  // The limit of 200 ends the loop if no attempt ever comes.
  for (int picture = 0; picture < 200 && render_->FailureCount() == 1; ++picture) {
    render_->RenderImmediately(&view);
    if (render_->FailureCount() == 1) ++skipped;
  }
  EXPECT_EQ(skipped, 29) << "the 30th picture tries again";
  ASSERT_EQ(render_->FailureCount(), 2);
  skipped = 0;
  for (int picture = 0; picture < 200 && render_->FailureCount() == 2; ++picture) {
    render_->RenderImmediately(&view);
    if (render_->FailureCount() == 2) ++skipped;
  }
  EXPECT_EQ(skipped, 59);
  EXPECT_EQ(render_->FailureCount(), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 5, 5), kRed)) << "drawn once the device exists";
}

// RenderV2 is used because it returns the outcome of the drawing: 12 when the loss is met while
// presenting, then 2 for as long as the device may not be reset, then 0.
TEST_F(VideoRenderD3DTest, ALostDeviceIsCreatedAgainOnceItMayBe) {
  const HWND window = MakeWindow(64, 64);
  Make(window, 64, 64);
  YuvPicture red = YuvPicture::Solid(64, 64, 81, 90, 240), blue = YuvPicture::Solid(64, 64, 41, 240, 110);
  VideoPicture redView = red.View(), blueView = blue.View();
  ASSERT_EQ(render_->RenderV2(&redView), 0);
  d3dfaults::LoseDevices();
  EXPECT_EQ(render_->RenderV2(&blueView), 12) << "presenting on a lost device fails";
  EXPECT_EQ(render_->RenderV2(&blueView), 2) << "skipped while the device is lost";
  // Neither failed call touched the window, which still shows the last picture presented.
  EXPECT_TRUE(NearColour(PixelAt(window, 5, 5), kRed));
  d3dfaults::AllowDeviceReset();
  EXPECT_EQ(render_->RenderV2(&blueView), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 5, 5), kBlue));
}

// Unlike a lost device, a single failed draw needs no reset: the call that fails returns 3 and the
// one right after it draws.
TEST_F(VideoRenderD3DTest, ADrawingFailureDoesNotFreezeTheVideo) {
  const HWND window = MakeWindow(64, 64);
  Make(window, 64, 64);
  YuvPicture red = YuvPicture::Solid(64, 64, 81, 90, 240), blue = YuvPicture::Solid(64, 64, 41, 240, 110);
  VideoPicture redView = red.View(), blueView = blue.View();
  ASSERT_EQ(render_->RenderV2(&redView), 0);
  d3dfaults::FailDraws(1);
  EXPECT_EQ(render_->RenderV2(&blueView), 3);
  EXPECT_EQ(render_->RenderV2(&blueView), 0) << "the device passes its check, so the next picture draws";
  EXPECT_TRUE(NearColour(PixelAt(window, 5, 5), kBlue));
}

// Uninit may be called twice, and the renderer still takes calls afterwards. A zoom and its reset
// work without a device, and the next picture creates one again.
TEST_F(VideoRenderD3DTest, UninitKeepsTheLockAndTheNextPictureStartsAgain) {
  const HWND window = MakeWindow(64, 64);
  Make(window, 64, 64);
  YuvPicture red = YuvPicture::Solid(64, 64, 81, 90, 240);
  Show(red);
  render_->Uninit();
  render_->Uninit();
  EXPECT_FALSE(render_->HasDevice());
  // With no picture retained the answer is 1, even though there is no output to fill.
  EXPECT_EQ(render_->GetCurrentVideoData(nullptr), 1) << "the retained picture went with Uninit";
  render_->SetScale(10, 10, kZoomIn);
  YuvPicture blue = YuvPicture::Solid(64, 64, 41, 240, 110);
  render_->SetScale(0, 0, kZoomReset);
  Show(blue);
  EXPECT_TRUE(render_->HasDevice());
  EXPECT_TRUE(NearColour(PixelAt(window, 5, 5), kBlue));
  // Destroys the renderer inside the test body; left alone, the member would live until the
  // fixture object goes, after TearDown.
  render_.reset();
}

TEST_F(VideoRenderD3DTest, ANewPictureSizeGetsTexturesOfItsOwnSize) {
  const HWND window = MakeWindow(64, 64);
  Make(window, 64, 64);
  YuvPicture red = YuvPicture::Solid(64, 64, 81, 90, 240);
  Show(red);
  // The size changes on a renderer that has already drawn. If the 32x32 picture went into a corner
  // of the 64x64 textures, red would remain at (60, 60), so the far corner is sampled as well as
  // the near one.
  render_->SetVideoFormat(32, 32, kVideoFormatYuv420p);
  YuvPicture blue = YuvPicture::Solid(32, 32, 41, 240, 110);
  Show(blue);
  EXPECT_TRUE(NearColour(PixelAt(window, 5, 5), kBlue));
  EXPECT_TRUE(NearColour(PixelAt(window, 60, 60), kBlue)) << "the small picture fills the window";
}

// The picture's middle falls at column 320.5 of 641, so 310 and 330 lie about ten pixels to either
// side of the colour change.
TEST_F(VideoRenderD3DTest, ALargerPictureIsScaledIntoAnOddSizedWindow) {
  const HWND window = MakeWindow(641, 361);
  Make(window, 1280, 720);
  YuvPicture bars = YuvPicture::Bars({"red", "blue"}, 640, 720);
  ASSERT_FALSE(bars.empty());
  Show(bars);
  EXPECT_EQ(render_->Zoom().scaleX, 1.0f);
  EXPECT_TRUE(NearColour(PixelAt(window, 0, 0), kRed));
  EXPECT_TRUE(NearColour(PixelAt(window, 310, 360), kRed));
  EXPECT_TRUE(NearColour(PixelAt(window, 330, 0), kBlue));
  EXPECT_TRUE(NearColour(PixelAt(window, 640, 360), kBlue)) << "the last column and row are picture too";
}

TEST_F(VideoRenderD3DTest, AWindowGrownByAPixelKeepsItsDeviceAndTheFrameIsStretchedOverIt) {
  // Sizes are compared rounded up to even, so 63 to 64 columns keeps the
  // device of 63: its frame no longer fits the window's buffer and goes
  // through the back buffer, stretched, instead of straight into the window.
  YuvPicture bars = YuvPicture::Bars({"red", "blue"}, 32, 32);
  ASSERT_FALSE(bars.empty());
  const HWND window = MakeWindow(63, 32);
  Make(window, bars.width, bars.height);
  ASSERT_EQ(Show(bars), 0);
  SetWindowPos(window, nullptr, 0, 0, 64, 32, SWP_NOZORDER | SWP_NOMOVE);
  // The colours change sides, so a frame left over from before the window grew cannot pass for the
  // new one.
  YuvPicture swapped = YuvPicture::Bars({"blue", "red"}, 32, 32);
  ASSERT_EQ(Show(swapped), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 0, 0), kBlue));
  EXPECT_TRUE(NearColour(PixelAt(window, 30, 31), kBlue));
  EXPECT_TRUE(NearColour(PixelAt(window, 34, 0), kRed));
  EXPECT_TRUE(NearColour(PixelAt(window, 63, 31), kRed)) << "the new column shows the picture too";
}

TEST_F(VideoRenderD3DTest, AQuadOfAnyWidthPaintsItsRectangleAndNothingBesideIt) {
  // Quads that are no whole number of the converter's blocks wide, between
  // bands at the sides or at the top and bottom, or filling the whole back
  // buffer: a converter that writes whole blocks would paint past each row
  // of the quad into the band beside it, and past its last row into the
  // band below or past the buffer's end (which the sanitized copy of this
  // test reports). A quad as wide as the view is converted in place, into
  // rows padded past the view's width.
  struct Case {
    int width, height, pictureWidth, pictureHeight;
  };
  // Fitted into 201 rows, the square picture gets bands at the sides in the windows 403 and 257
  // wide. In the one 131 wide the width is the limit, so the bands are at the top and bottom, as
  // they are for the 400x100 picture. The last case has no bands.
  for (const Case& c : {Case{403, 201, 200, 200}, Case{257, 201, 200, 200}, Case{131, 201, 200, 200},
                        Case{403, 201, 400, 100}, Case{1000, 610, 1000, 610}}) {
    const int width = c.width, height = c.height;
    const HWND window = MakeWindow(width, height);
    Make(window, c.pictureWidth, c.pictureHeight);
    render_->SetRatio(kRatioKeepAspect);
    YuvPicture red = YuvPicture::Solid(c.pictureWidth, c.pictureHeight, 81, 90, 240);
    ASSERT_EQ(Show(red), 0);
    const std::vector<uint32_t> pixels = PixelsOf(window, width, height);
    // Must hold before pixelAt indexes the vector, which it does without a bounds check.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto pixelAt = [&](int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; };
    // Starts inside out, with left and top at their maximum and right and bottom at 0, so the
    // first red pixel sets all four sides. Without a red pixel the width stays negative and the
    // size check below fails.
    RECT quad{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!IsNearColour(pixelAt(x, y), kRed)) continue;
        quad = RECT{std::min<LONG>(quad.left, x), std::min<LONG>(quad.top, y), std::max<LONG>(quad.right, x + 1),
                    std::max<LONG>(quad.bottom, y + 1)};
      }
    }
    ASSERT_GT(quad.right - quad.left, width / 3) << width;
    ASSERT_GT(quad.bottom - quad.top, height / 3) << width;
    // The box spans every red pixel found, so paint outside the quad widens it. The black pixels
    // then enclosed by the wider box count as stray: one row painted too far to the right exposes
    // the other rows.
    int stray = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= quad.left && x < quad.right && y >= quad.top && y < quad.bottom;
        if (!IsNearColour(pixelAt(x, y), inside ? kRed : kBlack)) ++stray;
      }
    }
    EXPECT_EQ(stray, 0) << width << "x" << height << ": pixels of the wrong colour in or beside the quad";
  }
}

// A grey picture whose texels have unrelated levels, so a pixel showing
// another texel than its own shows another grey.
YuvPicture ScatteredGreys(int width, int height) {
  // Chroma of 128 is neutral, so only luma varies. The levels run from 16 to 235, the limited
  // range, because the remainder lies between 0 and 219.
  YuvPicture picture = YuvPicture::Solid(width, height, 16, 128, 128);
  uint32_t state = 12345;
  for (uint8_t& texel : picture.y) {
    // The fixed seed gives the same picture on every run. The unsigned product wraps around by
    // definition, and the level is taken from bit 16 upwards because the low bits of such a
    // generator repeat quickly.
    state = state * 1103515245u + 12345u;
    texel = static_cast<uint8_t>(16 + (state >> 16) % 220);
  }
  return picture;
}

// The texels whose centre rule picks pixel `at` of `count` over `texels`:
// one, or the two beside a boundary the pixel's centre falls on.
std::vector<int> NearestTexels(int at, int count, int texels) {
  // Pixel 0 of 480 over 1920 texels has its centre at 0.5 * 1920 / 480 = 2.0, exactly between
  // texels 1 and 2, so both are returned.
  const double u = (at + 0.5) * texels / count;
  const int texel = std::min(static_cast<int>(u), texels - 1);
  std::vector<int> nearest{texel};
  if (u - texel < 1e-4 && texel > 0) nearest.push_back(texel - 1);
  // Catches a centre that rounding left just below the boundary; the line above catches one on it
  // or just past it.
  if (texel + 1 - u < 1e-4 && texel + 1 < texels) nearest.push_back(texel + 1);
  return nearest;
}

TEST_F(VideoRenderD3DTest, EachPixelShowsTheTexelNearestItsCentreAtAnyScale) {
  // The shrinking of a live cell (a quarter, three quarters, a sixth and
  // more), enlarging, and one to one: the sampled rows are gathered 16
  // pixels at a time from a few loads of the row where that reaches, else
  // pixel by pixel.
  struct Case {
    int pictureWidth, pictureHeight, width, height;
  };
  for (const Case& c : {Case{1920, 1080, 480, 270}, Case{640, 360, 480, 270}, Case{1920, 1080, 300, 170},
                        Case{320, 180, 1001, 563}, Case{256, 144, 256, 144}}) {
    const HWND window = MakeWindow(c.width, c.height);
    Make(window, c.pictureWidth, c.pictureHeight);
    YuvPicture picture = ScatteredGreys(c.pictureWidth, c.pictureHeight);
    ASSERT_EQ(Show(picture), 0);
    // The columns do not depend on the row, so they are worked out once per case.
    std::vector<std::vector<int>> columns;
    for (int x = 0; x < c.width; ++x) columns.push_back(NearestTexels(x, c.width, c.pictureWidth));
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      const std::vector<int> rows = NearestTexels(y, c.height, c.pictureHeight);
      for (int x = 0; x < c.width; ++x) {
        const uint32_t pixel = PixelAt(window, x, y);
        bool near = false;
        for (int row : rows) {
          for (int column : columns[static_cast<size_t>(x)]) {
            const int level = picture.y[static_cast<size_t>(row) * static_cast<size_t>(c.pictureWidth) +
                                        static_cast<size_t>(column)];
            // Expands limited range to full range: level 126 becomes 110 * 255 / 219, rounded to
            // 128, and the multiplication below repeats it in all three channels as 0x808080.
            const int grey = std::clamp(static_cast<int>(std::lround((level - 16) * 255.0 / 219.0)), 0, 255);
            near = near || NearColour(pixel, static_cast<uint32_t>(grey * 0x010101));
          }
        }
        // A pixel passes if it matches any candidate, at most four: two rows by two columns when
        // its centre lies on a boundary both ways.
        if (!near) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.pictureWidth << "x" << c.pictureHeight << " into " << c.width << "x" << c.height;
  }
}

// No device can exist for a window of 0x0, but the picture is kept. Flush then draws it once the
// window has a size, without a new picture being handed in.
TEST_F(VideoRenderD3DTest, AnEmptyWindowRetainsThePictureAndDrawsOnceItGrows) {
  const HWND window = MakeWindow(0, 0);
  Make(window, 64, 64);
  YuvPicture red = YuvPicture::Solid(64, 64, 81, 90, 240);
  vexbase::DebugOutputCapture log;
  Show(red);
  bool logged = false;
  for (const std::string& line : log.Lines()) logged |= line.find("window resolution illegal 0X0") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_FALSE(render_->HasDevice());
  SetWindowPos(window, nullptr, 0, 0, 32, 32, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(render_->Flush(), 0);
  EXPECT_TRUE(render_->HasDevice());
  EXPECT_TRUE(NearColour(PixelAt(window, 5, 5), kRed));
}

TEST_F(VideoRenderD3DTest, AnNv12PictureIsNotDrawnButRetainedAndHandedOut) {
  const HWND window = MakeWindow(32, 32);
  Make(window, 32, 32, kVideoFormatNv12);
  std::vector<uint8_t> luma(32 * 32, 100), chroma(32 * 16, 140);
  VideoPicture nv12;
  nv12.planes[0] = luma.data();
  nv12.planes[1] = chroma.data();
  nv12.lineSizes[0] = 32;
  nv12.lineSizes[1] = 32;
  nv12.formatCode = kVideoFormatNv12;
  EXPECT_EQ(render_->RenderImmediately(&nv12), 0);
  EXPECT_EQ(PixelAt(window, 5, 5) & 0xFFFFFF, 0u) << "nothing drawn";
  // Both buffers have spare rows, 36 for 32 and 18 for 16, so a copy that runs too far lands in
  // zeroed memory where it can be seen.
  std::vector<uint8_t> outLuma(32 * 36, 0), outChroma(32 * 18, 0);
  VideoPicture out;
  out.planes[0] = outLuma.data();
  out.planes[1] = outChroma.data();
  ASSERT_EQ(render_->GetCurrentVideoData(&out), 0);
  EXPECT_EQ(out.formatCode, kVideoFormatNv12);
  EXPECT_EQ(out.lineSizes[1], 32);
  // The last byte of the last row, in this plane and in the next, shows that the copy reached the
  // end.
  EXPECT_EQ(outLuma[32 * 31 + 31], 100);
  EXPECT_EQ(outChroma[32 * 15 + 31], 140);
  EXPECT_EQ(outChroma[32 * 16], 0) << "only height / 2 rows of the second plane";
}

}  // namespace
}  // namespace videorender_test
