// Lookups, per-channel preferences, online status and viewer counts of the
// device module over channels loaded from the simulator.
#include <cstring>
#include <set>
#include <string>

#include <vexor/testsupport/temp_dir.h>

#include "device_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"

namespace {

using devtest::kBaseService;
// The simulator service whose journal receives the viewer count requests; the channel and status
// requests go to kBaseService.
constexpr int kStatsService = 8;

// Each test starts signed in, with the stores registered and the whole channel list loaded, so
// lookups have real records behind them. Status notices are copied into statuses_ as they are
// relayed, which lets a test count exactly which channels were reported.
class HubletDeviceLookups : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    StartSignedIn();
    RegisterStores();
    relay_->onMessage = [this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
      // wParam is a pointer to the reported record; the record is copied here so that the tests do
      // not depend on it after the notification returns.
      if (msg == WM_HUB_DEVICE_STATUS_RSP) statuses_.push_back(*reinterpret_cast<const SdkChannelInfo*>(wParam));
      return 0;
    };
    Device()->RefreshDeviceStatus();
    // Waits for the end of the loading, since the tests look channels up at once. A failure here
    // is fatal, so the test body does not run on a half-loaded list.
    ASSERT_TRUE(WaitRelay(WM_HUB_FAST_CHANNEL_LIST_READY));
  }

  // Gives the registry's own record, not a copy: a status written through it is what the module
  // reports afterwards. Callers use the pointer unchecked, so the ids must name a loaded channel.
  SdkChannelInfo* Registered(int storeId, int deviceAutoId, int channelId) {
    return CStoreRegistry::GetInstance()->FindChannel(storeId, deviceAutoId, channelId);
  }

  std::vector<SdkChannelInfo> statuses_;
};

TEST_F(HubletDeviceLookups, AnUnknownChannelGivesTheDefaultsAndLeavesTheRecordAlone) {
  SdkChannelInfo out;
  // The record is filled with a pattern and compared byte by byte, so even a single cleared field
  // would show.
  std::memset(&out, 0x5a, sizeof(out));
  const SdkChannelInfo before = out;
  EXPECT_EQ(Device()->GetDeviceInfoBySn("9999#1@1", &out), 0);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
  EXPECT_EQ(Device()->GetDeviceInfo(0, 9999, 1, &out), 0);
  // Getters answer an unknown channel with defaults (speed 3, ratio 0, rate type 1), and the
  // setters return 0 because there is no channel to keep the value for.
  EXPECT_EQ(Device()->GetDevicePtzSpeed("9999#1@1"), 3);
  EXPECT_EQ(Device()->SetDevicePtzSpeed("9999#1@1", 5), 0);
  EXPECT_EQ(Device()->GetDeviceWndRatio("9999#1@1"), 0);
  EXPECT_EQ(Device()->GetDeviceRateType("9999#1@1"), 1);
  EXPECT_EQ(Device()->SetDeviceRateType("9999#1@1", 0), 0);
  EXPECT_EQ(Device()->IsDeviceOnlineBySn("9999#1@1"), 0);
  EXPECT_EQ(Device()->GetStoreInfo(999), nullptr);
  ASSERT_NE(Device()->GetStoreInfo(301), nullptr);
}

TEST_F(HubletDeviceLookups, PreferencesFollowTheChannel) {
  // The key is built from device auto id, property id and channel id: device 7001, property 1,
  // channel 1.
  const char* key = "7001#1@1";
  EXPECT_EQ(Device()->GetDevicePtzSpeed(key), 3) << "nothing held";
  EXPECT_EQ(Device()->SetDevicePtzSpeed(key, 5), 1);
  EXPECT_EQ(Device()->GetDevicePtzSpeed(key), 5);
  EXPECT_EQ(Device()->SetDeviceWndRatio(key, 2), 1);
  EXPECT_EQ(Device()->GetDeviceWndRatio(key), 2);
}

TEST_F(HubletDeviceLookups, TheRateTypeAndTheTokensRates) {
  // 7001 offers no rates: its channel comes with the service's 1000.
  const char* key = "7001#1@1";
  EXPECT_EQ(Registered(301, 7001, 1)->nUploadRate, 1000);
  EXPECT_EQ(Device()->GetDeviceRateType(key), 1);
  // Choosing rate type 0 also moves the upload rate, from 1000 to 700, and marks the channel as
  // chosen for, which the token below must respect.
  EXPECT_EQ(Device()->SetDeviceRateType(key, 0), 1);
  EXPECT_EQ(Device()->GetDeviceRateType(key), 0);
  EXPECT_EQ(Registered(301, 7001, 1)->nUploadRate, 700);
  DeviceTokenInfo token{};
  token.nDeviceAutoId = 7001;
  token.nLiveChannelId = 1;
  token.nRateCount = 1;
  token.nRates[0] = 2000;
  Device()->SetChannelRateList(token);
  EXPECT_EQ(Registered(301, 7001, 1)->nUploadRate, 700) << "a chosen rate stays";

  // A channel nobody chose for takes the largest rate of its first token.
  token.nDeviceAutoId = 7003;
  // The count tells how many entries of nRates are valid. The largest, 4000, sits in the middle,
  // so taking the first or the last entry would fail.
  token.nRateCount = 3;
  token.nRates[0] = 700;
  token.nRates[1] = 4000;
  token.nRates[2] = 1000;
  Device()->SetChannelRateList(token);
  EXPECT_EQ(Registered(301, 7003, 1)->nUploadRate, 4000);
  // A higher rate in a second token must not replace the 4000 already taken: only the first token
  // sets it.
  token.nRates[1] = 9000;
  Device()->SetChannelRateList(token);
  EXPECT_EQ(Registered(301, 7003, 1)->nUploadRate, 4000);
}

TEST_F(HubletDeviceLookups, StoreStatusReportsOnlyTheChannelsThatChanged) {
  EXPECT_EQ(Device()->GetDevicesStatus("999"), 0) << "an unknown store is not asked for";
  // Makes one held status differ from the service's, so exactly one channel of the store has a
  // change to report.
  Registered(301, 7001, 1)->nChannelStatus = 0;  // the service says it is online
  EXPECT_EQ(Device()->IsDeviceOnlineBySn("7001#1@1"), 0);
  // The requests so far are counted first, and the check below looks only for one more.
  const size_t before = Sim().JournalFor(kBaseService, "/fastDevice/channel_list").size();
  EXPECT_EQ(Device()->GetDevicesStatus("301"), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_DEVICE_STATUS_RSP));
  // Every item of the answer has been handled once the list request's
  // items are drained; only the changed one was reported.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Device()->IsDeviceOnlineBySn("7001#1@1") == 1; }));
  // Pumps on after the change was seen, so a wrong notice for an unchanged channel would still
  // arrive before the count is checked.
  hubtest::PumpIdle();
  EXPECT_EQ(Sim().JournalFor(kBaseService, "/fastDevice/channel_list").size(), before + 1);
  ASSERT_EQ(statuses_.size(), 1u);
  EXPECT_EQ(statuses_[0].nDeviceAutoId, 7001);
  EXPECT_EQ(statuses_[0].nChannelStatus, 1);
}

TEST_F(HubletDeviceLookups, DeviceStatusSetsEveryChannelOfTheAnswer) {
  Sim().EditWorld([](cloudsim::World& world) {
    for (cloudsim::Device& d : world.devices) {
      // Only the simulator's camera goes offline here; the module keeps answering online until it
      // asks.
      if (d.autoId == 7003) d.channels[0].status = 0;
    }
  });
  EXPECT_EQ(Device()->IsDeviceOnline(301, 7003, 1), 1);
  EXPECT_EQ(Device()->GetDeviceStatus(7003, 301), 0);
  // Four notices are awaited although one channel changed: unlike the store request, this one
  // reports unchanged channels too.
  ASSERT_TRUE(WaitRelay(WM_HUB_DEVICE_STATUS_RSP, 4));
  EXPECT_EQ(Device()->IsDeviceOnline(301, 7003, 1), 0);
  // Store 0 matches the channel whatever its store, and channel 2 stays online because only the
  // first one was edited.
  EXPECT_EQ(Device()->IsDeviceOnline(0, 7003, 2), 1);
}

TEST_F(HubletDeviceLookups, AFailedDeviceStatusChangesNothing) {
  Sim().InjectFault({kBaseService, "GET", "/device/device_status"}, cloudsim::Fault::Html404());
  Device()->GetDeviceStatus(7003, 301);
  // The request must have reached the simulator before the fault is removed, or it would get a
  // good answer.
  ASSERT_TRUE(vextest::WaitUntil([&] { return !Sim().JournalFor(kBaseService, "/device/device_status").empty(); }));
  // The failed answer (it carries the request back) must not be read as
  // statuses; a later good answer still is.
  Sim().ClearScripts();
  Device()->GetDeviceStatus(7004, 301);
  ASSERT_TRUE(WaitRelay(WM_HUB_DEVICE_STATUS_RSP));
  hubtest::PumpIdle();
  // The only status is that of 7004; one made from the failed answer would come in addition.
  ASSERT_EQ(statuses_.size(), 1u);
  EXPECT_EQ(statuses_[0].nDeviceAutoId, 7004);
  EXPECT_EQ(Device()->IsDeviceOnline(301, 7003, 1), 1);
}

TEST_F(HubletDeviceLookups, ViewerCountsOfAStoreAskForItsDevices) {
  // An unknown store gives -1 and sends nothing, which the empty journal confirms.
  EXPECT_EQ(Device()->RefreshDevicesViewing("999"), -1);
  EXPECT_TRUE(Sim().JournalFor(kStatsService, "/device/viewing").empty());
  EXPECT_EQ(Device()->RefreshDevicesViewing("301"), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_DEVICE_VIEWING_RSP, 6)) << "one item per channel of 7001, 7003 and 7004";
  std::set<std::string> asked;
  // A set, because the order in which the three devices are asked for does not matter.
  for (const auto& e : Sim().JournalFor(kStatsService, "/device/viewing")) asked.insert(e.request.Value("device_auto_id"));
  EXPECT_EQ(asked, (std::set<std::string>{"7001", "7003", "7004"}));
}

}  // namespace
