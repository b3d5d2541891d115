// The real client under Xvfb against the simulator's demonstration world: a
// user right-clicks a playing cell of the live or the playback grid, or a
// row of the device tree, and moves the pointer on at once, while the client is held up (the process
// stopped from the press until the release and the move have both reached
// the X server, as a loaded machine runs it late). The menu opens where the
// user clicked: its top-left corner, seen in the screen's pixels,
// is the click's point, not where the pointer went.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kSignInWaitMs = 60000;
constexpr int kMenuWaitMs = 30000;
// The click lies this far inside a cell's top-left corner, so that the
// menu has room to open right and below it; on a tree row, this far right
// of its text's start.
constexpr int kClickInset = 60;
constexpr int kRowClickInset = 20;
// Where the pointer goes right after the release.
constexpr int kMoveOnX = 280;
constexpr int kMoveOnY = 170;
// A user's click holds the button this long.
constexpr int kHoldMs = 120;
// The menu's frame and face (DEFAULT_MENU_CONFIG.xml, POPUP_MENU.xml).
constexpr uint32_t kMenuBorder = 0xD0D0D0;
constexpr uint32_t kMenuFace = 0xFFFFFF;
// How much of the frame's top and left edges is checked from the corner.
constexpr int kEdgeRun = 100;

enum class Target { kLiveCell, kPlaybackCell, kTreeRow };

struct PlaceCase {
  const char* name;
  Target target;
  const char* control;  // the cell, or the tree row's text
  const char* item;     // an item of its menu
};

const PlaceCase kPlaceCases[] = {
    {"LiveCell", Target::kLiveCell, "VideoWnd0", "menu_change_sound"},
    {"PlaybackCell", Target::kPlaybackCell, "ReplayWnd1", "menu_snap_shot"},
    {"DeviceTreeRow", Target::kTreeRow, "All stores", "MenuOpenStore"},
};

class FrontdeskRealAppCellMenuPlace : public ::testing::TestWithParam<PlaceCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The right button pressed at `click` as a user presses it; then, with
  // the client stopped, released there and the pointer moved on, so that
  // the client reads the release only after the move.
  void RightClickAndMoveOnWhileHeld(int x, int y) {
    realapp::Screen& screen = session_.screen();
    screen.Move(x, y);
    screen.Press(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
    const pid_t client = session_.client().Pid();
    ASSERT_EQ(kill(client, SIGSTOP), 0);
    screen.Release(3);
    screen.Move(x + kMoveOnX, y + kMoveOnY);
    ASSERT_EQ(kill(client, SIGCONT), 0);
  }

  // The menu's frame drawn with its top-left corner at (x, y): the corner,
  // a run of its top and left edges in the frame's colour, the face inside,
  // and the pixels just outside the corner not the frame's.
  bool MenuCornerAt(int x, int y) {
    const realapp::Image around = session_.screen().Grab(realapp::Rect{x - 1, y - 1, x + kEdgeRun, y + kEdgeRun});
    if (around.Empty()) return false;
    for (int run = 0; run < kEdgeRun - 1; ++run) {
      if (around.At(1 + run, 1) != kMenuBorder || around.At(1, 1 + run) != kMenuBorder) return false;
    }
    return around.At(6, 6) == kMenuFace && around.At(0, 1) != kMenuBorder && around.At(1, 0) != kMenuBorder;
  }

  // The target made ready as a user does (a camera playing in the cell, the
  // tree's row shown); the point the user right-clicks, or nothing.
  std::optional<realapp::Rect> Ready(const PlaceCase& c, std::string* problem) {
    if (c.target == Target::kTreeRow) {
      std::optional<realapp::Control> row;
      realapp::WaitUntil([&] { return (row = session_.probe().FindText(c.control)) && row->visible; }, kMenuWaitMs);
      if (!row || !row->visible) *problem = std::string("the tree's row ") + c.control;
      return row && row->visible ? std::optional<realapp::Rect>(row->rect) : std::nullopt;
    }
    const bool playing = c.target == Target::kPlaybackCell
                             ? realapp::PlayDemoEntranceInFirstReplayCell(session_, problem)
                             : realapp::PlayDemoEntranceInFirstCell(session_, problem);
    const std::optional<realapp::Control> cell = playing ? session_.ShownControl(c.control) : std::nullopt;
    return cell ? std::optional<realapp::Rect>(cell->rect) : std::nullopt;
  }

  realapp::Session session_;
};

TEST_P(FrontdeskRealAppCellMenuPlace, TheMenuOpensWhereTheUserRightClickedThoughThePointerMovedOn) {
  const PlaceCase& c = GetParam();
  std::string problem;
  const std::optional<realapp::Rect> target = Ready(c, &problem);
  ASSERT_TRUE(target.has_value()) << problem << "; " << session_.SaveScreen("not-ready");
  const bool row = c.target == Target::kTreeRow;
  const int x = target->left + (row ? kRowClickInset : kClickInset);
  const int y = row ? target->CentreY() : target->top + kClickInset;
  ASSERT_NO_FATAL_FAILURE(RightClickAndMoveOnWhileHeld(x, y));
  ASSERT_TRUE(session_.WaitForControl(c.item, kMenuWaitMs)) << "the cell's menu; " << session_.SaveScreen("no-menu");
  const std::optional<realapp::Control> item = session_.probe().Find(c.item);
  EXPECT_TRUE(realapp::WaitUntil([&] { return MenuCornerAt(x, y); }, kMenuWaitMs))
      << "the menu's top-left at the click " << x << "," << y << "; its item " << c.item << " at "
      << (item ? item->rect.Text() : std::string("?")) << "; " << session_.SaveScreen("menu-away");
}

INSTANTIATE_TEST_SUITE_P(Menus, FrontdeskRealAppCellMenuPlace, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
