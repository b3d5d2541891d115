#pragma once
// The fixture of the live view's end-to-end tests: the simulator over a
// world file with its device chain, the client's stores emptied around
// each test, and the sign-in through the login dialog.
#include <hublet/hublet.h>
#include <json/json.h>
#include <unistd.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/pixel_buffer.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cloudsim/device_chain.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "tests/no_bulletins.h"
#include "sim_start.h"
#include "testkit/nudged_manual_clock.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "video/video_play_controller.h"

class VideoWorldTest : public FrontdeskUiBase {
 protected:
  static constexpr int kWorldWaitMs = 30000;

  // The chain and the simulator over `worldFile`, then the UI base.
  void StartWorld(const std::string& worldFile) {
    std::string error;
    ASSERT_TRUE(cloudsim::LoadWorldFile(worldFile, &world_, &error)) << error;
    ShrinkTheCamerasPictures(world_);
    cloudsim::DeviceChainOptions chainOptions;
    chainOptions.mediaFolder = CLOUDSIM_MEDIA_CACHE;
    std::error_code made;
    std::filesystem::create_directories(chainOptions.mediaFolder, made);
    ASSERT_TRUE(chain_.Start(world_, chainOptions, &error)) << error;
    cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
    options.worldFile = worldFile;
    options.recordedSegmentsUrl = chain_.RecordedSegmentsUrl();
    options.clientSettings = chain_.ClientSettings();
    options.configServiceBaseUrl = chain_.EntryListBaseUrl();
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
    // The demonstration's opening tour runs by itself from 08:00 to 10:00
    // UTC and would take the live page's cells with the channels these
    // tests play; they start the tours they need themselves.
    sim_->EditWorld([](cloudsim::World& world) {
      for (cloudsim::TourGroup& group : world.tours.groups) group.isAuto = false;
    });
    // These tests count the dialogs their own flows raise.
    AnswerNoBulletins(*sim_);
    FrontdeskUiBase::SetUp();
    ForgetTheSession();
  }
  // The widget of the recording right.
  static constexpr const char* kRecordingRightWidget = "100010041003";
  // The demonstration world with every user also holding the recording
  // right, written to a file of this process named after `purpose`; the
  // caller removes it.
  static void WriteDemoWorldWithRecordingRight(const std::string& purpose, std::string* path) {
    std::ifstream in(cloudsim::testing::WorldFile("demo"));
    Json::Value world;
    Json::CharReaderBuilder reader;
    std::string error;
    ASSERT_TRUE(Json::parseFromStream(reader, in, &world, &error)) << error;
    Json::Value& rights = world["widgets"]["rights"];
    ASSERT_TRUE(rights.isArray() && !rights.empty());
    for (Json::Value& user : rights) user["permissions"].append(kRecordingRightWidget);
    *path = (std::filesystem::temp_directory_path() /
             ("vexor_" + purpose + "_world_" + std::to_string(getpid()) + ".json")).string();
    std::ofstream out(*path);
    out << Json::writeString(Json::StreamWriterBuilder(), world);
    ASSERT_TRUE(out.good());
  }
  // A world file of the running test, named after `purpose`, the test
  // (ctest runs a file's tests side by side) and this process (another
  // program may run the same test at the same time); the caller writes and
  // removes it.
  static std::string RunningTestWorldPath(const std::string& purpose) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return (std::filesystem::temp_directory_path() /
            (purpose + "_world_" + test + "_" + std::to_string(getpid()) + ".json")).string();
  }
  // The serial of the first online world channel the device module knows.
  std::string OnlineChannelKey() {
    for (const cloudsim::Device& device : world_.devices) {
      if (device.channels.empty() || device.online == 0 || device.channels.front().status == 0) continue;
      SdkChannelInfo channel{};
      if (GetDevicePtr()->GetDeviceInfo(static_cast<int>(device.storeId), static_cast<int>(device.autoId),
                                        device.channels.front().channelId, &channel) != 0) {
        return channel.achSerial;
      }
    }
    return std::string();
  }
  // The first online world camera with a live first channel (null when
  // the world has none).
  const cloudsim::Device* OnlineWorldDevice() const {
    for (const cloudsim::Device& candidate : world_.devices) {
      if (!candidate.channels.empty() && candidate.online != 0 && candidate.channels.front().status != 0)
        return &candidate;
    }
    return nullptr;
  }
  // That camera and its first channel as the device module knows it.
  void FindOnlineWorldChannel(const cloudsim::Device** device, SdkChannelInfo* channel) {
    *device = OnlineWorldDevice();
    ASSERT_NE(*device, nullptr);
    *channel = SdkChannelInfo{};
    ASSERT_NE(GetDevicePtr()->GetDeviceInfo(static_cast<int>((*device)->storeId), static_cast<int>((*device)->autoId),
                                            (*device)->channels.front().channelId, channel),
              0);
  }
  // Pumps until the player plays back a record in `cell`; `record` holds
  // the cell's last play state either way.
  static bool PumpUntilPlayingBack(HWND cell, PlayWndInfo* record, int waitMs) {
    return PumpUntilRealTime(
        [&] {
          *record = PlayWndInfo{};
          GetQzSdkPtr()->GetHwndPlayState(cell, record);
          return record->emState == em_Playback;
        },
        waitMs);
  }
  // Shows a test's popup window and lays it out once it has been painted.
  static void ShowAndLayOut(DirectUICore::CAppWindow& window) {
    window.ShowWindow(true);
    PumpUntilRealTime([] { return false; }, 50);
    window.GetPaintManager().UpdateLayout();
  }
  // The demonstration's cameras send 1080p with sensor noise, which keeps a
  // core decoding per playing cell; what these tests look at (a moving,
  // drawn picture, its states and files) needs no more than a small moving
  // picture, and suites side by side then leave each other the processor.
  static void ShrinkTheCamerasPictures(cloudsim::World& world) {
    for (cloudsim::Device& device : world.devices) {
      device.media.width = 640;
      device.media.height = 360;
      if (device.media.bitrateKbps > 400) device.media.bitrateKbps = 400;
    }
  }
  // What a new process starts without: the live view's state, the channel
  // list and the tour groups.
  static void ForgetTheSession() {
    VideoPlayController::GetInstance()->ResetState();
    OrgTreeCache::GetInstance()->Clear();
    OrgTreeCache::GetInstance()->ready = false;
    PollGroupStore::GetInstance()->Reset();
  }
  // The end of a test that put in a manual clock workers may still sleep
  // on: the clock lets every sleep return at once, the players and hublet
  // stop, and only then is the clock taken out and freed. Freed first, a
  // worker that had taken it just before found it gone (on a loaded
  // machine the test program aborted).
  void TearDownWithClock(std::optional<NudgedManualClock>& clock) {
    if (clock) (*clock)->ReleaseSleepers();
    VideoWorldTest::TearDown();
    clock.reset();
  }
  void TearDown() override {
    VideoPlayController::GetInstance()->ResetState();
    OrgTreeCache::GetInstance()->Clear();
    PollGroupStore::GetInstance()->Reset();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
    chain_.Stop();
  }
  // Signs in with the world's first account; returns once the channel list
  // is there.
  void SignIn(CFrontdeskApp& app) {
    const cloudsim::Account& account = world_.accounts.front();
    ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kWorldWaitMs));
    ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, kWorldWaitMs)) << "the channel list";
  }
  // The middle pixel of a native window as the player left it (0 when it
  // has none).
  static uint32_t CentrePixelOf(HWND window) {
    VexPixelBuffer buffer{};
    if (!VexLockWindowPixels(window, &buffer)) return 0;
    uint32_t pixel = 0;
    if (buffer.pixels && buffer.width > 0 && buffer.height > 0)
      pixel = buffer.pixels[static_cast<size_t>(buffer.height / 2) * static_cast<size_t>(buffer.strideBytes / 4) +
                            static_cast<size_t>(buffer.width / 2)];
    VexUnlockWindowPixels(window);
    return pixel;
  }

  cloudsim::World world_;
  cloudsim::DeviceChain chain_;
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};
