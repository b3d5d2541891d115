// A trade's cloud clip end to end: the bed's module beside a signed-in
// hublet asks the simulator for the clip of camera 7003's trade through the
// real web-API client, puts its span into the camera's cloud segments, has
// its address signed from where the window wants to start and plays the
// signed address in the window (on the bed's fake facade).
#include <gtest/gtest.h>

#include <apigate/gb28181_session.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/device_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "player_bed/player_bed.h"

namespace {

constexpr int kClipStandardService = 16;
constexpr int kClipCamera = 7003;
constexpr char kClipCameraSerial[] = "VXT000000000003";
constexpr uint32_t kClipSimWnd = 0x79001;
constexpr int32_t kClipTradeTime = 1717150000;
// The simulator's clips hold 2 s on either side of the trade.
constexpr int32_t kClipSimBefore = 2;
constexpr int32_t kClipSimAfter = 2;

class CloudClipRoad : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    cloudsim::Options options;
    options.recordedSegmentsUrl = "http://127.0.0.1:9/recorded";
    ASSERT_NO_FATAL_FAILURE(StartSignedIn(options));
    ASSERT_TRUE(WaitRelay(WM_HUB_LOGIN_SUCCESS));
    RegisterStores();
    SdkChannelInfo channel{};
    channel.nStoreId = 301;
    channel.nDeviceAutoId = kClipCamera;
    channel.nChannelId = 1;
    std::strcpy(channel.achSerial, kClipCameraSerial);
    std::strcpy(channel.achDeviceId, kClipCameraSerial);
    CStoreRegistry::GetInstance()->AddChannel(channel);
    bed_ = std::make_unique<playerbed::PlayerBed>();
    DeviceTokenInfo token{};
    token.nDeviceAutoId = kClipCamera;
    token.nLiveChannelId = 1;
    std::strcpy(token.achLiveDeviceId, "cam-7003");
    std::strcpy(token.achLiveToken, "tok-7003");
    std::strcpy(token.achSerial, kClipCameraSerial);
    bed_->module().Registry().AddToken(token);
    bed_->native().ClearCalls();
  }
  void TearDown() override {
    bed_.reset();
    CStoreRegistry::GetInstance()->ClearChannels();
    DeviceHub::TearDown();
  }
  bool Asked(const std::string& path) {
    return hubtest::PumpUntil([&] { return !Sim().JournalFor(kClipStandardService, path).empty(); }, 10000);
  }

  std::unique_ptr<playerbed::PlayerBed> bed_;
};

TEST_F(CloudClipRoad, ATradesClipIsFetchedSignedFromTheWindowsStartAndPlayed) {
  CQzSdk& module = bed_->module();
  module.Registry().Segments().AddSegment(kClipCameraSerial, kRecordSourceCloud, {100, 200});
  module.Registry().Segments().AddSegment("another-camera", kRecordSourceCloud, {100, 200});
  GB28181Session clip{};
  clip.hPlayWnd = static_cast<int32_t>(kClipSimWnd);
  std::strcpy(clip.achDeviceSn, kClipCameraSerial);
  clip.dwDeviceAutoId = kClipCamera;
  clip.tStart = kClipTradeTime;
  clip.nRate = 1;  // the window starts one second into the clip's lead
  std::strcpy(clip.achGroupName, "T-1001");
  ASSERT_EQ(module.GetCloudSignedUrl(&clip), 0);

  ASSERT_TRUE(Asked("/pos/download/get"));
  const cloudsim::Request fetch = Sim().JournalFor(kClipStandardService, "/pos/download/get")[0].request;
  EXPECT_EQ(fetch.Value("trade_id"), "T-1001");
  EXPECT_EQ(fetch.Value("device_auto_id"), std::to_string(kClipCamera));
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !bed_->relay().Of(WM_HUB_POS_CLOUD_DOWNLOAD_RSP).empty(); }, 10000));
  EXPECT_EQ(bed_->relay().Of(WM_HUB_POS_CLOUD_DOWNLOAD_RSP)[0].wParam, 0u);
  RecordSegmentInfo segments;
  ASSERT_TRUE(module.GetRecordSegments(kClipCameraSerial, &segments));
  EXPECT_EQ(segments.cloudSpans,
            (std::vector<RecordSpan>{{kClipTradeTime - kClipSimBefore, kClipTradeTime + kClipSimAfter}}))
      << "the camera's older spans went before the ask";
  EXPECT_TRUE(module.GetRecordSegments("another-camera", &segments));

  ASSERT_TRUE(Asked("/marlisk/cos/get_signed_url"));
  const cloudsim::Request sign = Sim().JournalFor(kClipStandardService, "/marlisk/cos/get_signed_url")[0].request;
  EXPECT_EQ(sign.Value("video_url"), "http://127.0.0.1:9/recorded/pos_7003.ts?start=1")
      << "two seconds of lead less the window's one";
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !bed_->native().CallsOf("playLink").empty(); }, 10000));
  PlayWndInfo record{};
  ASSERT_EQ(module.GetHwndPlayState(WindowHandle(kClipSimWnd), &record), em_Playback);
  EXPECT_EQ(record.llPlayTime, kClipTradeTime);
  EXPECT_EQ(bed_->native().CallsOf("openLink"), (std::vector<std::string>{"openLink cam-7003/1/2"}));
  EXPECT_TRUE(bed_->relay().Of(WM_HUB_PLAY_FAILED).empty());
}

}  // namespace
