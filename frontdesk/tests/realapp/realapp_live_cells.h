#pragma once
// Live cells of the demonstration world's cameras in the real client,
// watched by their pixels: signed in by hand-over with the 2x2 grid and the
// world's first store open in the device tree, a camera played into a cell
// as a user does it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace realapp {

inline constexpr int kCellsSignInWaitMs = 60000;
inline constexpr char kCellsRegion[] = "East region";
inline constexpr char kCellsCity[] = "Harbour City";
inline constexpr char kCellsStore[] = "Harbour City Store 1";

// One camera of the world's first store.
struct CellCamera {
  const char* channel;  // the start of its row in the device tree
  int64_t device;
};
// Three cameras of the first store, each on a stream server of its own,
// and a fourth on the third one's server.
inline constexpr CellCamera kCellCameras[] = {{"Entrance[", 50001}, {"Front door[", 50101}, {"Door counter[", 50104}};
inline constexpr CellCamera kFourthCellCamera{"Shop floor A[", 7003};

class LiveCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kCellsSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
    ASSERT_TRUE(WaitUntil([&] { return session_.VideoCells().size() == 4; }, 10000)) << "the 2x2 grid";
    std::string problem;
    ASSERT_TRUE(OpenDemoStore(session_, kCellsRegion, kCellsCity, kCellsStore, &problem)) << problem;
  }

  Rect CellArea(size_t cell) {
    return session_.probe().Find("VideoWnd" + std::to_string(cell)).value_or(Control{}).rect.Inset(4);
  }
  // Plays `camera` in `cell` as a user does: a click selects the cell, a
  // double click on the camera's row plays it there; true once the cell
  // shows a picture that moves.
  bool PlayIn(size_t cell, const CellCamera& camera) {
    if (!session_.Click("VideoWnd" + std::to_string(cell))) return false;
    if (!session_.DoubleClickText(camera.channel)) return false;
    return WaitUntil([&] { return session_.screen().Grab(CellArea(cell)).DistinctColours() > 200 && Moving(cell, 1500); },
                     30000);
  }
  // Whether the picture in the cell changes within `ms`.
  bool Moving(size_t cell, int ms) { return session_.screen().Moves(CellArea(cell), ms); }

  Session session_;
};

}  // namespace realapp
