// Point-of-sale cloud clips on the bed: the clip and signed-address answers
// as the web-API client queues them, for the player's windows and for the
// record-stream module's downloads (window values 3 and 5), checked in the
// segment cache, at the fake facade and at the client's relay window.
#include <apigate/gb28181_session.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hub/notify_queue.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

// This value is neither 3 nor 5, so answers that carry it are treated as belonging to a player
// window and not to a record-stream download.
constexpr uint32_t kClipWnd = 0x75001;
constexpr int32_t kTradeTime = 1700003000;

SdkChannelInfo ClipChannel() {
  SdkChannelInfo channel{};
  std::strcpy(channel.achSerial, "sn-pos");
  std::strcpy(channel.achDeviceId, "cam-pos");
  channel.nStoreId = 12;
  channel.nDeviceAutoId = 21;
  channel.nChannelId = 1;
  return channel;
}

// The session starts zeroed and unset fields stay zero, which gives the bytewise comparison of the
// failed-fetch test defined values to compare. The url is empty for a download answer and holds
// the address to play for a signed-address answer.
GB28181Session Clip(int32_t window, const char* url) {
  GB28181Session clip{};
  clip.hPlayWnd = window;
  clip.iSerialIndex = 480;  // seconds before the trade
  clip.dwStoreId = 120;     // seconds after it
  std::strcpy(clip.achDeviceSn, "sn-pos");
  clip.dwDeviceAutoId = 21;
  clip.tStart = kTradeTime;
  std::strcpy(clip.achUrl, url);
  std::strcpy(clip.achGroupName, "trade-9");
  return clip;
}

// The bed is a member, so it exists before the constructor body runs and ClearCalls drops whatever
// building it recorded. The channel goes into the store registry singleton, which outlives the
// fixture, so the destructor clears it to keep it out of the next test.
class CloudClips : public ::testing::Test {
 protected:
  CloudClips() {
    CStoreRegistry::GetInstance()->AddChannel(ClipChannel());
    native().ClearCalls();
  }
  ~CloudClips() override { CStoreRegistry::GetInstance()->ClearChannels(); }

  CQzSdk& module() { return bed_.module(); }
  playerbed::FakeNativeSdk& native() { return bed_.native(); }
  playerbed::RecordingRelay& relay() { return bed_.relay(); }
  // The window travels twice, in nExtra and in the clip's hPlayWnd. OnHubNotify only queues the
  // answer; the Pump after it lets the module handle it before the test looks at the results.
  void Answer(int id, int32_t code, const GB28181Session& clip) {
    SdkResult result{};
    result.nCode = code;
    result.nExtra = clip.hPlayWnd;
    OnHubNotify(id, &result, const_cast<GB28181Session*>(&clip), sizeof result, sizeof clip);
    bed_.loop().Pump();
  }
  // Auto id 21 and channel 1 are the pair by which the failure test removes this token again, and
  // "cam-pos" is the device id expected in the openLink call.
  void CacheToken() {
    DeviceTokenInfo token{};
    token.nDeviceAutoId = 21;
    token.nLiveChannelId = 1;
    std::strcpy(token.achLiveDeviceId, "cam-pos");
    std::strcpy(token.achLiveToken, "tok-pos");
    std::strcpy(token.achSerial, "sn-pos");
    module().Registry().AddToken(token);
  }

  playerbed::PlayerBed bed_;
};

// The token is cached so that a signed address could really start a play; without it the empty
// play list would prove nothing about windows 3 and 5. The failed download must be silent as well.
TEST_F(CloudClips, TheRecordStreamModulesDownloadClipsAreLeftAlone) {
  CacheToken();
  for (int32_t window : {3, 5}) {
    SCOPED_TRACE(window);
    Answer(SDKMSG_GET_POS_CLOUD_DOWNLOAD, 7, Clip(window, ""));
    Answer(SDKMSG_GET_MARLISK_SIGNED_URL, 0, Clip(window, "http://127.0.0.1:9/pos_21.ts?expires=9"));
  }
  EXPECT_TRUE(relay().All().empty());
  EXPECT_EQ(module().GetPlayWndCount(), 0);
  RecordSegmentInfo segments;
  EXPECT_FALSE(module().GetRecordSegments("sn-pos", &segments));
}

TEST_F(CloudClips, AClipThatCouldNotBeFetchedIsToldWithItsCodeAndTheClipAsItCame) {
  // The clip is kept in a constant because the relayed block is compared with it byte for byte,
  // after a size check that keeps memcmp within the block.
  const GB28181Session asked = Clip(static_cast<int32_t>(kClipWnd), "");
  Answer(SDKMSG_GET_POS_CLOUD_DOWNLOAD, 7, asked);
  const std::vector<playerbed::Told> told = relay().Of(WM_HUB_POS_CLOUD_DOWNLOAD_RSP);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 7u);
  ASSERT_EQ(told[0].block.size(), sizeof(GB28181Session));
  EXPECT_EQ(std::memcmp(told[0].block.data(), &asked, sizeof asked), 0);
  RecordSegmentInfo segments;
  EXPECT_FALSE(module().GetRecordSegments("sn-pos", &segments)) << "no span for a clip that did not come";
}

TEST_F(CloudClips, ASignedAddressPlaysInTheClipsWindowFromTheTradesTime) {
  CacheToken();
  Answer(SDKMSG_GET_MARLISK_SIGNED_URL, 0, Clip(static_cast<int32_t>(kClipWnd), "http://127.0.0.1:9/pos_21.ts?x=1"));
  PlayWndInfo record{};
  ASSERT_EQ(module().GetHwndPlayState(WindowHandle(kClipWnd), &record), em_Playback);
  EXPECT_EQ(record.llPlayTime, kTradeTime);
  EXPECT_STREQ(record.achDeviceSn, "sn-pos");
  // The link is started some time after the answer has been pumped, so the test waits for playLink
  // before it reads the openLink call.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !native().CallsOf("playLink").empty(); }));
  EXPECT_EQ(native().CallsOf("openLink"), (std::vector<std::string>{"openLink cam-pos/1/2"}));
  EXPECT_TRUE(relay().Of(WM_HUB_PLAY_FAILED).empty());
}

TEST_F(CloudClips, ASignedAddressThatFailedOrHasNoDeviceOrTokenIsToldAsAFailedPlay) {
  struct Case {
    const char* what;
    int32_t code;
    bool device;
    bool token;
  };
  // Each row breaks one condition and keeps the other two good, so a failure points at the check
  // that was missed.
  const std::vector<Case> cases = {{"refused", 7, true, true},
                                   {"unknown device", 0, false, true},
                                   {"no token", 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    relay().Clear();
    // Channels and token outlast a row, so both are removed before the row's own are put back. The
    // "no token" row, for example, follows one that cached a token and would otherwise play.
    CStoreRegistry::GetInstance()->ClearChannels();
    if (c.device) CStoreRegistry::GetInstance()->AddChannel(ClipChannel());
    module().Registry().RemoveToken(21, 1);
    if (c.token) CacheToken();
    Answer(SDKMSG_GET_MARLISK_SIGNED_URL, c.code, Clip(static_cast<int32_t>(kClipWnd), "http://127.0.0.1:9/a.ts"));
    const std::vector<playerbed::Told> failed = relay().Of(WM_HUB_PLAY_FAILED);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].wParam, 1u);
    EXPECT_EQ(static_cast<uint32_t>(failed[0].lParam), kClipWnd);
    EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kClipWnd), nullptr), em_NoPlay);
  }
}

}  // namespace
