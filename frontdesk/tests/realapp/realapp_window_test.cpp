// The real client under Xvfb against the simulator's demonstration world:
// the live grid's cells follow the grid's area (start, splits, maximise,
// full screen, the device list folded, restore), and a click shows its
// result without any further input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kShowMs = 5000;
// The grid's background colour, which shows only where no cell covers it.
constexpr uint32_t kGridBackground = 0xD7D7D7;

class FrontdeskRealAppWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("VideoLayout"));
  }

  // The visible cells as the probe reports them, in grid order.
  std::vector<realapp::Control> ShownCells() {
    std::vector<realapp::Control> shown;
    for (const realapp::Control& cell : session_.VideoCells()) {
      if (cell.visible && !cell.rect.Empty()) shown.push_back(cell);
    }
    return shown;
  }

  // `side` x `side` cells of one size share the grid: together they reach
  // its bottom and right edges (but for the division's remainder), and the
  // screen shows cells, not the grid's background, along its bottom.
  void ExpectCellsFillTheGrid(int side, const char* when) {
    SCOPED_TRACE(when);
    std::optional<realapp::Control> grid;
    std::vector<realapp::Control> cells;
    // The layout settles within a paint or two of the change.
    // The grid's cell height (child padding 1).
    const auto shareOf = [side](const realapp::Rect& area) { return (area.Height() - (side - 1)) / side; };
    // Each probe request is answered between the client's messages, so a
    // split may be seen half laid out: wait until every cell has its share.
    const bool settled = realapp::WaitUntil(
        [&] {
          grid = session_.probe().Find("VideoLayout");
          cells = ShownCells();
          if (!grid || static_cast<int>(cells.size()) != side * side) return false;
          for (const realapp::Control& cell : cells) {
            if (cell.rect.Height() != shareOf(grid->rect)) return false;
          }
          const realapp::Rect& last = cells.back().rect;
          return last.bottom > grid->rect.bottom - side - 1 && last.bottom <= grid->rect.bottom;
        },
        kShowMs);
    ASSERT_TRUE(grid.has_value());
    ASSERT_EQ(static_cast<int>(cells.size()), side * side);
    EXPECT_TRUE(settled) << "grid " << grid->rect.Text() << ", last cell " << cells.back().rect.Text();
    const int height = shareOf(grid->rect);
    EXPECT_GT(height, 100) << "never cells a pixel high";
    for (const realapp::Control& cell : cells) {
      EXPECT_EQ(cell.rect.Height(), height) << cell.name << " " << cell.rect.Text();
    }
    EXPECT_GT(cells.back().rect.right, grid->rect.right - side - 1);
    // What the user sees: a band just above the grid's bottom edge is cells.
    const realapp::Rect band{grid->rect.left + 10, grid->rect.bottom - side - 6, grid->rect.right - 10,
                             grid->rect.bottom - side - 2};
    const realapp::Image seen = session_.screen().Grab(band);
    ASSERT_FALSE(seen.Empty());
    size_t background = 0;
    for (uint32_t pixel : seen.pixels) background += (pixel & 0xFFFFFF) == kGridBackground ? 1 : 0;
    EXPECT_LT(background, seen.pixels.size() / 10) << "the grid's bottom shows no empty band";
  }

  // Waits until the area is drawn (not one flat colour) and shows the same
  // pixels twice in a row, so what the start brought is on the screen.
  realapp::Image Settled(const realapp::Rect& area) {
    realapp::Image last = session_.screen().Grab(area);
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          realapp::Image now = session_.screen().Grab(area);
          const bool still = now.DistinctColours() > 10 && now.DiffersFrom(last) == 0;
          last = std::move(now);
          return still;
        },
        kShowMs));
    return last;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppWindowTest, TheLiveCellsFollowTheSplitsTheWindowFullScreenAndTheDeviceList) {
  ExpectCellsFillTheGrid(2, "at the start");
  for (int side : {1, 3, 4, 2}) {
    ASSERT_TRUE(session_.PickSplit(side * side)) << side;
    ExpectCellsFillTheGrid(side, ("split " + std::to_string(side * side)).c_str());
  }
  ASSERT_TRUE(session_.PickSplit(9));
  ExpectCellsFillTheGrid(3, "split 9");
  const int normalHeight = session_.probe().Find("VideoLayout")->rect.Height();

  ASSERT_TRUE(session_.Click("BtnMax"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("VideoLayout")->rect.Height() > normalHeight; },
                                 kShowMs));
  ExpectCellsFillTheGrid(3, "maximised");
  const int maximisedHeight = session_.probe().Find("VideoLayout")->rect.Height();

  ASSERT_TRUE(session_.Click("BtnFull"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("VideoLayout")->rect.Height() > maximisedHeight; }, kShowMs));
  ExpectCellsFillTheGrid(3, "full screen");
  ASSERT_TRUE(session_.screen().Key("Escape"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("VideoLayout")->rect.Height() == maximisedHeight; }, kShowMs));
  ExpectCellsFillTheGrid(3, "back from full screen");

  const int gridWidth = session_.probe().Find("VideoLayout")->rect.Width();
  ASSERT_TRUE(session_.Click("BtnHideLeft"));
  ASSERT_TRUE(
      realapp::WaitUntil([&] { return session_.probe().Find("VideoLayout")->rect.Width() > gridWidth; }, kShowMs));
  ExpectCellsFillTheGrid(3, "the device list folded");

  ASSERT_TRUE(session_.Click("BtnRestore"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("VideoLayout")->rect.Height() < maximisedHeight; }, kShowMs));
  ExpectCellsFillTheGrid(3, "restored");
}

// With room for it (a maximised window on a 1920-pixel screen) the open
// split chooser stands in the bar's row beside its button, and the bar
// keeps its height.
TEST_F(FrontdeskRealAppWindowTest, WithRoomTheOpenSplitChooserStaysInTheBarsRow) {
  ASSERT_TRUE(session_.Click("BtnMax"));
  const int barHeight = session_.probe().Find("VideoBottom")->rect.Height();
  ASSERT_TRUE(session_.ClickUntilShown("BtnChangeSCreen", "BtnNineScreen")) << session_.Problem();
  const std::optional<realapp::Control> button = session_.probe().Find("BtnChangeSCreen");
  std::optional<realapp::Control> chooser;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        chooser = session_.probe().Find("ScreenContainer");
        return chooser && chooser->visible && chooser->rect.left >= button->rect.right;
      },
      kShowMs))
      << "the chooser " << (chooser ? chooser->rect.Text() : "(none)") << " beside " << button->rect.Text();
  EXPECT_GE(chooser->rect.top, button->rect.top);
  EXPECT_LE(chooser->rect.bottom, button->rect.bottom);
  EXPECT_EQ(session_.probe().Find("VideoBottom")->rect.Height(), barHeight);
  const std::optional<realapp::Control> full = session_.probe().Find("BtnFull");
  EXPECT_LE(full->rect.right, session_.probe().Find("VideoBottom")->rect.right);
}

TEST_F(FrontdeskRealAppWindowTest, AClickOnATabRepaintsWithoutFurtherInput) {
  // Positions first: a probe request wakes the client, so while the test
  // watches for the repaint only the screen is read.
  const std::optional<realapp::Control> replay = session_.probe().Find("BtnRecordReplay");
  const std::optional<realapp::Control> live = session_.probe().Find("BtnRealVideo");
  const std::optional<realapp::Control> body = session_.probe().Find("MainBody");
  ASSERT_TRUE(replay && live && body);
  Settled(body->rect);
  struct Tab {
    const char* name;
    realapp::Rect rect;
  };
  for (int round = 0; round < 4; ++round) {
    for (const Tab& tab : {Tab{"BtnRecordReplay", replay->rect}, Tab{"BtnRealVideo", live->rect}}) {
      SCOPED_TRACE(std::string(tab.name) + " round " + std::to_string(round));
      // The pointer rests on the tab before the click; the tab's own hover
      // is outside the watched area.
      session_.screen().Move(tab.rect.CentreX(), tab.rect.CentreY());
      const realapp::Image before = session_.screen().Grab(body->rect);
      session_.screen().Press(1);
      session_.screen().Release(1);
      EXPECT_TRUE(realapp::WaitUntil(
          [&] { return session_.screen().Grab(body->rect).DiffersFrom(before) > 10000; }, kShowMs))
          << "the other page shows while the pointer stays still";
      // Only now the probe: the clicked tab is the current one (disabled).
      EXPECT_TRUE(realapp::WaitUntil(
          [&] {
            const std::optional<realapp::Control> now = session_.probe().Find(tab.name);
            return now && !now->enabled;
          },
          kShowMs))
          << "the click switched the tab";
      if (HasFailure()) return;
    }
  }
}

}  // namespace

namespace {

// A 1280x800 screen, where the client opens 1024 pixels wide, in each
// language.
class FrontdeskRealAppSmallScreen : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    realapp::Session::Options options;
    options.width = 1280;
    options.height = 800;
    options.english = GetParam();
    options.textCuts = true;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("VideoBottom"));
  }

  realapp::Session session_;
};

// The bar's controls a user reaches for while the split chooser is open.
constexpr const char* kBarControls[] = {"BtnPlay",       "BtnStopAll",    "BtnChangeSCreen", "BtnWindowScale",
                                        "BtnVideoRate",  "BtnSpeak",      "VolumnSlider",    "BtnVideoCreateEvent",
                                        "BtnVideoStartCheck", "LblVideoStartCheck", "BtnFull"};
constexpr const char* kSplitButtons[] = {"BtnOneScreen",     "BtnFourScreen",       "BtnNineScreen",
                                         "BtnSixteenScreen", "BtnTwentyFiveScreen", "BtnCustomScreen"};

// Inside the bar and the window, and drawn: the bar's background does not
// fill the control's box on the screen.
void ExpectOnScreen(realapp::Session& session, const realapp::Rect& bar, const char* name) {
  SCOPED_TRACE(name);
  const std::optional<realapp::Control> control = session.probe().Find(name);
  ASSERT_TRUE(control && control->visible);
  EXPECT_GE(control->rect.left, bar.left) << control->rect.Text() << " in " << bar.Text();
  EXPECT_LE(control->rect.right, bar.right) << control->rect.Text() << " in " << bar.Text();
  EXPECT_GT(control->rect.Width(), 10) << control->rect.Text();
  const realapp::Image seen = session.screen().Grab(control->rect);
  ASSERT_FALSE(seen.Empty());
  EXPECT_GT(seen.DistinctColours(), 2u) << "nothing drawn at " << control->rect.Text();
}

}  // namespace

TEST_P(FrontdeskRealAppSmallScreen, TheOpenSplitChooserPushesNoBarControlPastTheWindow) {
  const std::optional<realapp::Control> window = session_.probe().Window("CMainWnd");
  ASSERT_TRUE(window && window->visible);
  ASSERT_LE(window->rect.Width(), 1100) << "the client opens smaller than a 1280-pixel screen";
  const int gridHeight = session_.probe().Find("VideoLayout")->rect.Height();
  ASSERT_TRUE(session_.ClickUntilShown("BtnChangeSCreen", "BtnNineScreen")) << session_.Problem();
  std::optional<realapp::Control> bar;
  // The chooser's line is laid out within a paint or two.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        bar = session_.probe().Find("VideoBottom");
        const std::optional<realapp::Control> full = session_.probe().Find("BtnFull");
        return bar && full && full->rect.right <= bar->rect.right;
      },
      kShowMs))
      << "Full screen stays past the bar's edge: " << session_.probe().Find("BtnFull")->rect.Text() << " in "
      << session_.probe().Find("VideoBottom")->rect.Text();
  realapp::WaitUntil([] { return false; }, 500);  // its paint
  session_.SaveScreen("chooser-open");
  EXPECT_LE(bar->rect.right, window->rect.right);
  for (const char* name : kBarControls) ExpectOnScreen(session_, bar->rect, name);
  for (const char* name : kSplitButtons) ExpectOnScreen(session_, bar->rect, name);
  for (const realapp::TextCut& cut : session_.probe().TextCutsIn("CMainWnd", std::vector<std::string>(
                                                                                  std::begin(kBarControls),
                                                                                  std::end(kBarControls))))
    ADD_FAILURE() << cut.Describe();

  // A split picked closes the chooser and gives the grid its height back.
  ASSERT_TRUE(session_.Click("BtnNineScreen"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("VideoLayout")->rect.Height() == gridHeight; }, kShowMs))
      << session_.probe().Find("VideoLayout")->rect.Height() << " against " << gridHeight;
  for (const char* name : kBarControls) ExpectOnScreen(session_, session_.probe().Find("VideoBottom")->rect, name);
}

INSTANTIATE_TEST_SUITE_P(Languages, FrontdeskRealAppSmallScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "English" : "Chinese");
                         });

namespace {

// A shown notice whose text is drawn: ink of another colour than the
// notice's background in the middle of its box.
void ExpectNoticeDrawn(realapp::Session& session, const char* name, const std::string& text) {
  SCOPED_TRACE(name);
  std::optional<realapp::Control> notice;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        notice = session.probe().Find(name);
        return notice && notice->visible && !notice->rect.Empty();
      },
      kShowMs))
      << "the empty list says nothing";
  EXPECT_EQ(session.probe().Text(name).value_or(""), text);
  const realapp::Rect middle{notice->rect.CentreX() - 60, notice->rect.CentreY() - 10, notice->rect.CentreX() + 60,
                             notice->rect.CentreY() + 10};
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.screen().Grab(middle).DistinctColours() > 2; }, kShowMs))
      << "no text drawn at " << middle.Text();
}

}  // namespace

TEST_P(FrontdeskRealAppSmallScreen, AnEmptyDownloadsListAndScanCodeStoreListSayNothingHere) {
  const std::string nothing = GetParam() ? "Nothing here" : "暂无内容";
  ASSERT_TRUE(session_.ClickUntilShown("BtnDownload", "BtnDownLoadFin"));
  ASSERT_NO_FATAL_FAILURE(ExpectNoticeDrawn(session_, "LbDownloadNothing", nothing));
  ASSERT_TRUE(session_.Click("BtnDustbin"));
  ASSERT_NO_FATAL_FAILURE(ExpectNoticeDrawn(session_, "LbDownloadNothing", nothing));
  session_.SaveScreen("downloads-empty");
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnScanCodeOverlay"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnScanCodeOverlay", "ScanCodeOverlayPage"));
  ASSERT_NO_FATAL_FAILURE(ExpectNoticeDrawn(session_, "LbScanStoresNothing", nothing));
  session_.SaveScreen("scan-stores-empty");

  // The whole chain over three months: the stores' rows take the notice's
  // place.
  ASSERT_TRUE(session_.Click("BtnSelect"));
  ASSERT_TRUE(session_.ChooseWholeChainInStorePicker(kShowMs));
  ASSERT_TRUE(session_.Click("BtnThreeMonths"));
  // Other pages of the main window have their own search button.
  const realapp::Rect page = session_.probe().Find("ScanCodeOverlayPage")->rect;
  std::optional<realapp::Control> search;
  for (const realapp::Control& control : session_.probe().Controls("CMainWnd"))
    if (control.name == "BtnSearch" && control.visible && control.rect.left >= page.left &&
        control.rect.top >= page.top && control.rect.bottom <= page.bottom)
      search = control;
  ASSERT_TRUE(search) << "the page's search";
  session_.screen().Click(search->rect.CentreX(), search->rect.CentreY());
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> list = session_.probe().Find("scanList");
        const std::optional<realapp::Control> notice = session_.probe().Find("LbScanStoresNothing");
        return list && list->visible && notice && !notice->visible;
      },
      kShowMs))
      << "the stores' rows do not show";
  EXPECT_FALSE(session_.probe().FindText(nothing).value_or(realapp::Control{}).visible);
  session_.SaveScreen("scan-stores-rows");
}

// The analysis page's panels share a 1024-pixel window: none reaches past
// the page's right edge, so the page has nothing to scroll sideways.
TEST_P(FrontdeskRealAppSmallScreen, TheLossPreventionPanelsFitTheWindow) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnCashProtect"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnCashProtect", "ringMap"));
  std::optional<realapp::Control> page;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        page = session_.probe().Find("CashpAnalyPage");
        return page && page->visible && !page->rect.Empty();
      },
      kShowMs));
  session_.SaveScreen("loss-prevention");
  for (const char* name : {"btnCashaDLAINum", "listCashaES", "ringMap", "lbCashaEPCnt1", "listCashaSES", "listCashaETS"}) {
    SCOPED_TRACE(name);
    const std::optional<realapp::Control> panel = session_.probe().Find(name);
    ASSERT_TRUE(panel && panel->visible);
    EXPECT_LE(panel->rect.right, page->rect.right) << panel->rect.Text() << " in " << page->rect.Text();
    EXPECT_GE(panel->rect.Width(), 50) << panel->rect.Text();
  }
  // The share bar's two parts, whatever their share of its 100 pixels.
  for (const char* name : {"ctCashaDLAll", "ctCashaDLExcept"}) {
    const std::optional<realapp::Control> part = session_.probe().Find(name);
    ASSERT_TRUE(part) << name;
    EXPECT_LE(part->rect.right, page->rect.right) << name << " " << part->rect.Text();
  }
}
