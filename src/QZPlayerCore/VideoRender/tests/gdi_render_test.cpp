/*
 * Draws test pictures through the GDI renderer into headless windows and judges the result by
 * reading window pixels back. The fixture builds one renderer per test, gives it the window and
 * then the picture format, and each picture goes through RenderV2 as a borrowed view. Sample
 * points lie well inside a bar or quadrant, or on the exact edge rows of a band, so scaling,
 * flipping, letterboxing and zoom each show up as a colour at a known place.
 */
#include "GDIRender.h"

#include "render_fixture.h"
#include "vexor/base/debug_output.h"
#include "vexor/win32/windows.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

// The base fixture's TearDown destroys the windows before render_ is released, so the renderer
// outlives its window here.
class VideoRenderGdiTest : public RenderTest {
 protected:
  CGDIRender& Make(HWND window, int width, int height) {
    render_ = std::make_unique<CGDIRender>();
    render_->SetWindow(window, 0);
    render_->SetVideoFormat(width, height, kVideoFormatYuv420p);
    return *render_;
  }
  // The view points into the picture's own planes, so the picture has to stay alive and unresized
  // for the length of the call. The result is RenderV2's status: 0 when drawn, 1 for a hidden
  // window.
  int Show(YuvPicture& picture) {
    VideoPicture view = picture.View();
    return render_->RenderV2(&view);
  }
  std::unique_ptr<CGDIRender> render_;
};

TEST(VideoRenderGdiMeasure, ClientSizesAreCutToMultiplesOfFour) {
  // A size that is no multiple of four falls to the multiple below and then loses four more: 641
  // gives 640 - 4 = 636, and 3 gives 0 - 4 = -4.
  for (const auto& [client, measured] : {std::pair{640, 640}, {641, 636}, {643, 636}, {480, 480}, {3, -4}}) {
    EXPECT_EQ(CGDIRender::MeasureDimension(client), measured) << client;
  }
}

TEST_F(VideoRenderGdiTest, APictureIsScaledToTheWindowWithItsColours) {
  YuvPicture bars = YuvPicture::Bars({"red", "lime", "blue"}, 64, 32);
  ASSERT_FALSE(bars.empty());
  // The 192x32 picture is halved, so each bar is 32 pixels wide and the samples at 16, 48 and 80
  // are the bar centres.
  const HWND window = MakeWindow(96, 16);
  Make(window, bars.width, bars.height);
  ASSERT_EQ(Show(bars), 0);
  EXPECT_TRUE(NearColour(PixelAt(window, 16, 8), kRed, 6));
  EXPECT_TRUE(NearColour(PixelAt(window, 48, 8), kLime, 6));
  EXPECT_TRUE(NearColour(PixelAt(window, 80, 8), kBlue, 6));
}

// A cell resized between two pictures: the second is scaled to the new size,
// so the three bars still fill the window side by side.
TEST_F(VideoRenderGdiTest, ACellResizedBetweenPicturesIsFilledAtItsNewSize) {
  YuvPicture bars = YuvPicture::Bars({"red", "lime", "blue"}, 64, 32);
  ASSERT_FALSE(bars.empty());
  const HWND window = MakeWindow(96, 16);
  Make(window, bars.width, bars.height);
  ASSERT_EQ(Show(bars), 0);
  // Bars are now 64 pixels wide with centres at 32, 96 and 160. Row 24 and column 160 both lie
  // outside the old 96x16 area, so a picture drawn at the old size could not colour them.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 192, 32, SWP_NOMOVE | SWP_NOZORDER));
  ASSERT_EQ(Show(bars), 0);
  for (const auto& [x, colour] : {std::pair{32, kRed}, {96, kLime}, {160, kBlue}}) {
    EXPECT_TRUE(NearColour(PixelAt(window, x, 24), colour, 6)) << "x " << x;
  }
}

TEST_F(VideoRenderGdiTest, AHiddenWindowIsLoggedAndNotDrawn) {
  const HWND window = MakeWindow(64, 64, false);
  Make(window, 64, 64);
  YuvPicture red = YuvPicture::Solid(64, 64, 81, 90, 240);
  vexbase::DebugOutputCapture log;
  EXPECT_EQ(Show(red), 1);
  VideoPicture view = red.View();
  // The same refusal is reported as 0 here but as 1 by RenderV2, so callers of RenderImmediately
  // cannot tell a skipped picture by its status.
  EXPECT_EQ(render_->RenderImmediately(&view), 0);
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("window visible unable hwnd=") != std::string::npos;
  EXPECT_EQ(lines, 2) << "one line per picture";
  // The mask drops the alpha byte; a red picture would have left a non-zero value.
  EXPECT_EQ(PixelAt(window, 5, 5) & 0xFFFFFF, 0u);
}

TEST_F(VideoRenderGdiTest, RotationBy180ReversesTheRowsOnly) {
  // The quadrants are red and blue above, lime and black below, each 32 pixels square.
  YuvPicture quarters = YuvPicture::FromLavfi(
      "color=c=red:s=32x32,format=rgb24[a];color=c=blue:s=32x32,format=rgb24[b];"
      "color=c=lime:s=32x32,format=rgb24[c];color=c=black:s=32x32,format=rgb24[d];"
      "[a][b]hstack[top];[c][d]hstack[bottom];[top][bottom]vstack",
      64, 64);
  ASSERT_FALSE(quarters.empty());
  const HWND window = MakeWindow(64, 64);
  Make(window, 64, 64);
  struct Step {
    float degrees;
    uint32_t topLeft, bottomRight;
  };
  // At 180 only the rows swap, so lime comes to the top left and blue to the bottom right; a true
  // half turn would put black and red there. The 90 and 270 steps expect the upright picture, and
  // coming after 180 they also show that the flip does not linger.
  for (const Step& step : {Step{180, kLime, kBlue}, Step{90, kRed, kBlack}, Step{270, kRed, kBlack}, Step{0, kRed, kBlack}}) {
    render_->SetRotation(step.degrees);
    Show(quarters);
    EXPECT_TRUE(NearColour(PixelAt(window, 10, 10), step.topLeft, 6)) << step.degrees;
    EXPECT_TRUE(NearColour(PixelAt(window, 54, 54), step.bottomRight, 6)) << step.degrees;
  }
}

TEST_F(VideoRenderGdiTest, KeepAspectDrawsAWidePictureIntoTheMiddleBand) {
  const HWND window = MakeWindow(400, 400);
  Make(window, 800, 400);
  render_->SetRatio(kRatioKeepAspect);
  YuvPicture red = YuvPicture::Solid(800, 400, 81, 90, 240);
  ASSERT_EQ(Show(red), 0);
  // An 800x400 picture fits a 400-pixel width at 400x200, leaving (400 - 200) / 2 = 100 rows above
  // and below. Rows 99 and 100, and 299 and 300, pin both edges of the band.
  for (const auto& [y, colour] : {std::pair{50, kBlack}, {99, kBlack}, {100, kRed}, {299, kRed}, {300, kBlack}}) {
    EXPECT_TRUE(NearColour(PixelAt(window, 200, y), colour)) << "row " << y;
  }
  EXPECT_EQ(PixelAt(window, 200, 50) >> 24, 0xFFu) << "the band is erased to opaque black";
}

TEST_F(VideoRenderGdiTest, ZoomStopsAtTwoAndShowsTheMiddleOnEveryPicture) {
  YuvPicture bars = YuvPicture::Bars({"red", "lime", "blue", "black"}, 16, 16);
  ASSERT_FALSE(bars.empty());
  const HWND window = MakeWindow(256, 64);
  Make(window, bars.width, bars.height);
  Show(bars);
  // Thirty steps are meant to run well into the limit, so the exact value 2.0 tests the cap and
  // not the step size.
  for (int step = 0; step < 30; ++step) render_->SetScale(128, 32, kZoomIn);
  EXPECT_EQ(render_->Zoom().scaleX, 2.0f);
  // At zoom 2 the middle half of the picture fills the window: lime covers columns 0 to 127 and
  // blue 128 to 255. Repeating the picture shows that the zoom is not applied again on top of
  // itself.
  for (int picture = 0; picture < 3; ++picture) {
    Show(bars);
    EXPECT_TRUE(NearColour(PixelAt(window, 64, 32), kLime, 6)) << "picture " << picture;
    EXPECT_TRUE(NearColour(PixelAt(window, 192, 32), kBlue, 6)) << "picture " << picture;
  }
}

}  // namespace
}  // namespace videorender_test
