// The heat-map fusion page's mark map in a window lower than the page: the
// map keeps inside the box it sits in, so the anchor the demonstration world
// placed near the picture's bottom (per mille 900, 900) is drawn whole with
// its floor-plan figures, and a click on it opens its editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "realapp_harness.h"

namespace {

// Starts a client session per window size and language, walks from the main window to the fusion
// page's mark map, and checks the bottom anchor by reading pixels off the screen. The map's
// rectangle, read once, yields the places to sample and to click, so the map must not move
// afterwards. The steps to the map are fatal on failure since each needs the control before it;
// the pixel checks are not, so one run can report several faults.
constexpr int kMarkMapWaitMs = 60000;
constexpr uint32_t kAnchorOrange = 0xFFA000;  // HotArea/point.png
constexpr uint32_t kFiguresGreen = 0x00FF00;
constexpr int kAnchorHeight = 20;
constexpr int kFiguresHeight = 16;
constexpr int kBottomAnchorPerMille = 900;

// Compares red, green and blue separately, each within the tolerance. The channels become signed
// ints first, because an unsigned difference below zero would wrap. With tolerance 24, 0xFFA000
// accepts green from 136 to 184.
bool Near(uint32_t pixel, uint32_t colour, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

struct MarkMapCase {
  const char* label;
  int width;
  int height;
  bool english;
  const char* figures;  // the bottom anchor's floor-plan position as its editor shows it
};

class FrontdeskRealAppMarkMap : public ::testing::TestWithParam<MarkMapCase> {};

TEST_P(FrontdeskRealAppMarkMap, TheBottomAnchorIsDrawnWholeInsideTheMapAndOpensItsEditor) {
  const MarkMapCase& c = GetParam();
  realapp::Session session;
  realapp::Session::Options options;
  options.width = c.width;
  options.height = c.height;
  options.english = c.english;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd"));
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnAppTool"));
  ASSERT_TRUE(session.Click("BtnAppTool"));
  ASSERT_TRUE(session.WaitForControl("btnMuliHotMark", kMarkMapWaitMs)) << session.SaveScreen("no-fusion-page");
  ASSERT_TRUE(session.Click("btnMuliHotMark"));
  ASSERT_TRUE(session.WaitForControl("markMap", kMarkMapWaitMs)) << session.SaveScreen("no-mark-map");
  const realapp::Rect map = session.probe().Find("markMap")->rect;
  const int width = map.Width();
  const int height = map.Height();
  // The anchor's picture stands on its point, centred on it.
  const int x = map.left + width * kBottomAnchorPerMille / 1000 - 1;
  // Multiplying before dividing keeps the integer result: a map 500 high gives 500 * 900 / 1000 =
  // 450, while 900 / 1000 first would give 0.
  const int pointY = map.top + height * kBottomAnchorPerMille / 1000;
  const realapp::Rect column{x, pointY - kAnchorHeight, x + 1, pointY};
  const realapp::Rect figures{x - 40, pointY + 1, x + 40, pointY + 1 + kFiguresHeight};
  // Grabs the screen afresh on each call, so it can be polled while the map is still drawing. The
  // column is one pixel wide, hence the fixed 0 in At.
  const auto anchorRows = [&] {
    const realapp::Image drawn = session.screen().Grab(column);
    int rows = 0;
    for (int y = 0; y < drawn.height; ++y) rows += Near(drawn.At(0, y), kAnchorOrange, 24) ? 1 : 0;
    return rows;
  };
  // All 20 rows must match at once; a picture cut by the map's edge never reaches that count and
  // the wait runs out.
  EXPECT_TRUE(realapp::WaitUntil([&] { return anchorRows() == kAnchorHeight; }, kMarkMapWaitMs))
      << "the anchor's picture shows " << anchorRows() << " of its " << kAnchorHeight << " rows at "
      << column.Text() << " in the map " << map.Text() << " (" << session.SaveScreen("anchor-cut") << ")";
  // Grabbed once without waiting, after the anchor's own wait.
  EXPECT_GT(session.screen().Grab(figures).Share(kFiguresGreen, 40), 0.02)
      << "its floor-plan figures under it (" << session.SaveScreen("figures-cut") << ")";
  session.SaveScreen(std::string("mark-map-") + c.label);

  // Half the picture's height above the point lands the click inside the picture, not on its edge.
  session.screen().Click(x, pointY - kAnchorHeight / 2);
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const auto editor = session.probe().Find("lbMuliHotMarkOp");
        return editor && editor->visible && session.probe().Text("lbMuliHotMarkOp") == c.figures;
      },
      kMarkMapWaitMs))
      << "the anchor's editor (" << session.SaveScreen("no-anchor-editor") << ")";
  session.SaveScreen(std::string("anchor-editor-") + c.label);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrontdeskRealAppMarkMap,
                         ::testing::Values(MarkMapCase{"english-1366", 1366, 768, true, "(2400,1600)"},
                                           MarkMapCase{"chinese-1280", 1280, 800, false, "(2400,1600)"}),
                         [](const ::testing::TestParamInfo<MarkMapCase>& info) {
                           // Test names may not hold hyphens, so "english-1366" becomes
                           // "english_1366"; screenshot names keep the label as written.
                           std::string name = info.param.label;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
