// Live video of simulator devices through the whole media stack: the
// facade loads libQZMediaPlayer, libQZHLSSource and libQZNetwork from its
// folder; libQZNetwork finds the channel's stream server through the
// simulator program's entry servers; the player draws into a headless
// window.
#include <gtest/gtest.h>

#include <thread>

#include "QZMediaPlayer.h"
#include "facade_fixture.h"
#include "player_fixture.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace facadetest {
namespace {


class FacadeLive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new SimulatorWorld();
    std::string error;
    ASSERT_TRUE(world_->Start("small", "13800000001", "small-pass-1", {}, &error)) << error;
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(world_, nullptr);
    ASSERT_TRUE(CreateQZNativeSDKInstance(&sdk_));
    sdk_->setCallback(&events_);
    sdk_->setLocalPath(folder_.path().c_str(), nullptr);
    ASSERT_TRUE(events_.WaitFor(EventKind::NetState, kEntryConfigLoaded)) << events_.Describe();
  }
  void TearDown() override {
    if (sdk_) sdk_->setCallback(nullptr);
    DestroyQZNativeSDKInstance(&sdk_);
  }
  // The window's centre changes from the empty window's and keeps being
  // drawn while the player's clock moves.
  bool Draws(const DeviceChannel& dc, HWND window) {
    return vextest::WaitUntil(
        [&] { return playertest::PixelAt(window, 160, 120) != 0 && sdk_->getPlayingTime(&dc) > 2000; }, 30000);
  }

  static SimulatorWorld* world_;
  vextest::TempDir folder_;
  playertest::CapturedAudio audio_;
  SdkEvents events_;
  IQZNativeSDK* sdk_ = nullptr;
};

SimulatorWorld* FacadeLive::world_ = nullptr;

TEST_F(FacadeLive, ALiveChannelPlaysIntoTheWindowWithEitherRenderer) {
  const std::vector<SimChannel> channels = world_->LiveChannels(1);
  ASSERT_EQ(channels.size(), 1u);
  const DeviceChannel& dc = channels[0].dc;
  for (const int32_t renderFlag : {1, 0}) {
    SCOPED_TRACE(renderFlag ? "GDI renderer" : "Direct3D renderer");
    HWND window = playertest::MakeVideoWindow(320, 240);
    ASSERT_EQ(playertest::PixelAt(window, 160, 120), 0u);
    const PlayOption option{nullptr, 0, renderFlag};
    ASSERT_TRUE(sdk_->startPlay(&dc, channels[0].token.c_str(), window, &option));
    ASSERT_TRUE(sdk_->playLive(&dc));
    // The camera's state 1 came on this thread, inside playLive, and ran the
    // player.
    EXPECT_TRUE(events_.WaitFor(EventKind::NetState, kStateOpenVideo, dc.serial, 0));
    ASSERT_TRUE(Draws(dc, window)) << events_.Describe();
    EXPECT_TRUE(events_.WaitFor(EventKind::NetState, kStreamLoginDone, dc.serial));
    EXPECT_TRUE(events_.WaitFor(EventKind::Player, VMP_STATUS_FIRST_PICTURE, dc.serial)) << events_.Describe();
    EXPECT_NE(sdk_->getMediaPlayer(&dc), nullptr);
    EXPECT_GT(sdk_->getStreamStatistic(&dc), 0);
    ASSERT_TRUE(sdk_->stopPlay(&dc));
    // The element is gone with its threads: the window may go.
    EXPECT_EQ(sdk_->getMediaPlayer(&dc), nullptr);
    DestroyWindow(window);
  }
  EXPECT_GT(events_.NotOn(std::this_thread::get_id()), 0u) << "callbacks come on the media stack's threads";
  for (const Event& event : events_.Events()) {
    if (event.kind == EventKind::Player) {
      EXPECT_EQ(event.dc, dc) << "a player's notice names its channel";
    }
  }
}

}  // namespace
}  // namespace facadetest
