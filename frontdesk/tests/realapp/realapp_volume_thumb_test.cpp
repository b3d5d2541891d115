// The live page's volume slider in the real client draws its whole thumb on
// its track at every value: after "turn off all" its value is the minimum
// and the thumb sits at the track's start, as whole as it is drawn at the
// layout's middle value before any camera played. While a cell plays its
// track shows along the whole slider.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kThumbSignInWaitMs = 60000;
constexpr uint32_t kThumbWhite = 0xFFFFFF;

// The thumb's white middle: the only pure white the slider and the bar
// behind it draw.
size_t WhitePixels(const realapp::Image& image) {
  size_t count = 0;
  for (uint32_t pixel : image.pixels) count += pixel == kThumbWhite;
  return count;
}

// The leftmost column holding white (the image's width when none does).
int FirstWhiteColumn(const realapp::Image& image) {
  for (int x = 0; x < image.width; ++x)
    for (int y = 0; y < image.height; ++y)
      if (image.At(x, y) == kThumbWhite) return x;
  return image.width;
}

class FrontdeskRealAppVolumeThumb : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session.Start({}, &error)) << error;
    ASSERT_TRUE(session.WaitForWindow("CMainWnd", kThumbSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session.WaitForControl("VolumnSlider"));
  }

  realapp::Session session;
};

TEST_F(FrontdeskRealAppVolumeThumb, AfterTurnOffAllTheThumbLiesWholeAtTheStartOfItsTrack) {
  const realapp::Rect slider = session.probe().Find("VolumnSlider").value().rect;
  size_t wholeThumb = 0;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        wholeThumb = WhitePixels(session.screen().Grab(slider));
        return wholeThumb > 20;
      },
      15000))
      << "the thumb at the layout's value is drawn; " << session.SaveScreen("no-thumb");

  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session, &problem)) << problem;
  const realapp::Rect cell = session.probe().Find("VideoWnd0").value().rect.Inset(4);
  ASSERT_TRUE(session.Click("BtnStopAll")) << "turn off all";
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session.screen().Moves(cell, 1500); }, 15000)) << "the cells closed";

  realapp::Image atStart;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        atStart = session.screen().Grab(slider);
        return FirstWhiteColumn(atStart) < slider.Width() / 4;
      },
      10000))
      << "the thumb moved to the track's start; " << session.SaveScreen("thumb-not-at-start");
  EXPECT_GE(WhitePixels(atStart) + 2, wholeThumb) << "the whole thumb shows at the minimum; "
                                                  << session.SaveScreen("thumb-cut");
  EXPECT_GT(FirstWhiteColumn(atStart), 0) << "the thumb's ring lies inside the slider";
  atStart.SavePng(session.ArtifactFolder() + "slider-after-turn-off-all.png");
  session.SaveScreen("after-turn-off-all");
}

// How many pixels of the slider's middle row stand out from the bar behind
// it (the slider's corner pixel) by more than a faint tint.
int TrackColumns(const realapp::Image& image) {
  const uint32_t bar = image.At(0, 0);
  const int y = image.height / 2;
  int columns = 0;
  for (int x = 0; x < image.width; ++x) {
    const uint32_t p = image.At(x, y);
    int distance = 0;
    for (int shift : {0, 8, 16}) distance += std::abs(int(p >> shift & 0xFF) - int(bar >> shift & 0xFF));
    columns += distance > 30;
  }
  return columns;
}

TEST_F(FrontdeskRealAppVolumeThumb, WhileACellPlaysTheTrackShowsAlongTheWholeSlider) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session, &problem)) << problem;
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Find("VolumnSlider").value().enabled; }, 15000))
      << "the slider is usable while the cell plays";
  const realapp::Rect slider = session.probe().Find("VolumnSlider").value().rect;
  realapp::Image look;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        look = session.screen().Grab(slider);
        return TrackColumns(look) >= slider.Width() * 8 / 10;
      },
      10000))
      << TrackColumns(look) << " of " << slider.Width() << " columns; " << session.SaveScreen("track-gone");
  look.SavePng(session.ArtifactFolder() + "slider-while-playing.png");
}

}  // namespace
