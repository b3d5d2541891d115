// A camera's caption on the live grid belongs to its cell alone: with four
// cells playing, a change to the 3x3 split leaves no piece of the old
// bottom-right cell's caption in the new bottom-right cell, which stands
// where that caption ended; and a cell that never played shows no caption
// strip at all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_live_cells.h"
#include "realapp_tree.h"

namespace {

constexpr int kCaptionSignInWaitMs = 60000;
constexpr char kCaptionStore[] = "Harbour City Store 1";
// The store's channel rows played in cells 0 to 3, the last with the
// caption whose end lies where the 3x3 split's last cell comes.
const std::vector<std::string> kCaptionChannels = {"Entrance[", "Tills[", "Aisles[", "Shop floor A["};
constexpr char kLastCaption[] = "Harbour City Store 1-Shop floor A";
// The strip at the bottom-right corner of a cell compared between cells:
// the name label's place and a margin around it.
constexpr int kCaptionCornerWidth = 48;
constexpr int kCaptionCornerHeight = 36;

class FrontdeskRealAppCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kCaptionSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd3")) << "the live grid";
  }

  realapp::Rect Cell(size_t index) {
    return session_.probe().Find("VideoWnd" + std::to_string(index)).value_or(realapp::Control{}).rect;
  }

  // The cell's bottom-right corner, inside its border.
  static realapp::Rect Corner(const realapp::Rect& cell) {
    return realapp::Rect{cell.right - 2 - kCaptionCornerWidth, cell.bottom - 2 - kCaptionCornerHeight, cell.right - 2,
                         cell.bottom - 2};
  }

  void PlayInCell(size_t index, const std::string& channel) {
    ASSERT_TRUE(session_.Click("VideoWnd" + std::to_string(index))) << index;
    ASSERT_TRUE(session_.DoubleClickText(channel)) << channel;
    const realapp::Rect area = Cell(index).Inset(4);
    ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Moves(area, 1500); }, realapp::kCellsPlayWaitMs))
        << channel << " in cell " << index << "; " << session_.SaveScreen("no-picture");
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppCaption, FourPlayingCellsSplitIntoNineLeaveNoPieceOfACaptionInTheLastCell) {
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session_, "East region", "Harbour City", kCaptionStore, &problem)) << problem;
  for (size_t cell = 0; cell < kCaptionChannels.size(); ++cell)
    ASSERT_NO_FATAL_FAILURE(PlayInCell(cell, kCaptionChannels[cell]));
  const std::optional<realapp::Control> caption = session_.ShownText(kLastCaption, 15000);
  ASSERT_TRUE(caption.has_value()) << "the last cell's caption; " << session_.SaveScreen("no-caption");
  const realapp::Rect tail{caption->rect.right - 16, caption->rect.top, caption->rect.right, caption->rect.bottom};

  ASSERT_TRUE(session_.PickSplit(9)) << session_.Problem();
  // The cells' places from the answer that found the nine of them.
  std::vector<realapp::Control> cells;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        cells = session_.VideoCells();
        return cells.size() == 9;
      },
      10000))
      << "nine cells";
  const realapp::Rect last = cells[8].rect;
  const realapp::Rect beside = cells[7].rect;
  // The old caption ended at the old last cell's bottom-right corner,
  // inside the new last cell's.
  ASSERT_TRUE(tail.left >= last.left && tail.right <= last.right && tail.top >= last.top && tail.bottom <= last.bottom)
      << tail.Text() << " in " << last.Text();
  ASSERT_EQ(last.Width(), beside.Width()) << last.Text() << " " << beside.Text();

  // Both cells are empty: their corners look alike once the grid is drawn
  // (a piece of the old caption would make the last one differ).
  realapp::Image lastCorner;
  realapp::Image besideCorner;
  const bool alike = realapp::WaitUntil(
      [&] {
        lastCorner = session_.screen().Grab(Corner(last));
        besideCorner = session_.screen().Grab(Corner(beside));
        return lastCorner.DiffersFrom(besideCorner) == 0;
      },
      10000);
  EXPECT_TRUE(alike) << lastCorner.DiffersFrom(besideCorner) << " pixels of the last cell's corner differ from its "
                     << "neighbour's; " << session_.SaveScreen("caption-piece");
}

// The new cells of a 3x3 split have played nothing (the world's tour, when
// it runs, fills only the first three): each corner is the cell's black,
// without the dark strip of a name label that has no name.
TEST_F(FrontdeskRealAppCaption, TheCellsOfANewSplitThatPlayNothingShowNoCaptionStrip) {
  ASSERT_TRUE(session_.PickSplit(9)) << session_.Problem();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.VideoCells().size() == 9; }, 10000)) << "nine cells";
  for (size_t index = 3; index < 9; ++index) {
    realapp::Image corner;
    int lit = 0;
    const bool black = realapp::WaitUntil(
        [&] {
          corner = session_.screen().Grab(Corner(Cell(index)));
          lit = 0;
          for (int y = 0; y < corner.height; ++y)
            for (int x = 0; x < corner.width; ++x) lit += corner.LumaAt(x, y) > 16 ? 1 : 0;
          return corner.width > 0 && lit == 0;
        },
        10000);
    EXPECT_TRUE(black) << "cell " << index << ": " << lit << " pixels of its corner are not black; "
                       << session_.SaveScreen("empty-cell-strip");
  }
}

}  // namespace
