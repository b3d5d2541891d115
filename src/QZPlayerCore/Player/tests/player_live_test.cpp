// Live video of a device channel: the simulator program's entry and stream
// servers, libQZNetwork's remote camera and its media-source view, the
// player drawing into a headless window. The camera's headers carry only a
// codec type, so a hardware request goes to the hardware-decoding renderer
// first: without an accelerator it falls back to software once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "cloudsim/world.h"
#include "player_fixture.h"
#include "service_client.h"
#include "sim_start.h"
#include "stream_client.h"
#include "videorender/DxvaBackend.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/picture_counts.h"
#include "vexor/win32/windows.h"

namespace playertest {
namespace {

class PlayerLive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    const std::string file = cloudsim::testing::WorldFile("small");
    world_ = new cloudsim::World();
    ASSERT_TRUE(cloudsim::LoadWorldFile(file, world_, &error)) << error;
    program_ = new cloudsim::testing::ProgramProcess();
    ASSERT_TRUE(program_->Launch(file, {}, &error)) << error;
    setenv("VEXOR_SERVICE_INI", program_->ClientSettingsFile().c_str(), 1);
    service_ = new cloudsim::e2e::ServiceClient();
    ASSERT_EQ(service_->SignIn("13800000001", "small-pass-1"), 0);
  }
  static void TearDownTestSuite() {
    delete service_;
    delete program_;
    delete world_;
    unsetenv("VEXOR_SERVICE_INI");
  }
  void SetUp() override {
    ASSERT_NE(service_, nullptr);
    stream_ = std::make_unique<cloudsim::e2e::StreamClient>(folder_.path());
    ASSERT_TRUE(stream_->WaitReady());
    window_ = MakeVideoWindow(320, 240);
    log_.expectedUser = &user_;
  }
  void TearDown() override {
    destroyMediaPlayerInstance(&player_);
    stream_.reset();
    DestroyWindow(window_);
    destroyMediaPlayerResource();
  }

  // The first online channel's camera, playing live.
  IQZMediaSource* OpenLive() {
    for (const cloudsim::Device& device : world_->devices) {
      if (device.online == 0) continue;
      for (const cloudsim::Channel& channel : device.channels) {
        if (channel.status != 1) continue;
        const cloudsim::e2e::PlayToken token = service_->TokenOf(device, channel.channelId);
        if (token.code != 0) continue;
        IQZRemoteCamera* camera =
            stream_->Open(token.liveDeviceId, static_cast<uint8_t>(channel.channelId), token.liveToken);
        void* view = nullptr;
        if (camera == nullptr || !camera->getMediaSource(&view) || !camera->playLive()) return nullptr;
        return static_cast<IQZMediaSource*>(view);
      }
    }
    return nullptr;
  }
  void Play(IQZMediaSource* source, int decodeOption) {
    FillConfig(&config_, source, &log_, &user_);
    ASSERT_TRUE(createMediaPlayerInstance(&config_, &player_));
    ASSERT_EQ(player_->setParam(VMP_PID_DECODE_OPTION, &decodeOption), 0);
    ASSERT_EQ(player_->setParam(VMP_PID_WINDOW, window_), 0);
    ASSERT_EQ(player_->run(), 0);
  }
  // Pictures keep coming: the window's centre is drawn and the clock moves.
  bool Draws() {
    int playing = 0;
    return vextest::WaitUntil(
        [&] {
          player_->getParam(VMP_PID_PLAYING_TIME, &playing);
          return PixelAt(window_, 160, 120) != 0 && playing > 2000;
        },
        30000);
  }

  static cloudsim::World* world_;
  static cloudsim::testing::ProgramProcess* program_;
  static cloudsim::e2e::ServiceClient* service_;
  vextest::TempDir folder_;
  std::unique_ptr<cloudsim::e2e::StreamClient> stream_;
  CapturedAudio audio_;
  NoticeLog log_;
  int user_ = 7;
  HWND window_ = nullptr;
  MediaPlayerConfig config_{};
  IQZMediaPlayer* player_ = nullptr;
};

cloudsim::World* PlayerLive::world_ = nullptr;
cloudsim::testing::ProgramProcess* PlayerLive::program_ = nullptr;
cloudsim::e2e::ServiceClient* PlayerLive::service_ = nullptr;

TEST_F(PlayerLive, ACameraChannelPlaysLiveIntoTheWindow) {
  IQZMediaSource* source = OpenLive();
  ASSERT_NE(source, nullptr);
  Play(source, 0);
  ASSERT_TRUE(Draws()) << log_.Describe();
  EXPECT_EQ(log_.FirstText(VMP_STATUS_VIDEO_HEADER), "0") << "H.264";
  EXPECT_GE(log_.Count(VMP_STATUS_FIRST_PICTURE), 1u);
  EXPECT_EQ(log_.wrongUser.load(), 0);
}

// The build machine has no VAAPI device: the real back end falls back to
// software once; the software stand-in keeps decoding in the hardware
// renderer.
TEST_F(PlayerLive, AHardwareRequestDrawsWithOrWithoutAnAccelerator) {
  for (const auto& [backend, fallsBack] :
       {std::pair{VEX_Common_Player::DxvaBackendKind::Vaapi, true},
        std::pair{VEX_Common_Player::DxvaBackendKind::SoftwareSurfaces, false}}) {
    VEX_Common_Player::UseDxvaBackend(backend);
    vexbase::DebugOutputCapture capture;
    IQZMediaSource* source = OpenLive();
    ASSERT_NE(source, nullptr);
    Play(source, 1);
    const bool drew = Draws();
    destroyMediaPlayerInstance(&player_);
    bool fellBack = false;
    for (const std::string& line : capture.Lines()) {
      fellBack = fellBack || line.find("hardware decoding failed, decoding in software") != std::string::npos;
    }
    EXPECT_TRUE(drew) << log_.Describe();
    EXPECT_EQ(fellBack, fallsBack) << (fallsBack ? "without an accelerator" : "on the stand-in");
  }
  VEX_Common_Player::UseDxvaBackend(VEX_Common_Player::DxvaBackendKind::Vaapi);
}

// The player counts each picture it decodes for its window and each it
// hands to it (the window library's table, which the client's test probe
// reads): every present the window saw, at least as many decoded, and
// their size.
TEST_F(PlayerLive, ALivePlayCountsThePicturesItDecodesAndPresentsForItsWindow) {
  IQZMediaSource* source = OpenLive();
  ASSERT_NE(source, nullptr);
  Play(source, 0);
  ASSERT_TRUE(Draws()) << log_.Describe();
  destroyMediaPlayerInstance(&player_);
  std::vector<VexPictureCount> counts(static_cast<size_t>(VexGetPictureCounts(nullptr, 0)));
  counts.resize(static_cast<size_t>(VexGetPictureCounts(counts.data(), static_cast<int32_t>(counts.size()))));
  const auto own = std::find_if(counts.begin(), counts.end(),
                                [&](const VexPictureCount& count) { return count.window == VexHandleValue(window_); });
  ASSERT_NE(own, counts.end()) << "the window's pictures were not counted";
  EXPECT_EQ(own->presented, static_cast<uint64_t>(vexwin32::headless::PresentCount(window_)));
  EXPECT_GE(own->decoded, own->presented);
  EXPECT_GT(own->presented, 25u) << "over two seconds of pictures";
  EXPECT_EQ(std::to_string(own->width) + ":" + std::to_string(own->height), log_.FirstText(VMP_STATUS_FIRST_PICTURE))
      << "the size of the pictures decoded";
}

}  // namespace
}  // namespace playertest

