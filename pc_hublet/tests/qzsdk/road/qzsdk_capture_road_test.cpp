// What a live window's snapshot, recording and talk-back leave behind, on
// the real facade (libQZNativeSDK and the media libraries beside the
// program) playing the simulator's device road in this process: a JPEG the
// size of the window's picture, an MP4 that libavformat reads with video
// and sound, and talk that the stream server reassembles and ffmpeg
// decodes. On the process clock: the facade's threads pace on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

#include "hub/folders.h"
#include "hub/module_set.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "mp4_check.h"
#include "player_bed/player_bed.h"
#include "player_fixture.h"
#include "qzsdk/player_test_records.h"
#include "road_servers.h"
#include "talk_test_support.h"
#include "vexor/base/folders.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/windows.h"

namespace {

constexpr const char* kCaptureRoadToken = "bG9naW4=";  // "login", as the road's stream server takes it
constexpr int kRoadPicture = 64;                      // the road's clip is 64 x 64

long FileBytes(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

bool IsWholeJpeg(const std::string& bytes) {
  return bytes.size() > 4 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xD8 &&
         static_cast<uint8_t>(bytes[bytes.size() - 2]) == 0xFF && static_cast<uint8_t>(bytes.back()) == 0xD9;
}

int WholeAdtsFrames(const std::string& bytes) {
  int frames = 0;
  size_t at = 0;
  while (at + 7 <= bytes.size() && static_cast<uint8_t>(bytes[at]) == 0xFF) {
    const auto* header = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    const size_t length = (header[3] & 0x03u) << 11 | static_cast<size_t>(header[4]) << 3 | header[5] >> 5;
    if (length < 7 || at + length > bytes.size()) break;
    at += length;
    ++frames;
  }
  return frames;
}

class CaptureRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    hubtest::DriverWindow();
    // This module takes the process player's place for the talk reports.
    CModuleSet* modules = CModuleSet::Existing();
    processPlayer_ = modules ? modules->QzSdkIfAny() : nullptr;
    hubtest::SwapModule(processPlayer_, &module_);
    std::string error;
    ASSERT_TRUE(servers_.Start(8000, true, &error)) << error;
    window_ = playertest::MakeVideoWindow(kRoadPicture, kRoadPicture);
    const std::string settings = folder_.File("service.ini");
    vextest::WriteFile(settings, "[service]\nentry_list_base_url=" + servers_.ListUrl() + "\n");
    setenv("VEXOR_SERVICE_INI", settings.c_str(), 1);
    ASSERT_TRUE(talktest::MakeWav(folder_.File("microphone.wav"), 2.0));
    setenv("VEXOR_AUDIO_CAPTURE_FILE", folder_.File("microphone.wav").c_str(), 1);
    ASSERT_EQ(module_.Init(), 1);
    IQZNativeSDK* native = module_.Native();
    ASSERT_NE(native, nullptr) << "libQZNativeSDK.so beside the program";
    ASSERT_TRUE(vextest::WaitUntil([&] { return FileBytes(GetDataFolder() + "log/entry_config.dat") > 0; }, 30000));

    PlayWndInfo record = playertest::Window(WindowKey(window_), "road", facadetest::RoadServers::kSerial);
    record.nChannelIndex = facadetest::RoadServers::kLiveChannel;
    module_.Registry().AddPlayWnd(record);
    const DeviceChannel key = NativeKeyOf(record);
    const PlayOption option{nullptr, 0, 1};
    ASSERT_TRUE(native->startPlay(&key, kCaptureRoadToken, window_, &option));
    ASSERT_TRUE(native->playLive(&key));
    int isLive = 0;
    ASSERT_TRUE(vextest::WaitUntil(
        [&] { return playertest::PixelAt(window_, 32, 32) != 0 && module_.GetPlayingTime(window_, &isLive) > 1; },
        30000))
        << "the first picture is drawn";
  }
  void TearDown() override {
    module_.UnInit();
    hubtest::SwapModule(&module_, processPlayer_);
    if (window_) DestroyWindow(window_);
    unsetenv("VEXOR_SERVICE_INI");
    unsetenv("VEXOR_AUDIO_CAPTURE_FILE");
  }
  // Waits while the facade plays `ms` more of the stream.
  bool PlaysOn(int ms) {
    int isLive = 0;
    const int from = module_.GetPlayingTime(window_, &isLive);
    return vextest::WaitUntil([&] { return module_.GetPlayingTime(window_, &isLive) > from + ms / 1000; }, 30000);
  }
  // The talk the stream server reassembled in sequence order, once it
  // holds `frames` whole ADTS frames.
  std::string TalkReassembled(int frames) {
    std::string talk;
    hubtest::PumpUntil(
        [&] {
          std::map<uint32_t, std::string> pieces;
          for (const cloudsim::stream::TalkRecord& piece : servers_.Stream().Talk()) {
            if (!piece.end) pieces[piece.sequence].assign(piece.data.begin(), piece.data.end());
          }
          talk.clear();
          for (const auto& piece : pieces) talk += piece.second;
          return WholeAdtsFrames(talk) >= frames;
        },
        30000);
    return talk;
  }

  facadetest::RoadServers servers_;
  playertest::CapturedAudio audio_;
  vextest::TempDir folder_;
  playerbed::RecordingRelay relay_;
  HWND window_ = nullptr;
  HubletQzSdk* processPlayer_ = nullptr;
  CQzSdk module_;
};

TEST_F(CaptureRoad, ASnapshotIsAJpegOfTheWindowsPicture) {
  const std::string shot = GetUserFolder() + "snapshot/road.jpg";
  vexbase::EnsureFolder(GetUserFolder() + "snapshot/");
  std::remove(shot.c_str());
  ASSERT_EQ(module_.GetScreenShot(window_, shot.c_str(), true), 1);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(vextest::WaitUntil(
      [&] { return IsWholeJpeg(vextest::ReadFile(shot)) && playertest::ProbeSize(shot, &width, &height); }, 10000))
      << shot;
  EXPECT_EQ(width, kRoadPicture);
  EXPECT_EQ(height, kRoadPicture);
}

TEST_F(CaptureRoad, ARecordingIsAnMp4WithVideoAndSound) {
  const std::string file = GetUserFolder() + "recordsave/road.mp4";
  vexbase::EnsureFolder(GetUserFolder() + "recordsave/");
  ASSERT_EQ(module_.StartRecordMp4(window_, file.c_str()), 1);
  EXPECT_EQ(relay_.Of(WM_HUB_RECORD_MP4_STARTED).size(), 1u);
  ASSERT_TRUE(PlaysOn(3000));
  ASSERT_EQ(module_.StopRecordMp4(nullptr), 1);
  const netlet::testing::Mp4Facts facts = netlet::testing::ReadMp4(file);
  ASSERT_TRUE(facts.opened) << file;
  ASSERT_NE(facts.Video(), nullptr);
  EXPECT_GT(facts.Video()->packets, 10);
  ASSERT_NE(facts.Audio(), nullptr) << "the device's sound is recorded too";
  EXPECT_GT(facts.Audio()->packets, 0);
}

TEST_F(CaptureRoad, TalkFromTheMicrophoneReachesTheCameraThroughSpeak) {
  ASSERT_EQ(module_.StartRecord(window_), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay_.Of(WM_HUB_TALK_START_IND).empty(); }, 30000));
  EXPECT_EQ(relay_.Of(WM_HUB_TALK_START_IND)[0].wParam, 0u) << "the capture started";
  // The file's capture is not paced: once a second and a half of it is on
  // disk (the rest may sit in the file's buffer), at least that is sent.
  const long recorded = 3L * CRecordLogic::kCaptureRate / 2 * 2;
  ASSERT_TRUE(vextest::WaitUntil([&] { return FileBytes(CRecordLogic::TempRecordPath()) >= recorded; }, 30000));
  ASSERT_EQ(module_.StopRecord(true), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !relay_.Of(WM_HUB_TALK_ENCODE_RESULT).empty(); }, 30000));
  const playerbed::Told sent = relay_.Of(WM_HUB_TALK_ENCODE_RESULT)[0];
  EXPECT_EQ(sent.wParam, static_cast<WPARAM>(CRecordLogic::em_SendSuc));
  EXPECT_EQ(sent.lParam, static_cast<LPARAM>(WindowKey(window_)));
  // 1024 samples a frame: a second and a half is twelve frames.
  const std::string talk = TalkReassembled(12);
  ASSERT_GE(talk.size(), 7u);
  EXPECT_EQ(static_cast<uint8_t>(talk[0]), 0xFF) << "ADTS frames";
  const double seconds = talktest::DecodedSeconds(talk, folder_);
  EXPECT_GT(seconds, 1.45);
  EXPECT_LT(seconds, 2.3) << "no more than the microphone's two seconds";
}

}  // namespace
