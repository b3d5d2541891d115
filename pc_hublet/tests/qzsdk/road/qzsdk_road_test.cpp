// The player module over the real facade (libQZNativeSDK and the media
// libraries beside the program) on the simulator's entry and stream servers
// in this process: one live channel plays into a headless window, the
// module reads its playing time from the facade, and its stop ends the
// player. On the process clock: the facade's threads pace on it.
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "hub/folders.h"
#include "hub_test_support.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "player_fixture.h"
#include "qzsdk/player_test_records.h"
#include "road_servers.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "login" as the token text the road's stream server accepts.
constexpr const char* kRoadToken = "bG9naW4=";
constexpr const char* kEntryListCache = "entry_config.dat";

class QzSdkRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hubtest::DriverWindow();
    std::string error;
    ASSERT_TRUE(servers_.Start(4000, true, &error)) << error;
    window_ = playertest::MakeVideoWindow(160, 120);
    // Before a sign-in the module has no configuration domain to give the
    // facade: its network instance takes the entry list's address from the
    // client settings file, here the road's list server.
    const std::string settings = folder_.File("service.ini");
    vextest::WriteFile(settings, "[service]\nentry_list_base_url=" + servers_.ListUrl() + "\n");
    setenv("VEXOR_SERVICE_INI", settings.c_str(), 1);
  }
  void TearDown() override {
    module_.UnInit();
    if (window_) DestroyWindow(window_);
    unsetenv("VEXOR_SERVICE_INI");
  }

  // Waits until the window shows a picture and the facade counts the play.
  bool PicturesPlay(int* isLive) {
    return vextest::WaitUntil(
        [&] { return playertest::PixelAt(window_, 80, 60) != 0 && module_.GetPlayingTime(window_, isLive) > 1; },
        30000);
  }

  facadetest::RoadServers servers_;
  playertest::CapturedAudio audio_;
  vextest::TempDir folder_;
  HWND window_ = nullptr;
  CQzSdk module_;
};

TEST_F(QzSdkRoadTest, ALiveChannelPlaysIntoTheWindowAndTheModulesStopEndsIt) {
  ASSERT_EQ(module_.Init(), 1);
  IQZNativeSDK* native = module_.Native();
  ASSERT_NE(native, nullptr) << "libQZNativeSDK.so beside the program";
  // The facade keeps the entry list it loaded in the folder the module
  // gave it: the data folder's log folder.
  const std::string entryList = GetDataFolder() + "log/" + kEntryListCache;
  ASSERT_TRUE(vextest::WaitUntil([&] { return IsRegularFile(entryList); }, 30000)) << entryList;

  PlayWndInfo record = playertest::Window(WindowKey(window_), "road", facadetest::RoadServers::kSerial);
  record.nChannelIndex = facadetest::RoadServers::kLiveChannel;
  module_.Registry().AddPlayWnd(record);
  const DeviceChannel key = NativeKeyOf(record);
  const PlayOption option{nullptr, 0, 1};
  ASSERT_TRUE(native->startPlay(&key, kRoadToken, window_, &option));
  ASSERT_TRUE(native->playLive(&key));

  int isLive = -1;
  ASSERT_TRUE(PicturesPlay(&isLive)) << "the first picture is drawn and the facade counts the play";
  EXPECT_EQ(isLive, 1);
  EXPECT_FALSE(servers_.Stream().Logins().empty()) << "the live session logged in to the stream server";
  EXPECT_NE(native->getMediaPlayer(&key), nullptr);

  ASSERT_EQ(module_.StopPlayerWindow(window_, 0), 0);
  EXPECT_EQ(native->getMediaPlayer(&key), nullptr) << "the module's stop ended the facade's player";
  EXPECT_EQ(module_.GetPlayingTime(window_, &isLive), -1) << "the window plays nothing";
  EXPECT_EQ(module_.UnInit(), 0);
  EXPECT_EQ(module_.Native(), nullptr);
}

// The product's road from the token answer: the answer of a live request
// starts the window on the facade, whose pictures reach the window.
TEST_F(QzSdkRoadTest, ALiveTokenAnswerStartsTheChannelInItsWindow) {
  ASSERT_EQ(module_.Init(), 1);
  ASSERT_NE(module_.Native(), nullptr) << "libQZNativeSDK.so beside the program";
  ASSERT_TRUE(vextest::WaitUntil([&] { return IsRegularFile(GetDataFolder() + "log/" + kEntryListCache); }, 30000));
  PlayRequest request = playertest::Request(WindowKey(window_), "road");
  request.nSeq = 1;
  std::strcpy(request.stToken.achLiveDeviceId, facadetest::RoadServers::kSerial);
  std::strcpy(request.stToken.achLiveToken, kRoadToken);
  request.stToken.nLiveChannelId = facadetest::RoadServers::kLiveChannel;
  SdkResult answer{};
  answer.nExtra = 1;  // live
  module_.OnEvent(SDKMSG_GET_DEVICE_TOKEN, &answer, &request);

  PlayWndInfo record{};
  ASSERT_EQ(module_.GetHwndPlayState(window_, &record), em_RVC);
  int isLive = -1;
  ASSERT_TRUE(PicturesPlay(&isLive)) << "the first picture is drawn and the facade counts the play";
  EXPECT_EQ(isLive, 1);
  ASSERT_EQ(module_.StopPlayerWindow(window_, 0), 0);
  EXPECT_EQ(module_.GetPlayingTime(window_, &isLive), -1);
}

}  // namespace
