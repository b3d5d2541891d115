// Keys with the pointer resting over a playing cell, in the real client: a
// user clicks the device list's search box, leaves the mouse over the video
// and types. Before, the X server sent the keys to the cell's own window
// under the pointer and the search box got none of them. A cell clicked
// still takes Escape, which leaves the page's full screen.
#include <gtest/gtest.h>

#include <string>

#include "realapp_live_cells.h"

namespace {

constexpr char kSearched[] = "Hill Town Store 2";
constexpr char kHiddenBySearch[] = "Harbour City Store 1";

class FrontdeskRealAppCellKeys : public realapp::LiveCellsTest {
 protected:
  bool RowShown(const std::string& start) {
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && control.text.rfind(start, 0) == 0) return true;
    }
    return false;
  }
  bool SearchBoxFocused() {
    const auto box = session_.probe().Find("EditSearch");
    return box && box->focused;
  }
};

TEST_F(FrontdeskRealAppCellKeys, TextTypedWithThePointerOverAPlayingCellGoesToTheClickedSearchBox) {
  ASSERT_TRUE(PlayIn(0, realapp::kCellCameras[0])) << "the camera plays in cell 0";
  ASSERT_TRUE(RowShown(kHiddenBySearch));
  ASSERT_TRUE(session_.Click("EditSearch"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return SearchBoxFocused(); }, 10000)) << "the search box has the focus";
  const realapp::Rect cell = CellArea(0);
  session_.screen().Move(cell.CentreX(), cell.CentreY());
  ASSERT_TRUE(session_.screen().Type(kSearched));
  ASSERT_TRUE(session_.screen().Key("Return"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("EditSearch").value_or("") == kSearched; }, 10000))
      << "the box shows \"" << session_.probe().Text("EditSearch").value_or("") << "\" ("
      << session_.SaveScreen("typed-over-cell") << ")";
  EXPECT_TRUE(realapp::WaitUntil([&] { return RowShown(kSearched) && !RowShown(kHiddenBySearch); }, 10000))
      << "the tree shows the search's store alone";
  EXPECT_TRUE(Moving(0, 3000)) << "the cell plays on";

  // The cell clicked takes Escape, wherever the pointer is: the page's
  // full screen ends.
  ASSERT_TRUE(session_.Click("BtnFull"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Find("EditSearch").value_or(realapp::Control{}).visible; },
                                 10000))
      << "full screen";
  const realapp::Rect full = CellArea(0);
  session_.screen().Click(full.CentreX(), full.CentreY());
  session_.screen().Move(full.left + 10, full.bottom - 10);
  ASSERT_TRUE(session_.screen().Key("Escape"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("EditSearch").value_or(realapp::Control{}).visible; },
                                 10000))
      << "Escape left full screen (" << session_.SaveScreen("escape-in-full-screen") << ")";
}

}  // namespace
