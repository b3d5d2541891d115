// The client's test probe reports, per window, the pictures the players
// decoded and handed to it ("pictures"): a camera played in a cell shows
// as one window whose counts grow at the stream's rate, with the stream's
// size, and stand still once the cell is turned off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr uint64_t kCountedPictures = 100;
constexpr double kStreamRate = 25;          // the demonstration cameras' pictures a second
constexpr double kLiveDelayPictures = 21;  // 800 ms of them and one more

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
  // Four seconds of the 25 fps stream, however long a loaded machine takes
  // to show them; the span runs from before the first reading to after the
  // last, the longest the pictures can have had.
  const auto from = std::chrono::steady_clock::now();
  std::optional<realapp::PictureCount> later;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        later = PlayingWindow(session);
        return later && later->presented >= first->presented + kCountedPictures;
      },
      60000))
      << "pictures presented: " << (later ? later->presented - first->presented : 0);
  const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  EXPECT_EQ(later->window, first->window);
  // Load only slows the pictures down, so the count is held to the stream's
  // rate from above: a picture counted twice breaks it. The live delay's
  // bound (800 ms and a frame) of pictures already on their way before the
  // first reading may come in a rush after it. How fast the pictures come
  // on an idle machine is the live play benchmark's figure.
  EXPECT_LE(static_cast<double>(later->presented - first->presented), span * kStreamRate + kLiveDelayPictures)
      << "pictures presented in " << span << " s";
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
