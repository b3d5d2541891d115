// The real client under Xvfb against the simulator's demonstration world:
// the device configuration's motion-detection page plays the channel's live
// picture in its preview cell, for a camera of its own and for a channel of
// a recorder, on a large screen in English and at 1280x800 in Chinese, and
// for a camera that already plays in a live cell, a fisheye and a camera
// whose stream is H.265.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kPreviewWaitMs = 30000;
constexpr int kPreviewPlaysMs = 60000;
constexpr char kEast[] = "East region";
constexpr char kHarbour[] = "Harbour City";
constexpr char kHarbourOne[] = "Harbour City Store 1";

struct PreviewCase {
  int width;
  int height;
  bool english;
  const char* region;
  const char* city;
  const char* store;
  const char* channelRow;  // the channel's row in the device tree starts so
  bool playingLive;        // the channel plays in a live cell before
};

class FrontdeskRealAppMotionPreview : public ::testing::TestWithParam<PreviewCase> {
 protected:
  bool Usable(const char* name) {
    return realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> control = session_.probe().Find(name);
          return control && control->visible && control->enabled && !control->rect.Empty();
        },
        kPreviewWaitMs);
  }

  realapp::Session session_;
};

TEST_P(FrontdeskRealAppMotionPreview, TheMotionPagesPreviewPlaysTheChannelLive) {
  const PreviewCase& c = GetParam();
  realapp::Session::Options options;
  options.width = c.width;
  options.height = c.height;
  options.english = c.english;
  std::string error;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd")) << "signed in by hand-over";
  ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session_, c.region, c.city, c.store, &problem)) << problem;
  std::optional<realapp::Control> channel;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        channel = session_.probe().FindText(c.channelRow);
        return channel && channel->visible && !channel->rect.Empty();
      },
      kPreviewWaitMs))
      << c.channelRow;
  if (c.playingLive) {
    session_.screen().DoubleClick(channel->rect.CentreX(), channel->rect.CentreY());
    ASSERT_TRUE(session_.screen().Moves(session_.VideoCells().front().rect.Inset(8), kPreviewPlaysMs))
        << "the channel plays in the first live cell";
  }
  session_.screen().Click(channel->rect.CentreX(), channel->rect.CentreY(), 3);
  ASSERT_TRUE(session_.WaitForControl("DeviceParam", 10000)) << "the channel's menu";
  ASSERT_TRUE(session_.Click("DeviceParam"));
  ASSERT_TRUE(Usable("BtnMoveSet")) << "the device configuration";
  ASSERT_TRUE(session_.Click("BtnMoveSet"));
  ASSERT_TRUE(Usable("BtnMStart")) << "the motion page";
  std::optional<realapp::Control> cell;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        cell = session_.probe().Find("VideoMove");
        return cell && cell->visible && !cell->rect.Empty();
      },
      kPreviewWaitMs));
  // A playing picture: many colours, and they change.
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(cell->rect.Inset(8)).DistinctColours() > 200; },
                                 kPreviewPlaysMs))
      << "the preview shows a picture";
  EXPECT_TRUE(session_.screen().Moves(cell->rect.Inset(8), kPreviewPlaysMs)) << "the preview plays";
  session_.SaveScreen("motion-preview");
}

std::string PreviewCaseName(const ::testing::TestParamInfo<PreviewCase>& info) {
  static const char* const kNames[] = {"CameraEnglish", "RecorderChannelEnglish", "CameraChineseSmall",
                                       "CameraPlayingLive", "Fisheye", "H265Camera"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Screens, FrontdeskRealAppMotionPreview,
                         ::testing::Values(
                             PreviewCase{1920, 1080, true, kEast, kHarbour, kHarbourOne, "Entrance[", false},
                             PreviewCase{1920, 1080, true, kEast, kHarbour, kHarbourOne, "Tills[", false},
                             PreviewCase{1280, 800, false, kEast, kHarbour, kHarbourOne, "Entrance[", false},
                             PreviewCase{1920, 1080, true, kEast, kHarbour, kHarbourOne, "Entrance[", true},
                             PreviewCase{1920, 1080, true, kEast, kHarbour, kHarbourOne, "Shop floor A[", false},
                             PreviewCase{1920, 1080, true, "West region", "River Bend", "River Bend Store 3", "Entrance[",
                                         false}),
                         PreviewCaseName);

}  // namespace
