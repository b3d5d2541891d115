// The live and playback grids in the main window follow their area: from the
// first layout on, after every split and whenever the area changes size
// (window size, maximise, page full screen, side panels), the visible cells
// share the grid's height and their own windows have the cells' sizes.
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control_wnd.h>

#include <string>

#include "playback/page/video_replay_page.h"
#include "tests/cell_mouse.h"
#include "tests/main_wnd_fixture.h"
#include "tests/split_chooser.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_ui.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"

namespace {

// Every visible cell of a rows x columns grid of `layout` has the grid's
// share of its height, and its native window has the cell's size; the
// cells reach the grid's bottom but for the division's remainder.
void ExpectCellsShareTheGrid(DirectUICore::CContainerUI* layout, const std::vector<DirectUICore::CControlUI*>& cells,
                             int rows, int columns) {
  // The assertions here end only this helper; a calling test carries on with its next step.
  ASSERT_NE(layout, nullptr);
  const RECT area = layout->GetPos();
  const int height = area.bottom - area.top;
  const int width = area.right - area.left;
  // Without this a collapsed grid could pass, since cells of no height would match a share of no
  // height.
  ASSERT_GT(height, 100) << "the grid has its area";
  const int padding = layout->GetChildPadding();
  // The gaps between rows come off before dividing, and the division rounds down. With height 600,
  // 3 rows and padding 1, a cell gets (600 - 2) / 3 = 199 pixels; cells and gaps take 599, leaving
  // 1 over.
  const int cellHeight = (height - (rows - 1) * padding) / rows;
  const int cellWidth = (width - (columns - 1) * padding) / columns;
  // The list may be longer than the grid, as callers pass all their cells; only the first rows *
  // columns are checked, in row order.
  ASSERT_GE(static_cast<int>(cells.size()), rows * columns);
  for (int i = 0; i < rows * columns; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    DirectUICore::CControlUI* cell = cells[static_cast<size_t>(i)];
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->IsVisible());
    EXPECT_EQ(cell->GetHeight(), cellHeight);
    EXPECT_EQ(cell->GetWidth(), cellWidth);
    // A cell that has no window of its own, or has not created it yet, is checked by its control
    // size alone.
    auto* native = dynamic_cast<DirectUICore::CControlWndUI*>(cell);
    if (native && native->GetHWND()) {
      RECT client{};
      GetClientRect(native->GetHWND(), &client);
      EXPECT_EQ(client.bottom - client.top, cellHeight) << "the cell's window";
      EXPECT_EQ(client.right - client.left, cellWidth) << "the cell's window";
    }
  }
  const RECT last = cells[static_cast<size_t>(rows * columns - 1)]->GetPos();
  EXPECT_LE(last.bottom, area.bottom);
  // The remainder of dividing by rows is at most rows - 1 pixels, so the last cell may end that
  // far above the grid's bottom but no further. In a grid of 3 rows a gap of 2 passes and 3 fails.
  EXPECT_GT(last.bottom, area.bottom - rows) << "no empty band below the grid";
}

// Tests change the main window or its split and then compare the grid with its cells. Grid and
// cell positions are read anew for each live check, so nothing measured before a change is
// compared by mistake.
class FrontdeskVideoGridLayoutTest : public MainWndFixture {
 protected:
  // Opens the main window on first use and returns the current one afterwards, so the other
  // helpers can call it freely.
  CMainWnd& Window() {
    if (!CMainWnd::Current()) Open();
    return *CMainWnd::Current();
  }
  DirectUICore::CContainerUI* LiveGrid() {
    // Gives null when the control is missing or is no container, which ExpectCellsShareTheGrid
    // reports as a failure.
    return dynamic_cast<DirectUICore::CContainerUI*>(Window().GetPaintManager().FindControl(L"VideoLayout"));
  }
  std::vector<DirectUICore::CControlUI*> LiveCells() {
    // Holds hidden cells too, so the same list serves every split up to five by five.
    std::vector<DirectUICore::CControlUI*> cells;
    for (int i = 0; i < CVideoPage::kCells; ++i) cells.push_back(Window().videoPage()->Cell(i));
    return cells;
  }
  void ExpectLiveGrid(int rows, int columns, const char* when) {
    SCOPED_TRACE(when);
    // Pending messages are handled before measuring; otherwise the positions could still be those
    // from before the change.
    ui().Pump();
    ExpectCellsShareTheGrid(LiveGrid(), LiveCells(), rows, columns);
  }
  void ResizeMain(int width, int height) {
    // SWP_NOMOVE makes the two zero coordinates ignored. The size is that of the whole window,
    // frame included, so the grid gets less than this.
    SetWindowPos(Main(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ui().Pump();
  }
};

TEST_F(FrontdeskVideoGridLayoutTest, TheLiveGridFillsItsAreaFromTheFirstLayout) {
  Window();
  ExpectLiveGrid(2, 2, "as the window opens");
  EXPECT_GT(LiveCells()[0]->GetHeight(), 100) << "never a cell one pixel high";
}

TEST_F(FrontdeskVideoGridLayoutTest, EverySplitButtonGivesCellsThatShareTheGrid) {
  Window();
  struct SplitCase {
    const wchar_t* button;
    int side;
  };
  // The sides run 1, 3, 4, 2, 5, so cells are hidden and shown again, and a larger grid is also
  // followed by a smaller one.
  for (const SplitCase& split : {SplitCase{L"BtnOneScreen", 1}, SplitCase{L"BtnNineScreen", 3},
                                 SplitCase{L"BtnSixteenScreen", 4}, SplitCase{L"BtnFourScreen", 2},
                                 SplitCase{L"BtnTwentyFiveScreen", 5}}) {
    SCOPED_TRACE(vexbase::WideToUtf8(split.button));
    ASSERT_TRUE(ui().Click(L"BtnChangeSCreen"));
    ASSERT_TRUE(ui().Click(split.button));
    // Confirms that the click took effect before measuring, so a dead button is told apart from a
    // wrong layout.
    ASSERT_EQ(VideoPlayController::GetInstance()->gridRows, split.side);
    ExpectLiveGrid(split.side, split.side, "after the split");
  }
  // Rows and columns differ here, which would expose the two being swapped; the square splits
  // cannot show that.
  ASSERT_TRUE(splitchooser::PickCustom(ui(), 2, 3));
  ExpectLiveGrid(2, 3, "a custom grid");
}

TEST_F(FrontdeskVideoGridLayoutTest, TheLiveCellsFollowTheWindowMaximiseFullScreenAndTheSidePanels) {
  CMainWnd& window = Window();
  ASSERT_TRUE(ui().Click(L"BtnChangeSCreen"));
  ASSERT_TRUE(ui().Click(L"BtnNineScreen"));
  ExpectLiveGrid(3, 3, "the start size");
  // Kept because cells that share a grid of unchanged size would also pass; the comparison after
  // resizing proves that the grid itself shrank.
  const int startHeight = LiveGrid()->GetHeight();

  ResizeMain(1300, 820);
  ExpectLiveGrid(3, 3, "a smaller window");
  EXPECT_LT(LiveGrid()->GetHeight(), startHeight);

  ShowWindow(Main(), SW_MAXIMIZE);
  ui().Pump();
  ExpectLiveGrid(3, 3, "maximised");
  const int maximisedHeight = LiveGrid()->GetHeight();

  // Entered from the maximised state, so the extra height can only come from the parts of the
  // window that full screen hides.
  window.SetFullScreen(true, false);
  ui().Pump();
  ExpectLiveGrid(3, 3, "page full screen, without title and bottom bar");
  EXPECT_GT(LiveGrid()->GetHeight(), maximisedHeight);
  window.SetFullScreen(false, false);
  ui().Pump();
  ExpectLiveGrid(3, 3, "back from full screen");

  // Folding the list changes the width, not the height, so the width is what is compared.
  const int before = LiveGrid()->GetWidth();
  ASSERT_TRUE(ui().Click(L"BtnHideLeft"));
  ui().Pump();
  ExpectLiveGrid(3, 3, "the device list folded");
  EXPECT_NE(LiveGrid()->GetWidth(), before);
  ASSERT_TRUE(ui().Click(L"BtnShowLeft"));
  ui().Pump();
  ExpectLiveGrid(3, 3, "the device list shown again");

  ShowWindow(Main(), SW_RESTORE);
  ui().Pump();
  ExpectLiveGrid(3, 3, "restored");
}

TEST_F(FrontdeskVideoGridLayoutTest, AnExpandedCellFollowsTheGridsNewHeight) {
  Window();
  CVideoPage& page = *Window().videoPage();
  // The double click leaves cell 1 alone in the grid. After the resize it must have the grid's
  // full new height, and cell 0 must stay hidden: a new layout may not bring the split back.
  celltest::DoubleClickCell(page.Cell(1)->GetHWND());
  ASSERT_FALSE(page.Cell(0)->IsVisible()) << "the double click expanded the cell";
  ResizeMain(1200, 760);
  EXPECT_EQ(page.Cell(1)->GetHeight(), LiveGrid()->GetHeight());
  EXPECT_FALSE(page.Cell(0)->IsVisible());
}

TEST_F(FrontdeskVideoGridLayoutTest, ThePlaybackGridFollowsItsSplitsAndTheWindow) {
  CMainWnd& window = Window();
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  ui().Pump();
  CVideoReplayPage& page = *window.replayPage();
  // Looked up once, after the playback page is opened, and used for all the splits below.
  auto* grid = dynamic_cast<DirectUICore::CContainerUI*>(window.GetPaintManager().FindControl(L"VideoReplayLayout"));
  std::vector<DirectUICore::CControlUI*> cells;
  // Playback cells are numbered from 1, unlike the live ones, so index 0 of the list holds cell 1.
  for (int n = 1; n <= 25; ++n) cells.push_back(page.Cell(n));
  const struct {
    int count;
    const wchar_t* button;
  } splits[] = {{1, L"BtnReOneScreen"}, {4, L"BtnReFourScreen"}, {9, L"BtnReNineScreen"}, {16, L"BtnReSixteenScreen"}};
  for (const auto& [count, button] : splits) {
    SCOPED_TRACE(count);
    ASSERT_TRUE(ui().Click(button));
    ui().Pump();
    // Finds the side of the square grid from its number of cells: for 9 it steps from 1 to 2 to 3
    // and stops, as 3 * 3 is no longer below 9.
    int side = 1;
    while (side * side < count) ++side;
    ExpectCellsShareTheGrid(grid, cells, side, side);
  }
  // The last split of the loop, four by four, is still in place and must survive the resize and
  // the change to full screen and back.
  ResizeMain(1300, 820);
  ExpectCellsShareTheGrid(grid, cells, 4, 4);
  window.SetFullScreen(true, true);
  ui().Pump();
  ExpectCellsShareTheGrid(grid, cells, 4, 4);
  window.SetFullScreen(false, true);
  ui().Pump();
  ExpectCellsShareTheGrid(grid, cells, 4, 4);
}

}  // namespace
