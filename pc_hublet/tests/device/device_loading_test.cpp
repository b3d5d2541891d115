// The channel loading of the device module against the simulator: paged
// loading (an empty page ends it), store batches, a failed batch, and a
// second loading after the first finished.
#include <set>
#include <string>

#include <apigate/result_ids.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>

#include "device_test_support.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"

namespace {

using devtest::kBaseService;

constexpr char kPages[] = "/FastDevice/flash_channel_list";
constexpr char kStoreChannels[] = "/fastDevice/channel_list";
constexpr size_t kSmallWorldChannels = 9;
// A paged loading asks for this many pages at once.
constexpr size_t kFirstPagesInFlight = 4;

std::vector<int> PagesAsked(cloudsim::Simulator& sim) {
  std::vector<int> pages;
  for (const cloudsim::JournalEntry& e : sim.JournalFor(kBaseService, kPages)) {
    pages.push_back(std::atoi(e.request.Value("page").c_str()));
  }
  return pages;
}

size_t CountIds(const std::string& batch) {
  return batch.empty() ? 0 : static_cast<size_t>(std::count(batch.begin(), batch.end(), ',')) + 1;
}

class HubletDeviceLoading : public devtest::DeviceHub {
 protected:
  // Loads the whole list and waits for the end of the loading.
  void LoadAndWait(size_t readyCount = 1) {
    EXPECT_EQ(Device()->RefreshDeviceStatus(), 1);
    ASSERT_TRUE(WaitRelay(WM_HUB_FAST_CHANNEL_LIST_READY, readyCount)) << "the loading did not finish";
    ASSERT_TRUE(hubtest::PumpUntil([&] { return !Device()->Worker().IsRunning(); }));
  }

  std::vector<SdkChannelInfo> HandedOut() {
    std::vector<SdkChannelInfo> out;
    bool more = true;
    EXPECT_EQ(Device()->GetChannelList(&out, &more, false), 1);
    EXPECT_FALSE(more);
    return out;
  }
};

TEST_F(HubletDeviceLoading, PagesAreLoadedFourAtATimeUntilTheFirstEmptyPage) {
  cloudsim::Options options;
  options.flashPageRows = 2;  // nine channels: pages 1-5 carry rows, page 6 is empty
  StartSignedIn(options);
  // As the client does: each import notice takes the new channels at once,
  // from inside the notification (the worker holds no lock meanwhile).
  std::vector<SdkChannelInfo> taken;
  relay_->onMessage = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_HUB_CHANNEL_LIST_READY) {
      std::vector<SdkChannelInfo> fresh;
      bool more = true;
      Device()->GetChannelList(&fresh, &more, false);
      taken.insert(taken.end(), fresh.begin(), fresh.end());
    }
    return 0;
  };
  LoadAndWait();

  const std::vector<int> pages = PagesAsked(Sim());
  ASSERT_GE(pages.size(), 6u);
  // The first four pages are asked at once; on a loaded machine a page
  // asked after page 1's answer may reach the service before one of them.
  const std::set<int> asked(pages.begin(), pages.end());
  for (int page = 1; page <= 4; ++page) EXPECT_EQ(asked.count(page), 1u) << "page " << page;
  EXPECT_EQ(asked.size(), pages.size()) << "a page was asked twice";
  // Each page with rows asks for one more; the empty page 6 asks for none.
  EXPECT_LE(*std::max_element(pages.begin(), pages.end()), 9);
  EXPECT_EQ(relay_->Count(WM_HUB_FAST_CHANNEL_LIST_READY), 1u);
  EXPECT_GE(relay_->Count(WM_HUB_CHANNEL_LIST_READY), 1u);
  EXPECT_EQ(Device()->Worker().QueuedJobs(), 0u) << "jobs left for a worker that stopped";
  EXPECT_TRUE(CStoreRegistry::GetInstance()->HasEndedFetch());

  relay_->onMessage = nullptr;
  const std::vector<SdkChannelInfo> channels = taken;
  ASSERT_EQ(channels.size(), kSmallWorldChannels);
  for (const SdkChannelInfo& c : channels) {
    const std::string key = std::to_string(c.nDeviceAutoId) + "#" + std::to_string(c.nPropertyId) + "@" +
                            std::to_string(c.nChannelId);
    EXPECT_STREQ(c.achSerial, key.c_str());
    EXPECT_NE(c.achAlias[0], '\0');
  }
  EXPECT_TRUE(HandedOut().empty()) << "a channel is handed out once";
}

TEST_F(HubletDeviceLoading, PagesWhoseConnectionsDropAreAskedAgainAndEveryChannelArrives) {
  cloudsim::Options options;
  options.flashPageRows = 2;  // nine channels: pages 1-5 carry rows
  StartSignedIn(options);
  // The connections of the first four pages drop before any answer (as
  // requests that time out on a loaded machine): not one of them is the
  // end of the list.
  cloudsim::Fault dropped = cloudsim::Fault::Close();
  dropped.times = static_cast<int>(kFirstPagesInFlight);
  Sim().InjectFault({kBaseService, "GET", kPages}, dropped);
  LoadAndWait();

  EXPECT_EQ(HandedOut().size(), kSmallWorldChannels) << "the dropped pages' channels are missing";
  EXPECT_EQ(relay_->Count(WM_HUB_FAST_CHANNEL_LIST_READY), 1u);
}

TEST_F(HubletDeviceLoading, AnAliasLessChannelIsADefaultDeviceAndStoreZeroIsFiledUnderThree) {
  StartSignedIn({}, [](cloudsim::World& world) {
    cloudsim::Device device;
    device.autoId = 7100;
    device.serial = "VXT0000007100";
    device.storeId = 0;
    device.channels.push_back({1, "", 1, 0});
    world.devices.push_back(device);
  });
  LoadAndWait();
  SdkChannelInfo out{};
  ASSERT_EQ(Device()->GetDeviceInfoBySn("7100#1@1", &out), 1);
  EXPECT_STREQ(out.achAlias, "Default Device");
  EXPECT_EQ(out.nStoreId, 3);
  EXPECT_EQ(Device()->GetDeviceInfo(3, 7100, 1, &out), 1);
}

// The worker waits for its jobs in real time: on a manual clock that only a
// test moves it loads everything and leaves the clock where it was, where
// sleeping on the clock between looks would hold the loading for ever (or,
// on a self-advancing clock, move time on by minutes).
TEST_F(HubletDeviceLoading, ALoadingOnAClockThatNoOneMovesFinishesAndLeavesTheClockAlone) {
  StartSignedIn();
  vextest::ScopedManualClock clock;
  const uint64_t startMs = clock->MonotonicMs();
  LoadAndWait();
  EXPECT_EQ(HandedOut().size(), kSmallWorldChannels);
  EXPECT_EQ(clock->MonotonicMs(), startMs);
}

TEST_F(HubletDeviceLoading, ALaterRefreshLoadsTheChannelsAgain) {
  StartSignedIn();
  LoadAndWait();
  ASSERT_EQ(HandedOut().size(), kSmallWorldChannels);
  const size_t firstPages = PagesAsked(Sim()).size();

  Device()->Reset();
  LoadAndWait(2);
  const std::vector<int> pages = PagesAsked(Sim());
  ASSERT_GT(pages.size(), firstPages) << "the second refresh asked for nothing";
  EXPECT_EQ(std::count(pages.begin(), pages.end(), 1), 2) << "the second loading starts again at page 1";
  EXPECT_EQ(HandedOut().size(), kSmallWorldChannels);
}

TEST_F(HubletDeviceLoading, AResetStopsALoadingAndTheNextRefreshLoadsEverything) {
  cloudsim::Options options;
  options.flashPageRows = 2;
  StartSignedIn(options);
  // The loading's first pages leave together and reach the simulator in no
  // set order: every one of them is held, so none is answered and the
  // loading asks for nothing more before the reset.
  cloudsim::Fault hold = cloudsim::Fault::Delay(30000);
  hold.times = static_cast<int>(kFirstPagesInFlight);
  Sim().InjectFault({kBaseService, "GET", kPages}, hold);
  Device()->RefreshDeviceStatus();
  ASSERT_TRUE(vextest::WaitUntil(
      [&] { return Sim().JournalFor(kBaseService, kPages).size() == kFirstPagesInFlight; }));

  Device()->Reset();  // what the Logout export does
  EXPECT_FALSE(Device()->Worker().IsRunning());
  EXPECT_EQ(Device()->Worker().QueuedJobs(), 0u);
  Sim().ReleaseHeld();

  // The answers of the stopped loading drain first; the next loading is on
  // its own and ends.
  hubtest::ProbeModule answers({SDKMSG_GET_FAST_CHANNEL_LIST});
  hubtest::JoinDriver(&answers);
  const size_t sent = Sim().JournalFor(kBaseService, kPages).size();
  ASSERT_TRUE(hubtest::PumpUntil([&] { return answers.Calls().size() >= sent; }));
  EXPECT_FALSE(Device()->Worker().IsRunning()) << "an answer restarted the stopped loading";
  Device()->RefreshDeviceStatus();
  ASSERT_TRUE(WaitRelay(WM_HUB_FAST_CHANNEL_LIST_READY));
  std::set<std::string> keys;
  for (const SdkChannelInfo& c : HandedOut()) keys.insert(c.achSerial);
  EXPECT_EQ(keys.size(), kSmallWorldChannels);
}

// 650 stores: two batches of at most 300 ids go out at once, the rest after
// an answer; every store's fetch entry goes as its channels arrive.
TEST_F(HubletDeviceLoading, ALargeStoreLoadingSendsTwoBatchesAtOnce) {
  constexpr int kStores = 650;
  StartSignedIn({}, [](cloudsim::World& world) {
    world.stores.clear();
    world.devices.clear();
    for (int i = 0; i < kStores; ++i) {
      cloudsim::Store store;
      store.id = 10000 + i;
      store.groupId = 11;
      store.name = "Store " + std::to_string(i);
      world.stores.push_back(store);
      cloudsim::Device device;
      device.autoId = 20000 + i;
      device.serial = "VXS" + std::to_string(20000 + i);
      device.storeId = store.id;
      device.channels.push_back({1, "Door", 1, 0});
      world.devices.push_back(device);
    }
  });
  RegisterStores();
  cloudsim::Fault hold = cloudsim::Fault::Delay(30000);
  hold.times = 1;
  Sim().InjectFault({kBaseService, "GET", kStoreChannels}, hold);
  GetLoginPtr()->SetKefuMode(3);
  EXPECT_EQ(Device()->RefreshDeviceStatus(), 1);

  // The web-API client runs channel lists one at a time; while the first is
  // held, both batches have left the worker and nothing asks for a third.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Sim().JournalFor(kBaseService, kStoreChannels).size() == 1; }));
  ASSERT_TRUE(vextest::WaitUntil([&] { return Device()->Worker().QueuedJobs() == 0; }));
  EXPECT_EQ(CStoreRegistry::GetInstance()->PendingRequests(), 2);
  EXPECT_EQ(CountIds(Sim().JournalFor(kBaseService, kStoreChannels)[0].request.Value("store_id")), 300u);
  Sim().ReleaseHeld();

  ASSERT_TRUE(WaitRelay(WM_HUB_FAST_CHANNEL_LIST_READY, 1, 20000));
  const auto batches = Sim().JournalFor(kBaseService, kStoreChannels);
  ASSERT_EQ(batches.size(), 3u);
  std::multiset<size_t> sizes;
  for (const auto& b : batches) sizes.insert(CountIds(b.request.Value("store_id")));
  EXPECT_EQ(sizes, (std::multiset<size_t>{300, 300, 50}));
  EXPECT_EQ(CStoreRegistry::GetInstance()->FetchEntryCount(), 0) << "an arrived store keeps its fetch entry";
  EXPECT_EQ(HandedOut().size(), static_cast<size_t>(kStores));
  EXPECT_EQ(relay_->Count(WM_HUB_ORG_LIST_FAILED), 0u);
}

TEST_F(HubletDeviceLoading, AFailedBatchWithNothingArrivedIsReportedAndTheLoadingStillEnds) {
  StartSignedIn();
  RegisterStores();
  Sim().InjectFault({kBaseService, "GET", kStoreChannels}, cloudsim::Fault::ServiceCode(300003, "no such store"));
  GetLoginPtr()->SetKefuMode(3);
  Device()->RefreshDeviceStatus();
  ASSERT_TRUE(WaitRelay(WM_HUB_ORG_LIST_FAILED));
  ASSERT_TRUE(WaitRelay(WM_HUB_FAST_CHANNEL_LIST_READY));
  EXPECT_TRUE(HandedOut().empty());
}

}  // namespace
