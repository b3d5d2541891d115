// The product's main road of the player module, end to end in this
// process: hublet signed in to the simulator through apigate, the device
// module's channel list loaded from it, the module over the real facade
// and media libraries, and the simulator's device chain (entry list, entry
// and stream servers, the HLS media server of cloud recordings). A live
// channel, its device-side record list, its cloud playback, and a GB28181
// camera's playback with a speed change, each drawn into a headless window
// and told to the relay window. On the process clock: the facade's threads
// and the simulator pace on it.
#include <apigate/apigate.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

#include "activity/act_report.h"
#include "cloudsim/device_chain.h"
#include "cloudsim/media_server.h"
#include "device/device_test_support.h"
#include "hub/folders.h"
#include "hub/module_set.h"
#include "hublet/audio_list_item.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "player_fixture.h"
#include "sim_start.h"
#include "vexor/base/debug_output.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

constexpr int64_t kDoorDevice = 7001;
constexpr int64_t kDoorStore = 301;
constexpr int64_t kRoadGateDevice = 7005;  // made a GB28181 camera for this road
constexpr int32_t kDoorRecordStart = 1700000000;  // the world's card records of the door
// Generous: a wait ends with its event, and a loaded machine answers
// and plays many times slower.
constexpr int kRoadWaitMs = 60000;

class PlayerSimRoad : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(cloudsim::LoadWorldFile(cloudsim::testing::WorldFile("small"), &world_, &error)) << error;
    PrepareRoadWorld(world_);
    cloudsim::DeviceChainOptions chainOptions;
    chainOptions.mediaFolder = CLOUDSIM_MEDIA_CACHE;  // clips made once per build
    std::error_code made;
    std::filesystem::create_directories(chainOptions.mediaFolder, made);
    ASSERT_TRUE(chain_.Start(world_, chainOptions, &error)) << error;
    cloudsim::Options options;
    options.recordedSegmentsUrl = chain_.RecordedSegmentsUrl();
    options.clientSettings = chain_.ClientSettings();
    options.configServiceBaseUrl = chain_.EntryListBaseUrl();  // where the facade finds the entry list
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(options, &PlayerSimRoad::PrepareRoadWorld));
    RegisterStores();
    ASSERT_EQ(Device()->RefreshDeviceStatus(), 1);
    ASSERT_TRUE(WaitRelay(WM_HUB_FAST_CHANNEL_LIST_READY)) << "the channel list did not load";
    ASSERT_TRUE(hubtest::PumpUntil([&] { return !Device()->Worker().IsRunning(); }));
    player_ = static_cast<CQzSdk*>(CModuleSet::Existing()->GetQzSdk());
    ASSERT_EQ(player_->Init(), 1);
    ASSERT_NE(player_->Native(), nullptr) << "libQZNativeSDK.so beside the program";
    // The first play is asked at once: one asked before the facade's
    // thread has fetched the entry servers' list waits for it.
    window_ = playertest::MakeVideoWindow(160, 120);
  }
  void TearDown() override {
    if (player_) player_->UnInit();
    if (window_) DestroyWindow(window_);
    devtest::DeviceHub::TearDown();
    chain_.Stop();
  }

  // The gate becomes a GB28181 camera, and the door's store may open as
  // many streams as it likes (the small world's is full).
  static void PrepareRoadWorld(cloudsim::World& world) {
    for (cloudsim::Device& device : world.devices) {
      if (device.autoId == kRoadGateDevice) device.typeId = kGb28181DeviceTypeId;
    }
    for (cloudsim::Store& store : world.stores) {
      if (store.id == kDoorStore) store.allowedOpened = 0;
    }
  }
  // The channel's key, as the client names it to the player module.
  std::string KeyOf(int64_t deviceAutoId) {
    SdkChannelInfo channel{};
    EXPECT_EQ(Device()->GetDeviceInfo(0, static_cast<int>(deviceAutoId), 1, &channel), 1) << deviceAutoId;
    return channel.achSerial;
  }
  bool Told(UINT msg, size_t count = 1) { return WaitRelay(msg, count, kRoadWaitMs); }
  bool Draws(HWND window = nullptr) {
    HWND drawn = window ? window : window_;
    return hubtest::PumpUntil([&] { return playertest::PixelAt(drawn, 80, 60) != 0; }, kRoadWaitMs);
  }
  size_t Asked(int service, const char* path) { return Sim().JournalFor(service, path).size(); }
  int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

  cloudsim::World world_;
  cloudsim::DeviceChain chain_;
  CQzSdk* player_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(PlayerSimRoad, ALiveChannelPlaysItsCardRecordsAreListedAndItsCloudRecordingPlays) {
  const std::string door = KeyOf(kDoorDevice);
  ASSERT_EQ(player_->StartPlayWindow(door.c_str(), window_, 1, 0, 0), 0);
  ASSERT_TRUE(Told(WM_HUB_PLAY_STARTED))
      << "the token answer started the device stream; tokens asked: "
      << Asked(cloudsim::kBaseService, "/play/play_token") << ", stops told: " << RelayOf(WM_HUB_PLAY_STOPPED).size();
  EXPECT_EQ(Asked(cloudsim::kBaseService, "/play/play_token"), 1u);
  ASSERT_TRUE(Told(WM_HUB_PLAYER_LOADING)) << "the first picture";
  EXPECT_TRUE(Told(WM_HUB_PLAYER_LOADING2));
  EXPECT_TRUE(Draws());
  PlayWndInfo record{};
  ASSERT_EQ(player_->GetHwndPlayState(window_, &record), em_RVC);
  EXPECT_EQ(record.nPosition, 1);
  EXPECT_GT(record.nVideoWidth, 0);
  // Asked again for what it plays, the window asks no token and the
  // stream runs on.
  ASSERT_EQ(player_->StartPlayWindow(door.c_str(), window_, 1, 0, 0), 0);
  EXPECT_EQ(player_->GetHwndPlayState(window_, nullptr), em_RVC);

  // The device's own record list, through a query stream of the facade.
  ASSERT_EQ(player_->QueryLocalHistory(door, kDoorRecordStart - 100, kDoorRecordStart + 2000), 1);
  ASSERT_TRUE(hubtest::PumpUntil(
      [&] { return RelayOf(WM_HUB_GB28181_QUERY_RECORD_RSP).size() + RelayOf(WM_HUB_NVR_HISTORY_LIST).size() > 0; },
      kRoadWaitMs))
      << "the list's end";
  // The stream server keeps the world's records on the card and in the
  // recorder both; the list that came holds them, merged.
  const std::vector<RecordSpan> expected{{kDoorRecordStart, kDoorRecordStart + 600},
                                         {kDoorRecordStart + 1200, kDoorRecordStart + 1500}};
  RecordSegmentInfo segments;
  EXPECT_TRUE(hubtest::PumpUntil(
      [&] {
        return player_->GetRecordSegments(door, &segments) &&
               (segments.deviceSpans == expected || segments.recorderSpans == expected);
      },
      kRoadWaitMs))
      << segments.deviceSpans.size() << " card and " << segments.recorderSpans.size() << " recorder spans";
  EXPECT_TRUE(segments.cloudSpans.empty());
  EXPECT_EQ(Asked(cloudsim::kBaseService, "/play/play_token"), 1u) << "the repeated ask asked nothing";
  EXPECT_EQ(RelayOf(WM_HUB_PLAY_STARTED).size(), 1u);

  // The cloud's recording an hour ago, in a window of its own that nothing
  // drew into yet: the address completes the window's pending request and
  // the HLS link plays.
  ASSERT_EQ(player_->StopPlayerWindow(window_, 0), 0);
  HWND cloudWindow = playertest::MakeVideoWindow(160, 120);
  const int64_t hourAgo = Now() - 3600;
  ASSERT_EQ(player_->StartPlayWindow(door.c_str(), cloudWindow, 2, static_cast<int>(hourAgo), 0), 0);
  EXPECT_TRUE(Told(WM_HUB_PLAY_OPENED)) << "the cloud link opened";
  EXPECT_GE(Asked(2, "/video/playlist.m3u8"), 1u);
  EXPECT_EQ(player_->GetHwndPlayState(cloudWindow, &record), em_Playback);
  EXPECT_EQ(record.nRate, QZ_LINK_GB28181) << "a media link";
  EXPECT_EQ(record.llPlayTime, hourAgo);
  EXPECT_TRUE(Draws(cloudWindow));
  player_->StopPlayerWindow(cloudWindow, 0);
  DestroyWindow(cloudWindow);
}

TEST_F(PlayerSimRoad, AGb28181CameraPlaysBackAndChangesSpeedOnANewStreamThatReplacesTheOld) {
  const std::string gate = KeyOf(kRoadGateDevice);
  const int32_t from = kDoorRecordStart + 100;
  ASSERT_EQ(player_->StartPlayWindow(gate.c_str(), window_, 2, from, 0), 0);
  ASSERT_TRUE(Told(WM_HUB_PLAY_OPENED)) << "the GB28181 link opened";
  EXPECT_EQ(Asked(cloudsim::kDomainService, "/gb28181/device/play_back"), 1u);
  PlayWndInfo record{};
  ASSERT_EQ(player_->GetHwndPlayState(window_, &record), em_Playback);
  EXPECT_EQ(record.nDeviceType, kGb28181DeviceTypeId);
  std::vector<GB28181Session> kept = CActReport::GetInstance()->GbSessions();
  ASSERT_EQ(kept.size(), 1u) << "the reporter keeps the session alive";
  EXPECT_EQ(kept[0].hPlayWnd, static_cast<int32_t>(WindowKey(window_)));
  EXPECT_TRUE(Draws());

  ASSERT_EQ(player_->PlaybackControl(window_, 2, false), 0);
  ASSERT_TRUE(Told(WM_HUB_PLAYBACK_CONTROL)) << "the speed answer replaced the link";
  const std::vector<cloudsim::JournalEntry> fast = Sim().JournalFor(cloudsim::kDomainService, "/gb28181/device/download");
  ASSERT_EQ(fast.size(), 1u);
  EXPECT_EQ(fast[0].request.Value("speed"), "4");
  EXPECT_GE(Asked(cloudsim::kDomainService, "/gb28181/device/close_video"), 1u) << "the old stream was closed";
  EXPECT_EQ(RelayOf(WM_HUB_PLAYBACK_CONTROL).back().lParam, 2);
  ASSERT_EQ(player_->GetHwndPlayState(window_, &record), em_Playback);
  EXPECT_EQ(record.nSpeedLevel, 2);
  kept = CActReport::GetInstance()->GbSessions();
  ASSERT_EQ(kept.size(), 1u) << "one stream, the fast one";
  EXPECT_EQ(kept[0].nRate, 3);
}

// An in-store listening clip beside the door's recorded video: the clip
// comes from a media server of its own through the window's audio link
// once the video's clock reaches it, the video plays muted in the window.
TEST_F(PlayerSimRoad, AListeningClipPlaysFromItsServerThroughTheAudioLinkBesideTheRecordedVideo) {
  vextest::TempDir clips;
  ASSERT_TRUE(playertest::MakeToneClip(clips.File("listen.mp3"), 6.0));
  cloudsim::MediaServer server(clips.path());
  ASSERT_TRUE(server.Start());
  SdkAudioListItem clip{};
  std::strcpy(clip.id, "audio-door-1");
  clip.start_time = kDoorRecordStart;
  clip.end_time = clip.start_time + 30;
  clip.file_size = 96000;
  std::snprintf(clip.url, sizeof clip.url, "%s", server.Url("listen.mp3").c_str());
  vexbase::DebugOutputCapture capture;

  const std::string door = KeyOf(kDoorDevice);
  ASSERT_EQ(player_->StartAudioWindow(door.c_str(), window_, kDoorRecordStart + 2, 1, &clip), 0);
  ASSERT_TRUE(hubtest::PumpUntil(
      [&] {
        for (const std::string& request : server.Requests()) {
          if (request == "GET listen.mp3") return true;
        }
        return false;
      },
      kRoadWaitMs))
      << "the clip was fetched from its server";
  EXPECT_TRUE(Draws()) << "the recorded video plays beside it";
  PlayWndInfo record{};
  ASSERT_EQ(player_->GetHwndPlayState(window_, &record), em_Playback);
  EXPECT_EQ(record.nAudioState, 1) << "the window has an audio link";
  EXPECT_EQ(record.nMute, 1) << "the video's own sound is off";
  const DeviceChannel link{record.achDeviceId, static_cast<uint8_t>(record.nChannelIndex), QZ_LINK_AUDIO};
  EXPECT_NE(player_->Native()->getMediaPlayer(&link), nullptr);
  bool entered = false;
  for (const std::string& line : capture.Lines())
    entered = entered || line.find("_url:" + server.Url("listen.mp3") + ", _seek_ms:2000") != std::string::npos;
  EXPECT_TRUE(entered) << "the audio link was handed the clip two seconds in";
  player_->StopPlayerWindow(window_, 0);
  server.Stop();
}

// A listening clip its server does not have: the audio link's source gives
// it up, and the window is told so, not that the clip ran out (which would
// have the page queue the clip after it over this clip's picture).
TEST_F(PlayerSimRoad, AListeningClipItsServerDoesNotHaveIsToldAsGivenUpNotAsRunOut) {
  vextest::TempDir clips;
  cloudsim::MediaServer server(clips.path());
  ASSERT_TRUE(server.Start());
  SdkAudioListItem clip{};
  std::strcpy(clip.id, "audio-door-gone");
  clip.start_time = kDoorRecordStart;
  clip.end_time = clip.start_time + 30;
  std::snprintf(clip.url, sizeof clip.url, "%s", server.Url("gone.mp3").c_str());

  const std::string door = KeyOf(kDoorDevice);
  ASSERT_EQ(player_->StartAudioWindow(door.c_str(), window_, kDoorRecordStart + 2, 1, &clip), 0);
  ASSERT_TRUE(Told(WM_HUB_HLS_NO_FRAME)) << "the audio link's source gave up";
  EXPECT_EQ(RelayOf(WM_HUB_HLS_NO_FRAME).front().lParam, kHlsNoFrameSourceFailed);
  player_->StopPlayerWindow(window_, 0);
  server.Stop();
}

}  // namespace
