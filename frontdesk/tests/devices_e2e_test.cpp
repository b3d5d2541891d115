// End to end: the device column's stores after a sign-in through the login
// dialog, over hublet, apigate and the simulator's demonstration world.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <atomic>
#include <map>
#include <thread>

#include "devices/device_file.h"
#include "devices/device_interface.h"
#include "devices/device_view.h"
#include "devices/mylist_store.h"
#include "devices/poll_store.h"
#include "devices/org_tree_cache.h"
#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

namespace {

// The device lists take longer to arrive than a sign-in.
constexpr int kDevicesWaitMs = 20000;

// The device module keys a channel "auto id#property id@channel id".
bool IsChannelKeyOf(const std::wstring& key, const cloudsim::Device& device, int channelId) {
  // For auto id 50001 and channel 1 the key must start with "50001#" and end with "@1". The strict
  // length test demands at least one character between them: "50001#@1" fails and "50001#7@1"
  // passes. The marks belong to the compared parts, so channel 1 does not match a key ending in
  // "@11". The property id itself is not checked, as the world does not supply it here.
  const std::wstring head = std::to_wstring(device.autoId) + L"#";
  const std::wstring tail = L"@" + std::to_wstring(channelId);
  return key.size() > head.size() + tail.size() && key.compare(0, head.size(), head) == 0 &&
         key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
}

// Keeps the last state and label per key, so a repeated notice overwrites the earlier one. A test
// waits for a key to appear in the map before it reads the value, because operator[] would add a
// missing key as false.
class OnlineListener : public IDeviceInterface {
 public:
  void OnDeviceOnlineChanged(const std::wstring& node, const std::wstring& serial, bool, bool online) override {
    changes[serial] = online;
    lastNode = node;
  }
  void OnNodeLabelChanged(const std::wstring& node, const std::wstring& label) override { labels[node] = label; }
  std::map<std::wstring, bool> changes;
  std::map<std::wstring, std::wstring> labels;
  std::wstring lastNode;
};

// Each test gets its own simulator and an emptied cache. The cache is a singleton that outlives a
// test, so whatever a test puts there has to be undone here.
class FrontdeskDevicesE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    // A snapshot for the expected values. Later EditWorld calls change the simulator's world and
    // leave this copy as it was.
    world_ = sim_->WorldCopy();
    FrontdeskUiBase::SetUp();
    OrgTreeCache::GetInstance()->Clear();
    // SignIn waits for this flag; left true by an earlier test, it would end that wait before the
    // new list arrives.
    OrgTreeCache::GetInstance()->ready = false;
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
  }

  void TearDown() override {
    // The listeners are locals of the test bodies and no longer exist here, so the cache must drop
    // its pointer before anything below can cause a notice.
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
    OrgTreeCache::GetInstance()->Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    // The simulator stops last, after the hublet that talks to it is freed. The pointer is null
    // when SetUp could not start it, since TearDown runs even then.
    if (sim_) sim_->Stop();
  }

  // The assertions in here only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to end the test as well.
  void SignIn(CFrontdeskApp& app) {
    ASSERT_TRUE(app.Init());
    const cloudsim::Account& account = world_.accounts.front();
    // Emptied first, so that text already in a field cannot mix with what is typed.
    for (const wchar_t* field : {L"CbAccount", L"EditPwd"}) {
      if (auto* control = ui().Find(field)) control->SetText(L"");
    }
    ASSERT_TRUE(ui().Type(L"CbAccount", vexbase::Utf8ToWide(account.account)));
    ASSERT_TRUE(ui().Type(L"EditPwd", vexbase::Utf8ToWide(account.password)));
    ASSERT_TRUE(ui().Click(L"BtnLogin"));
    // Two waits in order: the main window shows that the login went through, and the ready flag
    // that the channel list followed it.
    ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }, kDevicesWaitMs)) << "signed in";
    ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, kDevicesWaitMs)) << "the channel list arrived";
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
};

// Compares the cache with the snapshot in both directions: each group, store and channel of the
// world is looked up, then the totals at the top node show that nothing was added.
TEST_F(FrontdeskDevicesE2eTest, TheGroupAndChannelListsFillTheCacheWithTheWorldsOrganisation) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  const std::vector<CGroup*> tops = cache->GetRootGroups();
  ASSERT_EQ(tops.size(), 1u) << "the company is the one top node";
  for (const cloudsim::Group& group : world_.groups) {
    CGroup* node = cache->FindNode(static_cast<int32_t>(group.id));
    ASSERT_NE(node, nullptr) << group.name;
    EXPECT_FALSE(node->IsStore());
    EXPECT_EQ(node->name, vexbase::Utf8ToWide(group.name));
    EXPECT_NE(node->parent, nullptr) << "linked below the company or a group";
  }
  int channels = 0;
  for (const cloudsim::Store& store : world_.stores) {
    CGroup* node = cache->FindStore(static_cast<int32_t>(store.id));
    ASSERT_NE(node, nullptr) << store.name;
    EXPECT_EQ(node->name, vexbase::Utf8ToWide(store.name));
    EXPECT_EQ(node->storeCode, vexbase::Utf8ToWide(store.code));
    ASSERT_NE(node->parent, nullptr);
    EXPECT_EQ(node->parent->id, store.groupId);
  }
  for (const cloudsim::Device& device : world_.devices) {
    for (const cloudsim::Channel& channel : device.channels) {
      ++channels;
      // The same channel is looked up by ids, by key within its store, by key with store 0 for any
      // store, and by device and channel alone. All four must give the same object, not merely
      // equal ones.
      CDeviceItem* byIds = cache->FindStoreDevice(static_cast<int>(device.storeId), static_cast<int>(device.autoId),
                                                  channel.channelId);
      ASSERT_NE(byIds, nullptr) << device.name;
      EXPECT_TRUE(IsChannelKeyOf(byIds->serial, device, channel.channelId)) << vexbase::WideToUtf8(byIds->serial);
      CDeviceItem* bySerial = cache->FindDeviceBySn(static_cast<int>(device.storeId), byIds->serial);
      EXPECT_EQ(bySerial, byIds);
      EXPECT_EQ(cache->FindDeviceBySn(0, byIds->serial), byIds) << "found from any store";
      EXPECT_FALSE(bySerial->name.empty());
      CGroup* store = nullptr;
      EXPECT_EQ(cache->FindDevice(static_cast<int>(device.autoId), channel.channelId, &store), bySerial);
      ASSERT_NE(store, nullptr);
      EXPECT_EQ(store->id, device.storeId);
      // A channel is online only when both its device and the channel itself are: a device with
      // online 1 and a channel with status 0 gives false.
      EXPECT_EQ(bySerial->online, device.online != 0 && channel.status != 0) << device.name;
    }
  }
  // Channels are counted here, not devices: a recorder with four channels adds four.
  EXPECT_EQ(tops.front()->CountDevices(), channels);
  EXPECT_EQ(tops.front()->CountStores(), static_cast<int>(world_.stores.size()));
}

TEST_F(FrontdeskDevicesE2eTest, AChannelsStatusNoticeReachesTheListenerOfItsStore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  // The first channel must be online to begin with, otherwise setting its status to 0 would change
  // nothing and no notice could be expected. The pointer goes into the snapshot, so the edit below
  // does not touch it.
  const cloudsim::Device* online = nullptr;
  for (const cloudsim::Device& device : world_.devices) {
    if (device.online && !device.channels.empty() && device.channels.front().status) {
      online = &device;
      break;
    }
  }
  ASSERT_NE(online, nullptr);
  OnlineListener listener;
  OrgTreeCache::GetInstance()->SetObserver(&listener);
  sim_->EditWorld([&](cloudsim::World& world) {
    for (cloudsim::Device& device : world.devices) {
      if (device.autoId == online->autoId) device.channels.front().status = 0;
    }
  });
  const std::wstring key = OrgTreeCache::GetInstance()
                               ->FindStoreDevice(static_cast<int>(online->storeId), static_cast<int>(online->autoId),
                                                 online->channels.front().channelId)
                               ->serial;
  // The edit alone is not relied on to reach the client: the status is asked for, and the answer
  // comes in while the wait below pumps.
  GetDevicePtr()->GetDeviceStatus(static_cast<int>(online->autoId), static_cast<int>(online->storeId));
  ASSERT_TRUE(PumpUntilRealTime([&] { return listener.changes.count(key) != 0; }, kDevicesWaitMs));
  EXPECT_FALSE(listener.changes[key]);
  EXPECT_EQ(listener.lastNode, std::to_wstring(online->storeId));
  // The listener and the cache are checked separately, as a notice could arrive without the stored
  // item having changed.
  EXPECT_FALSE(OrgTreeCache::GetInstance()->FindDeviceBySn(0, key)->online);
  const CGroup* store = OrgTreeCache::GetInstance()->FindStore(static_cast<int32_t>(online->storeId));
  EXPECT_EQ(listener.labels[std::to_wstring(online->storeId)], store->label);
  EXPECT_NE(store->label.find(L"   "), std::wstring::npos) << "the counts follow three blanks";
}

// The viewing requests the simulator has seen, as device auto ids in
// arrival order.
std::vector<std::string> ViewingRequests(cloudsim::testing::StartedSimulator& sim) {
  // There is one entry per device id asked for, so the size counts requests and not refresh
  // passes.
  std::vector<std::string> ids;
  for (const cloudsim::JournalEntry& entry : sim.JournalFor(cloudsim::kStatsService, "/device/viewing"))
    ids.push_back(entry.request.Value("device_auto_id"));
  return ids;
}

// Keyed by device id, so several channels of one device share an entry and the last notice stays.
class ViewerCountListener : public IDeviceInterface {
 public:
  void OnViewerCountChanged(CDeviceItem* item) override { counts[item->deviceId] = item->viewers; }
  std::map<int, int> counts;
};

TEST_F(FrontdeskDevicesE2eTest, TheRefresherSendsTheSortedUniqueLiveIdsEveryPeriodAndTheCountsReachTheCache) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ViewerCountListener listener;
  OrgTreeCache::GetInstance()->SetObserver(&listener);
  sim_->ClearJournal();
  // The manual clock is set up after the sign-in and before the view, so the view's periods pass
  // only as the test advances them. Being declared first, it also outlives the view.
  vextest::ScopedManualClock clock;
  CDeviceView::Sources sources;
  // Unsorted and with a duplicate on purpose: 50004, 50001, 50004 must go out as 50001, 50004,
  // which makes two requests a pass.
  sources.liveDeviceIds = [] { return std::vector<int32_t>{50004, 50001, 50004}; };
  CDeviceView view(sources);
  clock->AdvanceMs(CDeviceView::kPeriodMs - 1);
  clock->AdvanceMs(1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return ViewingRequests(*sim_).size() == 2; }, kDevicesWaitMs));
  EXPECT_EQ(ViewingRequests(*sim_), (std::vector<std::string>{"50001", "50004"}));
  clock->AdvanceMs(CDeviceView::kPeriodMs);
  // The journal is not cleared between passes, so the second one brings the total from two to
  // four.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ViewingRequests(*sim_).size() == 4; }, kDevicesWaitMs));
  ASSERT_TRUE(PumpUntilRealTime([&] { return listener.counts.count(50001) && listener.counts.count(50004); }, kDevicesWaitMs));
  const CDeviceItem* door = OrgTreeCache::GetInstance()->FindStoreDevice(2001, 50001, 1);
  ASSERT_NE(door, nullptr);
  // Stays -1 if the world has no such device, so the comparison below cannot pass by matching a
  // default of 0.
  int opened = -1;
  for (const cloudsim::Device& device : world_.devices) {
    if (device.autoId == 50001) opened = device.channels.front().opened;
  }
  EXPECT_EQ(door->viewers, opened) << "the simulator's count of the channel";
}

TEST_F(FrontdeskDevicesE2eTest, WithoutTheDeviceViewRightTheRefresherSendsNothing) {
  // Edited before the sign-in, so that the rights the user signs in with already lack the widget.
  sim_->EditWorld([](cloudsim::World& world) {
    // The device-view widget is neither granted to the user nor open for the
    // business.
    for (cloudsim::UserRights& rights : world.widgets.rights) rights.widgets.clear();
    world.widgets.businessWidgets.clear();
  });
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_EQ(GetLoginPtr()->HasRight(CDeviceView::kDeviceViewRight), 0);
  sim_->ClearJournal();
  vextest::ScopedManualClock clock;
  // Atomic, so that the right may be asked for on a thread other than the test's.
  std::atomic<int> passes{0};
  CDeviceView::Sources sources;
  // Counts each time the right is asked for. Without that, an empty journal could just mean that
  // the refresher had not run yet.
  sources.mayView = [&] {
    ++passes;
    return GetLoginPtr()->HasRight(CDeviceView::kDeviceViewRight) != 0;
  };
  // A live id is on offer, so it is the missing right that keeps the journal empty.
  sources.liveDeviceIds = [] { return std::vector<int32_t>{50001}; };
  CDeviceView view(sources);
  for (int pass = 1; pass <= 3; ++pass) {
    clock->AdvanceMs(CDeviceView::kPeriodMs);
    // Each period is waited out before the next begins, and the exact comparison requires one
    // question per period.
    ASSERT_TRUE(PumpUntilRealTime([&] { return passes.load() == pass; }, kDevicesWaitMs));
  }
  EXPECT_TRUE(ViewingRequests(*sim_).empty());
}

TEST_F(FrontdeskDevicesE2eTest, TheAccountsTourGroupsAndCustomChannelGroupsReachTheTwoStores) {
  // Both stores are singletons, so groups left by an earlier test are dropped before the sign-in.
  MyListGroupStore::GetInstance()->Reset();
  PollGroupStore::GetInstance()->Reset();
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const int64_t user = world_.accounts.front().userId;
  size_t tours = 0, lists = 0;
  for (const cloudsim::TourGroup& group : world_.tours.groups) tours += group.ownerUserId == user ? 1 : 0;
  for (const cloudsim::ChannelGroup& group : world_.tours.channelGroups) lists += group.ownerUserId == user ? 1 : 0;
  // With no group of this user the wait below would end at once and the loops would check nothing.
  ASSERT_GT(tours, 0u);
  ASSERT_GT(lists, 0u);
  HubletDevice* device = GetDevicePtr();
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return device->GetPollGroupList()->size() >= tours && device->GetCustomChannelList()->size() >= lists; },
      kDevicesWaitMs));
  // The test hands the received lists to the stores itself, and only after both have arrived in
  // full.
  PollGroupStore::GetInstance()->ReplaceFromService(*device->GetPollGroupList());
  MyListGroupStore::GetInstance()->ReplaceFromService(*device->GetCustomChannelList());

  const cloudsim::TourGroup* opening = nullptr;
  for (const cloudsim::TourGroup& group : world_.tours.groups) {
    if (group.ownerUserId == user && !opening) opening = &group;
  }
  ASSERT_NE(opening, nullptr);
  const PollGroupStore* tourStore = PollGroupStore::GetInstance();
  ASSERT_TRUE(tourStore->HasGroup(vexbase::Utf8ToWide(opening->name)));
  for (const PollGroup& group : tourStore->groups) {
    if (GroupNameOf(group) != vexbase::Utf8ToWide(opening->name)) continue;
    EXPECT_EQ(group.interval, opening->timeInterval);
    // Must be fatal: the loop below uses one index for both lists. It also requires the channels
    // in the service's order.
    ASSERT_EQ(group.channels.size(), opening->channels.size());
    for (size_t i = 0; i < group.channels.size(); ++i) {
      EXPECT_EQ(group.channels[i].storeId, opening->channels[i].storeId);
      const CDeviceItem* item = OrgTreeCache::GetInstance()->FindStoreDevice(
          static_cast<int>(opening->channels[i].storeId), static_cast<int>(opening->channels[i].deviceAutoId),
          opening->channels[i].channelId);
      ASSERT_NE(item, nullptr);
      // The service names a channel by its ids while the store keeps a key, so the expected key is
      // taken from the cache's item for those ids.
      EXPECT_EQ(FieldToWide(group.channels[i].serial), item->serial);
    }
  }
  std::vector<PollGroup> saved;
  ASSERT_TRUE(tourStore->ReadGroupsFile(&saved)) << "pollgroup.data follows the list";
  EXPECT_EQ(saved.size(), tourStore->groups.size());

  const MyListGroupStore* myList = MyListGroupStore::GetInstance();
  for (const cloudsim::ChannelGroup& group : world_.tours.channelGroups) {
    if (group.ownerUserId != user) continue;
    EXPECT_EQ(myList->HasGroupName(vexbase::Utf8ToWide(group.name)), 1) << group.name;
  }
  // Empties the list in memory, so that the groups counted below can only come from what Load
  // reads back.
  MyListGroupStore::GetInstance()->Reset();
  MyListGroupStore::GetInstance()->Load();
  EXPECT_EQ(MyListGroupStore::GetInstance()->groups.size(), lists) << "mylistgroup.data in the user folder";
}

}  // namespace
