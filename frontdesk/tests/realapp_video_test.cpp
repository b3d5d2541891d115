// The real client plays live video as a user opens it: signed in to the
// demonstration world, a camera of the device tree double-clicked, the
// cell's pixels on the X screen change within seconds and keep changing
// (the picture moves), and the screenshot with the video is kept.
#include <gtest/gtest.h>

#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kVideoSignInWaitMs = 60000;
// The world's first store and its first camera channel (online).
constexpr char kStore[] = "Harbour City Store 1";
constexpr char kChannel[] = "Entrance[";

class FrontdeskRealAppVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kVideoSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }

  // The live grid's cells start 1 pixel high until a split is picked (a
  // known fault of the grid); the 2x2 split gives cells of normal size.
  void PickFourCells() {
    ASSERT_TRUE(session_.PickSplit(4)) << session_.Problem();
    std::vector<realapp::Control> cells;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          cells = session_.VideoCells();
          return cells.size() == 4 && cells[0].rect.Height() > 100 && cells[0].rect.Width() > 100;
        },
        10000))
        << "four cells of normal size; the first is "
        << (cells.empty() ? std::string("missing") : cells[0].rect.Text());
  }

  // Opens the world's first camera from the device tree: the groups down to
  // its store open by a click each, the store's channels by a double click,
  // and a double click on the channel plays it in the selected cell.
  void OpenTheFirstCamera() {
    // The chain's group shows twice at the top (the tree's root row and the
    // group itself): the second row opens the regions.
    if (!session_.probe().FindText("East region")) {
      std::vector<realapp::Control> rows;
      for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
        if (control.visible && control.text.rfind("Demo Fresh Markets", 0) == 0) rows.push_back(control);
      }
      ASSERT_FALSE(rows.empty()) << "the chain's group in the device tree";
      session_.screen().Click(rows.back().rect.CentreX(), rows.back().rect.CentreY());
      session_.screen().Nudge();
    }
    const std::pair<const char*, const char*> steps[] = {{"East region", "Harbour City"}, {"Harbour City", kStore}};
    for (const auto& [group, below] : steps) {
      ASSERT_TRUE(session_.ClickText(group)) << group;
      ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText(below).has_value(); }, 10000))
          << "the rows below " << group;
    }
    ASSERT_TRUE(session_.DoubleClickText(kStore)) << "the store's row";
    ASSERT_TRUE(session_.DoubleClickText(kChannel)) << "the store's channels open below it";
  }

  // What the config service answered the client's entry-list requests.
  std::string EntryListAnswers() {
    std::string statuses = "the entry list was asked for";
    for (const Json::Value& entry : session_.sim().JournalFor(18, "/device_status_info.dat")) {
      statuses += " " + std::to_string(entry["status"].asInt());
    }
    return statuses;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppVideo, ACameraDoubleClickedInTheTreePlaysMovingVideoInTheCell) {
  ASSERT_NO_FATAL_FAILURE(PickFourCells());
  const realapp::Rect cell = session_.probe().Find("VideoWnd0")->rect.Inset(4);
  const realapp::Image empty = session_.screen().Grab(cell);
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstCamera());
  // The picture: many colours where the empty cell had a flat fill.
  realapp::Image first;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        first = session_.screen().Grab(cell);
        return first.DiffersFrom(empty) > first.pixels.size() / 4 && first.DistinctColours() > 200;
      },
      15000))
      << "no picture in the cell; it holds " << first.DistinctColours() << " colours; " << EntryListAnswers();
  // It moves: later pictures differ from the first.
  realapp::Image later;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        later = session_.screen().Grab(cell);
        return later.DiffersFrom(first) > later.pixels.size() / 20;
      },
      10000))
      << "the picture stands still";
  const std::optional<realapp::Control> tip = session_.probe().Find("TipText");
  EXPECT_FALSE(tip && tip->visible && !session_.probe().Text("TipText").value_or("").empty())
      << "a notice over the playing cell: " << session_.probe().Text("TipText").value_or("");
  const std::string shot = session_.SaveScreen("live-video");
  realapp::Image saved;
  ASSERT_TRUE(realapp::LoadPng(shot, &saved));
  EXPECT_EQ(saved.width, session_.screen().Width());
  std::printf("the screenshot with the live video: %s\n", shot.c_str());
}

}  // namespace
