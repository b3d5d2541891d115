// The client's test probe reports, per window, the pictures the players
// decoded and handed to it ("pictures"): a camera played in a cell shows
// as one window whose counts grow at the stream's rate, with the stream's
// size, and stand still once the cell is turned off.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

// The first window given pictures, if any.
std::optional<realapp::PictureCount> PlayingWindow(realapp::Session& session) {
  for (const realapp::PictureCount& count : session.probe().Pictures()) {
    if (count.presented > 0) return count;
  }
  return std::nullopt;
}

TEST(FrontdeskRealAppPictureCounts, APlayingCellsPicturesAreCountedAtItsRateAndStopWithIt) {
  realapp::Session session;
  std::string error;
  ASSERT_TRUE(session.Start({}, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", 60000));
  ASSERT_TRUE(session.WaitForControl("VideoWnd0"));
  EXPECT_FALSE(PlayingWindow(session).has_value()) << "no picture before a camera is opened";

  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoCamera(session, "East region", "Harbour City", "Harbour City Store 1", "Entrance[",
                                      &problem))
      << problem;
  std::optional<realapp::PictureCount> first;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (first = PlayingWindow(session)).has_value(); }, 20000));
  realapp::WaitUntil([] { return false; }, 2000);
  const std::optional<realapp::PictureCount> later = PlayingWindow(session);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->window, first->window);
  // Two seconds of a 25 fps stream, the client's pacing and the probe's
  // own latency allowed for.
  EXPECT_GE(later->presented - first->presented, 20u);
  // A picture decoded just before the first reading is presented after it:
  // one present more than decodes between the readings.
  EXPECT_GE(later->decoded - first->decoded + 1, later->presented - first->presented);
  EXPECT_EQ(later->width, 1920);
  EXPECT_EQ(later->height, 1080);

  ASSERT_TRUE(session.Click("BtnStopAll"));
  std::optional<realapp::PictureCount> stopped;
  const bool still = realapp::WaitUntil(
      [&] {
        const std::optional<realapp::PictureCount> before = PlayingWindow(session);
        realapp::WaitUntil([] { return false; }, 1000);
        stopped = PlayingWindow(session);
        return before && stopped && before->presented == stopped->presented && before->decoded == stopped->decoded;
      },
      20000);
  EXPECT_TRUE(still) << "the counts stand still once the cell is turned off";
}

}  // namespace
