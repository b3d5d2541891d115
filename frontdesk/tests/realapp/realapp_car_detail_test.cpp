// The real client under Xvfb against the simulator: a plate row's detail,
// opened by clicks on the licence-plate page, plays the pass in a timeline
// whose box at the left names the window, 1, as the cash pages' playback
// timelines do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kCarDetailWaitMs = 30000;
// The number's box at the timeline's left (DPI scale 1): 2 to 22 pixels in.
constexpr int kIndexBoxLeft = 2;
constexpr int kIndexBoxRight = 22;

// A pixel of the number's strokes, not of the light box behind them.
bool Ink(uint32_t pixel) {
  const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  return red < 0xC0 && green < 0xC0 && blue < 0xC0;
}

// How many separate strokes cross the middle row of the number drawn in
// `box`: a "0" is crossed twice, a "1" once; 0 when nothing is drawn.
int StrokesAcrossTheMiddle(const realapp::Image& box) {
  int top = box.height, bottom = -1;
  for (int y = 0; y < box.height; ++y) {
    for (int x = 0; x < box.width; ++x) {
      if (!Ink(box.At(x, y))) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (bottom < top) return 0;
  const int middle = (top + bottom) / 2;
  int strokes = 0;
  for (int x = 0; x < box.width; ++x) {
    if (Ink(box.At(x, middle)) && (x == 0 || !Ink(box.At(x - 1, middle)))) ++strokes;
  }
  return strokes;
}

TEST(FrontdeskRealAppCarDetail, ThePassDetailsTimelineNamesItsWindowOne) {
  realapp::Session session;
  std::string error;
  ASSERT_TRUE(session.Start({}, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd"));
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnLicenseRecog"));
  ASSERT_TRUE(session.Click("BtnLicenseRecog"));
  // The statistics tab's web page comes first; then the recognition tab.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickUntilShown("BtnCarRegco", "btnCarVideo"); }, kCarDetailWaitMs))
      << "the plate rows; " << session.SaveScreen("plate-rows");
  ASSERT_TRUE(session.Click("btnCarVideo"));
  std::optional<realapp::Control> scale;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (const realapp::Control& control : session.probe().Controls("CCarDetailDlg"))
          if (control.name == "scaleCar" && control.visible && !control.rect.Empty()) scale = control;
        return scale.has_value();
      },
      kCarDetailWaitMs))
      << "the pass's detail; " << session.SaveScreen("no-detail");
  int strokes = 0;
  const realapp::Rect box{scale->rect.left + kIndexBoxLeft, scale->rect.top, scale->rect.left + kIndexBoxRight,
                          scale->rect.bottom - 1};
  // The timeline is drawn once the dialog has laid it out.
  realapp::WaitUntil([&] { return (strokes = StrokesAcrossTheMiddle(session.screen().Grab(box))) > 0; }, 10000);
  EXPECT_EQ(strokes, 1) << "the box shows 1, not 0; " << session.SaveScreen("car-detail-timeline");
}

}  // namespace
