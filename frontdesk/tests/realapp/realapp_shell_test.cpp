// The operator's road after an incident, in the real client under Xvfb
// against the demonstration world, done as a user does it through the X
// server and read back from the screen: a refused login's reason on the
// login dialog, a live cell closed by its cross, the cameras of both tour
// kinds moving in their cells across the tours' steps, and the main window
// resized from outside and by its border, named for a task bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "realapp_harness.h"
#include "realapp_outside_x11.h"
#include "realapp_tree.h"

namespace {

constexpr int kShellSignInWaitMs = 60000;
constexpr int kShellShowMs = 10000;
// The login dialog's tip row: its background and its text colour.
constexpr uint32_t kTipBackground = 0xFFF3F0;
// The world's first camera, down the device tree.
constexpr const char* kShellTreePath[] = {"East region", "Harbour City"};
constexpr char kShellStore[] = "Harbour City Store 1";
constexpr char kShellChannel[] = "Entrance[";
// The world's tour groups: "Tills" steps every 10 s through two cameras;
// the one-key configuration binds "Opening round" to cell 1 and "Tills" to
// cell 2 of a 2x2 grid.
constexpr char kTillsGroup[] = "Tills";
constexpr char kOpeningGroup[] = "Opening round";
constexpr int kTillsStepMs = 10000;
// The moves between two looks a cell's picture makes while it is watched.
constexpr int kCellMovesWanted = 10;

bool IsTipText(uint32_t pixel) {
  const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return r > 0xA0 && g < 0x90 && b < 0x80;
}

// A camera's picture: many colours (an empty or loading cell is black with
// a grey line of text at most).
bool ShowsPicture(const realapp::Image& image) { return image.DistinctColours() > 200; }

// A cell's name label: light text on a dark box over most of the strip. A
// black cell is dark there too, but has no text.
bool ShowsName(const realapp::Image& strip) {
  size_t dark = 0, light = 0;
  for (const uint32_t pixel : strip.pixels) {
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    dark += r < 0x60 && g < 0x60 && b < 0x60;
    light += r > 0xC0 && g > 0xC0 && b > 0xC0;
  }
  return !strip.pixels.empty() && dark * 2 > strip.pixels.size() && light * 50 > strip.pixels.size();
}

class FrontdeskRealAppShell : public ::testing::Test {
 protected:
  void StartSignedIn() {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kShellSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The login dialog's tip row as the screen shows it: its background over
  // most of the row and the reason's letters in it.
  bool TipShownOnScreen(const realapp::Rect& row) {
    const realapp::Image seen = session_.screen().Grab(row.Inset(2));
    if (seen.Empty()) return false;
    size_t background = 0, letters = 0;
    for (uint32_t pixel : seen.pixels) {
      background += pixel == kTipBackground ? 1 : 0;
      letters += IsTipText(pixel) ? 1 : 0;
    }
    return background > seen.pixels.size() / 2 && letters > 30;
  }

  // The world's first camera, from the device tree into the selected cell:
  // the groups down to its store by a click each, the store's channels and
  // then the channel by a double click.
  void PlayTheFirstCameraFromTheTree() {
    ASSERT_TRUE(session_.OpenTheChainInTheTree(kShellTreePath[0])) << "the chain's rows in the device tree";
    for (const char* group : kShellTreePath) ASSERT_TRUE(session_.ClickText(group)) << group;
    ASSERT_TRUE(session_.DoubleClickText(kShellStore));
    ASSERT_TRUE(session_.DoubleClickText(kShellChannel));
  }

  // Opens the tour list and starts a tour from a group's menu.
  void StartTourFromMenu(const char* group, const char* item) {
    std::string problem;
    ASSERT_TRUE(realapp::StartTourFromGroupMenu(session_, group, item, &problem)) << problem;
  }

  // Watches the cells once each has shown a picture, for `watchMs` at
  // least and until each picture has moved more than ten times between two
  // looks (a loaded machine shows fewer pictures a second: the count, not
  // the time, is what a cell must reach); every look shows a picture in
  // every cell (a step never leaves one black, also not for a moment), and
  // each cell still moves after the watch's first step.
  void ExpectCamerasMovingAcrossSteps(const std::vector<realapp::Rect>& cells, int watchMs, const char* tour) {
    SCOPED_TRACE(tour);
    for (size_t i = 0; i < cells.size(); ++i) {
      ASSERT_TRUE(realapp::WaitUntil([&] { return ShowsPicture(session_.screen().Grab(cells[i])); }, 30000))
          << "no camera in cell " << i;
    }
    session_.SaveScreen(std::string(tour) + "-playing");
    using Clock = std::chrono::steady_clock;
    std::vector<realapp::Image> last(cells.size());
    std::vector<int> moves(cells.size(), 0);
    std::vector<Clock::time_point> lastMove(cells.size());
    const auto start = Clock::now();
    const auto enough = [&] {
      return Clock::now() >= start + std::chrono::milliseconds(watchMs) &&
             std::all_of(moves.begin(), moves.end(), [](int m) { return m > kCellMovesWanted; });
    };
    // A hang's backstop: a camera that stands still never reaches the count.
    const auto giveUp = start + std::chrono::milliseconds(watchMs * 8);
    while (!enough() && Clock::now() < giveUp) {
      for (size_t i = 0; i < cells.size(); ++i) {
        realapp::Image now = session_.screen().Grab(cells[i]);
        if (!ShowsPicture(now)) {
          session_.SaveScreen(std::string(tour) + "-blank");
          FAIL() << "cell " << i << " went blank during the tour (" << now.DistinctColours() << " colours)";
        }
        if (!last[i].Empty() && now.DiffersFrom(last[i]) > now.pixels.size() / 100) {
          ++moves[i];
          lastMove[i] = Clock::now();
        }
        last[i] = std::move(now);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_GT(moves[i], kCellMovesWanted) << "the camera in cell " << i << " moves";
      EXPECT_GT(lastMove[i], start + std::chrono::milliseconds(kTillsStepMs))
          << "the camera in cell " << i << " moves on after a step";
    }
  }

  std::vector<realapp::Rect> CellAreas(size_t count) {
    std::vector<realapp::Rect> areas;
    for (size_t i = 0; i < count; ++i) {
      const std::optional<realapp::Control> cell = session_.probe().Find("VideoWnd" + std::to_string(i));
      if (cell) areas.push_back(cell->rect.Inset(8));
    }
    return areas;
  }

  // The grid's cells share its area: the last one reaches its right and
  // bottom edges (but for the division's remainder).
  bool CellsFillTheGrid(int side) {
    const std::optional<realapp::Control> grid = session_.probe().Find("VideoLayout");
    const std::vector<realapp::Control> cells = session_.VideoCells();
    if (!grid || static_cast<int>(cells.size()) != side * side) return false;
    const realapp::Rect& last = cells.back().rect;
    return last.right > grid->rect.right - side - 1 && last.right <= grid->rect.right &&
           last.bottom > grid->rect.bottom - side - 1 && last.bottom <= grid->rect.bottom;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppShell, AfterALogoutAWrongPasswordShowsItsReasonOnTheLoginDialogUntilTheNextTry) {
  ASSERT_NO_FATAL_FAILURE(StartSignedIn());
  ASSERT_TRUE(session_.ClickUntilShown("BtnMenu", "menu_logout")) << "the account menu";
  ASSERT_TRUE(session_.Click("menu_logout"));
  std::string error;
  ASSERT_TRUE(session_.AdoptRestartedClient(kShellSignInWaitMs, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kShellSignInWaitMs));
  ASSERT_TRUE(session_.DismissUpdateOffer());
  ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), "not-the-password")) << session_.Problem();
  std::optional<realapp::Control> row;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        row = session_.probe().Find("TipPage");
        return row && row->visible && !row->rect.Empty();
      },
      30000))
      << "the dialog's tip row";
  ASSERT_TRUE(realapp::WaitUntil([&] { return TipShownOnScreen(row->rect); }, kShellShowMs))
      << "the reason on the screen, in the dialog's tip row " << row->rect.Text();
  EXPECT_EQ(session_.screen().TopWindowAt(row->rect.CentreX(), row->rect.CentreY()),
            session_.probe().Window("CLoginDlg").value_or(realapp::Control{}).window)
      << "the dialog grew over the row";
  EXPECT_NE(session_.probe().Text("TipText").value_or("").find("password"), std::string::npos);
  session_.SaveScreen("wrong-password");
  // The dialog's network check (every 5 s) finds the network up: the reason
  // stays all the same, for the user to read.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(7000);
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_TRUE(TipShownOnScreen(row->rect)) << "the reason went from the screen";
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

TEST_F(FrontdeskRealAppShell, ALiveCellClosesByItsCross) {
  ASSERT_NO_FATAL_FAILURE(StartSignedIn());
  const realapp::Rect cell = session_.probe().Find("VideoWnd0")->rect;
  ASSERT_NO_FATAL_FAILURE(PlayTheFirstCameraFromTheTree());
  ASSERT_TRUE(realapp::WaitUntil([&] { return ShowsPicture(session_.screen().Grab(cell.Inset(8))); }, 30000))
      << "the camera plays in the first cell";
  // The pointer comes over the cell, which shows its cross at the top right,
  // and goes on to the cross as a hand does, in small steps.
  session_.screen().Move(cell.CentreX(), cell.CentreY());
  std::optional<realapp::Control> cross;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        cross = session_.probe().Find("BtnVideoClose");
        return cross && cross->visible && !cross->rect.Empty();
      },
      kShellShowMs))
      << "the cell's cross shows while the pointer is over the cell";
  const int steps = 12;
  for (int i = 1; i <= steps; ++i) {
    session_.screen().Move(cell.CentreX() + (cross->rect.CentreX() - cell.CentreX()) * i / steps,
                           cell.CentreY() + (cross->rect.CentreY() - cell.CentreY()) * i / steps);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::optional<realapp::Control> stayed = session_.probe().Find("BtnVideoClose");
  ASSERT_TRUE(stayed && stayed->visible) << "the cross stays under the pointer";
  // On the screen the cross stands still over the moving picture.
  const realapp::Image onCross = session_.screen().Grab(cross->rect);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(session_.screen().Grab(cross->rect).DiffersFrom(onCross), 0u) << "the cross is drawn over the video";
  ASSERT_GT(onCross.DistinctColours(), 1u);
  session_.SaveScreen("on-the-cross");
  session_.screen().Click(cross->rect.CentreX(), cross->rect.CentreY());
  // The picture goes: the cell holds a fill and its line of text.
  ASSERT_TRUE(realapp::WaitUntil([&] { return !ShowsPicture(session_.screen().Grab(cell.Inset(8))); }, kShellShowMs))
      << "the camera stopped in the cell";
  const realapp::Image closed = session_.screen().Grab(cell.Inset(8));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(session_.screen().Grab(cell.Inset(8)).DiffersFrom(closed), 0u) << "no picture moves there any more";
  session_.SaveScreen("closed");
}

TEST_F(FrontdeskRealAppShell, AGroupRoundTourKeepsItsCamerasMovingAcrossItsSteps) {
  ASSERT_NO_FATAL_FAILURE(StartSignedIn());
  ASSERT_NO_FATAL_FAILURE(StartTourFromMenu(kTillsGroup, "menu_start_poll_group"));
  // The group's two cameras in the first two cells, shown again at every
  // step: the pictures go on through more than one step.
  ASSERT_NO_FATAL_FAILURE(ExpectCamerasMovingAcrossSteps(CellAreas(2), kTillsStepMs * 3 / 2, "group-round-tour"));
}

// The sign-in's tour groups can come before the stores that the device
// list places the cameras in: once the stores have come, a group tours its
// cameras all the same.
TEST_F(FrontdeskRealAppShell, AGroupListedBeforeTheStoresCameToursItsCamerasOnceTheyCame) {
  Json::Value held(Json::objectValue);
  held["kind"] = "delay";
  held["delay_ms"] = 600000;
  std::string problem;
  ASSERT_TRUE(realapp::SignInWithFault(session_, realapp::kStoreGroupsPath, held, &problem)) << problem;
  // The tour list holds the group (its rows are there, hidden while the
  // device list loads) while the stores are held.
  const auto groupListed = [&] {
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.name == "GroupNameLoad" && control.text == kTillsGroup) return true;
    }
    return false;
  };
  ASSERT_TRUE(realapp::WaitUntil(groupListed, kShellSignInWaitMs)) << "the tour groups came";

  ASSERT_TRUE(session_.sim().Command("/clear"));
  ASSERT_TRUE(session_.sim().Command("/release"));
  ASSERT_TRUE(session_.DismissAnnouncement());
  ASSERT_NO_FATAL_FAILURE(StartTourFromMenu(kTillsGroup, "menu_start_poll_group"));
  ASSERT_NO_FATAL_FAILURE(ExpectCamerasMovingAcrossSteps(CellAreas(2), kTillsStepMs * 3 / 2, "late-stores-tour"));
}

TEST_F(FrontdeskRealAppShell, ARoundTourBetweenGroupsPlaysTheConfiguredGroupsInTheirCells) {
  ASSERT_NO_FATAL_FAILURE(StartSignedIn());
  ASSERT_NO_FATAL_FAILURE(StartTourFromMenu(kOpeningGroup, "menu_start_poll_all"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return CellsFillTheGrid(2); }, kShellShowMs)) << "the configuration's 2x2 grid";
  // Cell 1 tours the opening round, cell 2 the tills, each in its own cell.
  ASSERT_NO_FATAL_FAILURE(ExpectCamerasMovingAcrossSteps(CellAreas(2), kTillsStepMs * 3 / 2, "round-tour-between-groups"));
}

// A slow service: each tour step's next camera waits seconds for its play
// token. The step parks the outgoing camera, whose player runs on, and the
// cell stays as it was, its camera's name in its corner, until the next
// camera's pictures come: the park is no end of that camera, which the cell
// would show by its reset (the name gone, "Equipment [...] has closed")
// for as long as the token takes.
TEST_F(FrontdeskRealAppShell, ATourStepWhoseNextCameraWaitsForItsTokenLeavesTheCellAsItWas) {
  ASSERT_NO_FATAL_FAILURE(StartSignedIn());
  ASSERT_NO_FATAL_FAILURE(StartTourFromMenu(kOpeningGroup, "menu_start_poll_all"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return CellsFillTheGrid(2); }, kShellShowMs)) << "the configuration's 2x2 grid";
  // The tills tour of the second cell steps every 10 s; its camera's name
  // is in the cell's bottom right corner.
  const realapp::Rect cell = session_.probe().Find("VideoWnd1")->rect;
  const realapp::Rect corner{cell.right - 130, cell.bottom - 16, cell.right - 10, cell.bottom - 4};
  const auto playsNamed = [&] {
    return ShowsPicture(session_.screen().Grab(cell)) && ShowsName(session_.screen().Grab(corner));
  };
  ASSERT_TRUE(realapp::WaitUntil(playsNamed, 30000))
      << "the camera playing with its name in the cell; " << session_.SaveScreen("no-name");
  const auto tokens = [&] {
    return session_.sim().JournalFor(realapp::kPlayTokenService, realapp::kPlayTokenPath).size();
  };
  const size_t before = tokens();
  Json::Value slow(Json::objectValue);
  slow["service"] = realapp::kPlayTokenService;
  slow["method"] = "GET";
  slow["path"] = realapp::kPlayTokenPath;
  slow["kind"] = "delay";
  slow["delay_ms"] = 3000;
  ASSERT_TRUE(session_.sim().Command("/fault", slow));
  // A look that misses the picture or the name looks again 100 ms later: a
  // repaint of the cell's own (its loading line) blanks it until its player
  // draws again, for a frame; the reset lasts as long as the token.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTillsStepMs * 3 / 2);
  while (std::chrono::steady_clock::now() < end) {
    if (!playsNamed()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_TRUE(playsNamed()) << "the cell lost its picture or its name; " << session_.SaveScreen("name-gone");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(tokens(), before) << "a step's token came slowly while the cell was watched";
}

TEST_F(FrontdeskRealAppShell, TheMainWindowIsNamedAndFollowsResizesFromOutsideAndByItsBorder) {
  ASSERT_NO_FATAL_FAILURE(StartSignedIn());
  ASSERT_TRUE(realapp::WaitUntil([&] { return CellsFillTheGrid(2); }, kShellShowMs));
  const realapp::Control main = *session_.probe().Window("CMainWnd");
  realapp::OutsideClient outside;
  std::string error;
  ASSERT_TRUE(outside.Open(session_.x().Display(), &error)) << error;
  const std::optional<realapp::OutsideView> view = outside.View(main.window);
  ASSERT_TRUE(view) << "the main window's X window";
  EXPECT_EQ(view->title, "Vexor");
  EXPECT_EQ(view->netTitle, "Vexor");
  EXPECT_EQ(view->instance, "vexor");
  EXPECT_EQ(view->cls, "Vexor");
  EXPECT_EQ(view->rect.Width(), main.rect.Width());

  // Another client (a window manager, xdotool windowsize) resizes it.
  const int gridWidth = session_.probe().Find("VideoLayout")->rect.Width();
  const int wider = main.rect.Width() + 300, taller = main.rect.Height() + 120;
  ASSERT_TRUE(outside.Resize(view->xid, wider, taller));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> now = session_.probe().Window("CMainWnd");
        return now && now->rect.Width() == wider && now->rect.Height() == taller;
      },
      kShellShowMs))
      << "the window takes the size it was given";
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("VideoLayout")->rect.Width() == gridWidth + 300 && CellsFillTheGrid(2); },
      kShellShowMs))
      << "the grid is laid out again for the new width";
  // What the user sees: the window's new bottom right corner is drawn (the
  // pane beside the grid), not black.
  const realapp::Rect corner{main.rect.left + wider - 40, main.rect.top + taller - 40, main.rect.left + wider - 10,
                             main.rect.top + taller - 10};
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const realapp::Image seen = session_.screen().Grab(corner);
        size_t black = 0;
        for (uint32_t pixel : seen.pixels) black += pixel == 0 ? 1 : 0;
        return !seen.Empty() && black == 0;
      },
      kShellShowMs))
      << "the new part of the window is drawn";
  session_.SaveScreen("resized-from-outside");

  // The user drags the bottom right corner up and to the left.
  const realapp::Control grown = *session_.probe().Window("CMainWnd");
  const int fromX = grown.rect.right - 2, fromY = grown.rect.bottom - 2;
  session_.screen().Move(fromX, fromY);
  session_.screen().Press(1);
  const int dx = -250, dy = -90;
  for (int i = 1; i <= 10; ++i) {
    session_.screen().Move(fromX + dx * i / 10, fromY + dy * i / 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  session_.screen().Release(1);
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> now = session_.probe().Window("CMainWnd");
        return now && now->rect.Width() == grown.rect.Width() + dx && now->rect.Height() == grown.rect.Height() + dy &&
               now->rect.left == grown.rect.left && now->rect.top == grown.rect.top;
      },
      kShellShowMs))
      << "the corner followed the pointer; the window is " << session_.probe().Window("CMainWnd")->rect.Text();
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::OutsideView> now = outside.View(main.window);
        return now && now->rect.Width() == grown.rect.Width() + dx && now->rect.Height() == grown.rect.Height() + dy;
      },
      kShellShowMs))
      << "the X window has the new size";
  EXPECT_TRUE(realapp::WaitUntil([&] { return CellsFillTheGrid(2); }, kShellShowMs)) << "the grid follows";
  session_.SaveScreen("resized-by-its-border");
}

}  // namespace
