// A camera dragged from the device tree onto a live cell in the real client:
// the X pointer pressed on the camera's row, moved over the fourth cell of
// the 2x2 grid and released there. The tree's row starts the drag; the
// cell under the pointer plays the camera, whatever cell was selected. A
// store's row dragged the same way only folds the store (a press on a group
// row toggles it) and opens nothing. A channel of the user's own list drags
// the same way.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_live_cells.h"

namespace {

constexpr int kPlayWaitMs = 30000;
// How long a row may take to show: a store opened just before lists its
// channels' rows only once a loaded client drew them.
constexpr int kRowWaitMs = 30000;

class FrontdeskRealAppTreeDrag : public realapp::LiveCellsTest {
 protected:
  // Presses on the first shown row whose text starts with `row`, once it
  // shows (a store's rows come after the click that opened it), moves to
  // the middle of cell `cell` and lets go; false when the row or the cell
  // did not show.
  bool DragRowOnto(const std::string& row, size_t cell) {
    std::optional<realapp::Control> from;
    const bool shown = realapp::WaitUntil(
        [&] {
          from = session_.probe().FindText(row);
          return from && from->visible && !from->rect.Empty();
        },
        kRowWaitMs);
    const std::optional<realapp::Control> to = session_.ShownControl("VideoWnd" + std::to_string(cell));
    if (!shown || !to) return false;
    session_.screen().Drag(from->rect.CentreX(), from->rect.CentreY(), to->rect.CentreX(), to->rect.CentreY());
    return true;
  }
  // Whether the cell shows a picture that moves.
  bool Playing(size_t cell) {
    return session_.screen().Grab(CellArea(cell)).DistinctColours() > 200 && Moving(cell, 1500);
  }
  bool CameraRowShown() {
    const std::optional<realapp::Control> row = session_.probe().FindText(realapp::kCellCameras[0].channel);
    return row && row->visible;
  }
  std::vector<Json::Value> PlayTokens() {
    return session_.sim().JournalFor(realapp::kPlayTokenService, realapp::kPlayTokenPath);
  }
  // The devices whose play tokens were asked after the first `skip` asks.
  std::set<std::string> TokenDevices(size_t skip) {
    std::set<std::string> devices;
    const std::vector<Json::Value> asks = PlayTokens();
    for (size_t i = skip; i < asks.size(); ++i) {
      for (const Json::Value& field : asks[i]["query"])
        if (field[0].asString() == "device_auto_id") devices.insert(field[1].asString());
    }
    return devices;
  }
};

TEST_F(FrontdeskRealAppTreeDrag, ACameraDraggedOntoTheFourthCellPlaysThereAndAStoreRowOpensNothing) {
  ASSERT_TRUE(session_.Click("VideoWnd0")) << "the first cell selected";
  const size_t tokensBefore = PlayTokens().size();

  // A press on a store's row folds it (its cameras' rows go); the drag that
  // follows carries nothing.
  ASSERT_TRUE(DragRowOnto(realapp::kCellsStore, 2)) << session_.SaveScreen("no-store-row");
  ASSERT_TRUE(realapp::WaitUntil([&] { return !CameraRowShown(); }, 10000))
      << "the pressed store folded; " << session_.SaveScreen("store-not-folded");
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session_, realapp::kCellsRegion, realapp::kCellsCity, realapp::kCellsStore, &problem))
      << problem;
  ASSERT_TRUE(DragRowOnto(realapp::kCellCameras[0].channel, 3)) << session_.SaveScreen("no-camera-row");
  ASSERT_TRUE(realapp::WaitUntil([&] { return Playing(3); }, kPlayWaitMs))
      << "the dragged camera plays in the cell it was let go on; " << session_.SaveScreen("not-playing");
  session_.SaveScreen("dragged");
  EXPECT_EQ(TokenDevices(tokensBefore), std::set<std::string>{std::to_string(realapp::kCellCameras[0].device)})
      << "only the dragged camera was played, nothing for the store's row";
  EXPECT_FALSE(Playing(0)) << "the selected cell before the drag stays empty";
  EXPECT_FALSE(Playing(2)) << "the store's row opened nothing";
}

// A channel of the world's list "Entrances" from the store the set-up opened
// (its cameras are in the device list: a drop of a camera whose store has
// not loaded yet opens nothing).
constexpr char kListChannel[] = "Harbour City Store 1-Entrance";

TEST_F(FrontdeskRealAppTreeDrag, AChannelOfMyListDraggedOntoTheSecondCellPlaysThere) {
  // A click on "My list" does nothing until the organisation's whole tree
  // has loaded (a loaded client may take a while after the set-up's store
  // showed): the user clicks it again.
  const auto listShown = [&] { return session_.ShownControl("DevMyPage", 0).has_value(); };
  ASSERT_TRUE(realapp::RepeatUntil([&] { session_.Click("BtnMyList"); }, listShown, 60000, 5000))
      << "the My list page; " << session_.SaveScreen("no-my-list");
  ASSERT_TRUE(session_.ClickText("Entrances")) << "the world's list opens";
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> row = session_.probe().FindText(kListChannel);
        return row && row->visible;
      },
      kRowWaitMs))
      << session_.SaveScreen("no-list-channel");
  ASSERT_TRUE(DragRowOnto(kListChannel, 1));
  ASSERT_TRUE(realapp::WaitUntil([&] { return Playing(1); }, kPlayWaitMs))
      << "the list's channel plays in the cell it was let go on; " << session_.SaveScreen("not-playing");
  session_.SaveScreen("dragged-from-my-list");
  EXPECT_FALSE(Playing(0)) << "the selected cell stays empty";
}

}  // namespace
