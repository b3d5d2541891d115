// Talk-back to a device: the stand-in of the player module's Speak speaks
// through the facade on the device road's live key, over libQZNetwork, to
// the simulator's stream server, whose reassembled bytes the ffmpeg program
// decodes.
#include <gtest/gtest.h>

#include <map>

#include "player_fixture.h"
#include "road_servers.h"
#include "talk_test_support.h"
#include "vexor/win32/windows.h"

namespace talktest {
namespace {

// A device channel of the simulator's stream server, reached through its
// entry servers, played live through the facade into a headless window.
class TalkToDevice : public TalkBack {
 protected:
  static constexpr int32_t kEntryConfigLoaded = 103;

  void SetUp() override {
    TalkBack::SetUp();
    std::string error;
    ASSERT_TRUE(servers_.Start(2000, true, &error)) << error;
    ASSERT_TRUE(CreateQZNativeSDKInstance(&sdk_));
    sdk_->setCallback(&events_);
    sdk_->setLocalPath(dir_.path().c_str(), servers_.ListUrl().c_str());
    ASSERT_TRUE(events_.WaitFor(facadetest::EventKind::NetState, kEntryConfigLoaded)) << events_.Describe();
    window_ = playertest::MakeVideoWindow(160, 120);
    const PlayOption option{nullptr, 0, 1};
    ASSERT_TRUE(sdk_->startPlay(&key_, "bG9naW4=", window_, &option));
    ASSERT_TRUE(sdk_->playLive(&key_));
    ASSERT_TRUE(vextest::WaitUntil([&] { return !servers_.Stream().Logins().empty(); }, 30000))
        << "the live session logs in";
    speaker_.sdk = sdk_;
    speaker_.key = key_;
  }
  void TearDown() override {
    if (sdk_) {
      sdk_->stopPlay(&key_);
      sdk_->setCallback(nullptr);
    }
    DestroyQZNativeSDKInstance(&sdk_);
    if (window_) DestroyWindow(window_);
  }
  // The talk the server reassembled, in sequence order, once it holds
  // `bytes` of it.
  std::string TalkReceived(size_t bytes) {
    std::string talk;
    vextest::WaitUntil(
        [&] {
          std::map<uint32_t, std::string> pieces;
          for (const cloudsim::stream::TalkRecord& record : servers_.Stream().Talk())
            if (!record.end) pieces[record.sequence].assign(record.data.begin(), record.data.end());
          talk.clear();
          for (const auto& piece : pieces) talk += piece.second;
          return talk.size() >= bytes;
        },
        30000);
    return talk;
  }

  const DeviceChannel key_ = facadetest::RoadServers::Channel(facadetest::RoadServers::kLiveChannel);
  facadetest::RoadServers servers_;
  playertest::CapturedAudio audio_;
  facadetest::SdkEvents events_;
  IQZNativeSDK* sdk_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(TalkToDevice, AThreeSecondTalkReachesTheDeviceAsAacThatDecodesToThreeSeconds) {
  ASSERT_TRUE(MakeWav(dir_.File("talk.wav"), 3.0));
  auto logic = LogicOver(dir_.File("talk.wav"));
  const std::string sent = TalkSent(*logic);
  const std::string received = TalkReceived(sent.size());
  EXPECT_EQ(received, sent) << "the device got what the module handed on";
  ASSERT_GE(received.size(), 7u);
  EXPECT_EQ(static_cast<uint8_t>(received[0]), 0xFF) << "an ADTS frame";
  EXPECT_EQ(static_cast<uint8_t>(received[1]) & 0xF0, 0xF0);
  const double seconds = DecodedSeconds(received, dir_);
  EXPECT_GT(seconds, 2.9);
  EXPECT_LT(seconds, 3.3);
  EXPECT_FALSE(FileExists(CRecordLogic::TempRecordPath())) << "removed after sending";
}

TEST_F(TalkToDevice, ThePreparedAlarmClipReachesTheDevice) {
  ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=sample_rate=8000:duration=2 -ac 1 -c:a aac -f adts '" + AlarmClip() + "'"));
  const std::string clip = vextest::ReadFile(AlarmClip());
  ASSERT_FALSE(clip.empty());
  auto logic = LogicOver(dir_.File("unused.wav"));
  ASSERT_TRUE(logic->SendPreparedFile(kTalkWindow));
  ASSERT_TRUE(reports_.WaitFor(EV_TALK_SEND_RESULT));
  EXPECT_EQ(reports_.ValuesOf(EV_TALK_SEND_RESULT), std::vector<int32_t>{CRecordLogic::em_SendSuc});
  EXPECT_EQ(TalkReceived(clip.size()), clip);
}


}  // namespace
}  // namespace talktest
