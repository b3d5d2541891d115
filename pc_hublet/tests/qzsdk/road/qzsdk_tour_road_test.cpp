// A group tour over the real facade (libQZNativeSDK and the media libraries
// beside the program) on the simulator's entry and stream servers in this
// process: the tour's two channels play into one headless window in turn,
// and each step's new player replaces the one before it. On the process
// clock: the facade's threads pace on it.
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "hub/folders.h"
#include "hub_test_support.h"
#include "hublet/poll_play_item.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "player_fixture.h"
#include "road_servers.h"
#include "qzsdk/tour_test_support.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

// "login" as the token text the road's stream server accepts.
constexpr const char* kTourRoadToken = "bG9naW4=";

bool TourRoadFileExists(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class TourRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hubtest::DriverWindow();
    std::string error;
    ASSERT_TRUE(servers_.Start(4000, true, &error)) << error;
    window_ = playertest::MakeVideoWindow(160, 120);
    const std::string settings = folder_.File("service.ini");
    vextest::WriteFile(settings, "[service]\nentry_list_base_url=" + servers_.ListUrl() + "\n");
    setenv("VEXOR_SERVICE_INI", settings.c_str(), 1);
    module_.SetTourPeers(&peers_);
  }
  void TearDown() override {
    module_.UnInit();
    module_.SetTourPeers(nullptr);
    if (window_) DestroyWindow(window_);
    unsetenv("VEXOR_SERVICE_INI");
  }
  // Answers the asked token with the road device's channel of the asked
  // device (tour device 1 is channel 1, device 2 channel 2).
  void AnswerAsked() {
    ASSERT_EQ(peers_.asked.size(), 1u);
    PlayRequest request = peers_.asked.front().request;
    const int mode = peers_.asked.front().mode;
    peers_.asked.clear();
    std::strcpy(request.stToken.achLiveDeviceId, facadetest::RoadServers::kSerial);
    std::strcpy(request.stToken.achLiveToken, kTourRoadToken);
    request.stToken.nDeviceAutoId = tourtest::DeviceOf(request);
    request.stToken.nLiveChannelId = tourtest::DeviceOf(request);
    SdkResult answer{};
    answer.nExtra = mode;
    module_.OnEvent(SDKMSG_GET_DEVICE_TOKEN, &answer, &request);
  }
  PlayWndInfo PlayRecord() {
    PlayWndInfo record{};
    module_.GetHwndPlayState(window_, &record);
    return record;
  }
  bool Plays(int device) {
    const PlayWndInfo record = PlayRecord();
    if (record.nChannelIndex != device) return false;
    const DeviceChannel key = NativeKeyOf(record);
    int isLive = -1;
    return vextest::WaitUntil(
        [&] {
          return module_.Native()->getMediaPlayer(&key) != nullptr && playertest::PixelAt(window_, 80, 60) != 0 &&
                 module_.GetPlayingTime(window_, &isLive) > 1;
        },
        30000);
  }

  facadetest::RoadServers servers_;
  playertest::CapturedAudio audio_;
  vextest::TempDir folder_;
  HWND window_ = nullptr;
  tourtest::FakeTourPeers peers_;
  CQzSdk module_;
};

TEST_F(TourRoadTest, TheTourPlaysItsChannelsInTurnInOneWindow) {
  ASSERT_EQ(module_.Init(), 1);
  ASSERT_NE(module_.Native(), nullptr) << "libQZNativeSDK.so beside the program";
  ASSERT_TRUE(vextest::WaitUntil([&] { return TourRoadFileExists(GetDataFolder() + "log/entry_config.dat"); }, 30000));
  peers_.SetOnline(1, true);
  peers_.SetOnline(2, true);
  std::vector<PollPlayItem> items(2);
  for (int device = 1; device <= 2; ++device) {
    PollPlayItem& item = items[static_cast<size_t>(device - 1)];
    std::strcpy(item.achGroupName, "road");
    item.nKeepTime = 30;
    std::strcpy(item.achDeviceSn, tourtest::SerialOf(device).c_str());
  }
  module_.SetPollMode(3);
  ASSERT_EQ(module_.StartGroupPoll(window_, &items), 0);

  // Step by step: the channel shown next plays and the one before stops.
  AnswerAsked();
  ASSERT_TRUE(Plays(1)) << "pictures of the first channel reach the window";
  for (int device : {2, 1}) {
    SCOPED_TRACE("step to device " + std::to_string(device));
    const PlayWndInfo before = PlayRecord();
    ASSERT_EQ(module_.NextPoll(3, window_), 0);
    AnswerAsked();
    ASSERT_TRUE(Plays(device)) << "pictures of the step's channel reach the window";
    const DeviceChannel previous = NativeKeyOf(before);
    EXPECT_EQ(module_.Native()->getMediaPlayer(&previous), nullptr) << "the previous step's player runs on";
  }
  ASSERT_EQ(module_.StopPoll(3, window_), 0);
  PlayWndInfo none{};
  EXPECT_EQ(module_.GetHwndPlayState(window_, &none), em_NoPlay);
}

}  // namespace
