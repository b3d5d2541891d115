// End to end: the device column's stores after a sign-in through the login
// dialog, over hublet, apigate and the simulator's demonstration world.
#include <hublet/hublet.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <atomic>
#include <map>
#include <optional>
#include <thread>

#include "base/stores/device_file.h"
#include "base/stores/device_interface.h"
#include "devices/device_view.h"
#include "devices/group_device_tree.h"
#include "base/stores/mylist_store.h"
#include "base/stores/poll_store.h"
#include "base/stores/org_tree_cache.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"
#include "base/helpers/pinyin_search.h"
#include "shell/main_wnd/main_wnd.h"
#include "video/page/video_page.h"
#include "video/cells/video_wnd_ui.h"
#include "base/wm_ui_ids.h"

namespace {

// The device lists take longer to arrive than a sign-in.
constexpr int kDevicesWaitMs = 20000;

// The device module keys a channel "auto id#property id@channel id".
bool IsChannelKeyOf(const std::wstring& key, const cloudsim::Device& device, int channelId) {
  // The separators are part of the compared text, so a longer number cannot pass for a shorter
  // one. Device 50001 and channel 1 give the head "50001#" and the tail "@1"; a key ending in
  // "@11" ends in "1" but not in "@1".
  const std::wstring head = std::to_wstring(device.autoId) + L"#";
  const std::wstring tail = L"@" + std::to_wstring(channelId);
  // The strict size check leaves room for at least one character of property id: with the head
  // "50001#" and the tail "@1" a key needs nine characters or more. It also runs before the
  // subtraction below, which would wrap round for a key shorter than the tail. The property id
  // itself is not compared.
  return key.size() > head.size() + tail.size() && key.compare(0, head.size(), head) == 0 &&
         key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
}

// Records what the cache reports to its observer, so that a test can pump until a notice has come
// and then look at its content. A later notice for the same key replaces the earlier one.
class OnlineListener : public IDeviceInterface {
 public:
  void SetDeviceOnlineState(const std::wstring& node, const std::wstring& serial, bool, bool online) override {
    changes[serial] = online;
    lastNode = node;
  }
  void UpdateGroupLabel(const std::wstring& node, const std::wstring& label) override { labels[node] = label; }
  // Keyed by channel serial. Whether a notice came must be asked with count(), because operator[]
  // on an absent key inserts false, which looks just like a channel reported offline.
  std::map<std::wstring, bool> changes;
  std::map<std::wstring, std::wstring> labels;
  std::wstring lastNode;
};

// Gives each test a running simulator with the demonstration world, the UI, and a copy of the
// world to compare the app's stores with. The tests create the app themselves, so they can still
// edit the simulator's world before the sign-in reads it.
class FrontdeskDevicesE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    // A fatal assertion only returns from the function it is in. The wrapper passes the failure
    // on, so that SetUp stops here instead of using a simulator that did not start.
    ASSERT_NO_FATAL_FAILURE(StartSimulator("demo"));
    // The copy is taken once. Edits made later through EditWorld change the simulator's world but
    // not this one, which keeps the starting values.
    world_ = sim_->WorldCopy();
    StartUi();
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
  }

  void TearDown() override {
    // The cache is a singleton and outlives the test, while the listeners are locals of the test
    // bodies. Its pointer to one must not be carried over into the next test.
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
    SimWorldTest::TearDown();
  }

  // Callers wrap this in ASSERT_NO_FATAL_FAILURE once more, since a failure in here returns from
  // SignIn only and the test body would otherwise run on without a signed-in app.
  void SignIn(CFrontdeskApp& app) { ASSERT_NO_FATAL_FAILURE(SignInWithDeviceList(app, kDevicesWaitMs, debug_)); }


  // The test's hold on the manual clock: when the test body ends, every
  // sleep on the clock passes at once, so the shutdown of the app and the
  // business layer does not wait on a clock nobody moves any more.
  class ManualClockHandle {
   public:
    explicit ManualClockHandle(vexbase::ManualClock& clock) : clock_(clock) {}
    // Locals are destroyed in reverse order, so a handle declared after the app releases the
    // sleepers before the app's destructor starts.
    ~ManualClockHandle() { clock_.ReleaseSleepers(); }
    // A copy would release the sleepers as soon as the first of the two handles died, while the
    // test was still stepping the clock.
    ManualClockHandle(const ManualClockHandle&) = delete;
    ManualClockHandle& operator=(const ManualClockHandle&) = delete;
    vexbase::ManualClock* operator->() { return &clock_; }

   private:
    vexbase::ManualClock& clock_;
  };

  // Puts the process on a manual clock for the rest of the test. The
  // fixture keeps the clock, so it outlives the app and the business
  // layer, whose threads read the process clock until they end.
  ManualClockHandle InstallManualClock() { return ManualClockHandle(*manualClock_.emplace()); }

  cloudsim::World world_;
  vexbase::DebugOutputCapture debug_;
  // Empty until InstallManualClock is called. Tests therefore sign in on the normal clock, and
  // those that never install a manual one stay on it throughout.
  std::optional<vextest::ScopedManualClock> manualClock_;
};

// Walks from the world to the cache, which finds anything that is absent or linked to the wrong
// place. The totals at the end cover the other direction: a surplus store or channel in the cache
// would make them differ.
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
      // Looks the channel up in four ways that must agree: by store, device and channel id, by
      // serial within the store, by serial with store 0, and by device and channel id alone. The
      // pointers are compared, so an equal duplicate of the item would fail.
      CDeviceItem* byIds = cache->FindStoreDevice(static_cast<int>(device.storeId), static_cast<int>(device.autoId),
                                                  channel.channelId);
      ASSERT_NE(byIds, nullptr) << device.name;
      EXPECT_TRUE(IsChannelKeyOf(byIds->serial, device, channel.channelId)) << vexbase::WideToUtf8(byIds->serial);
      CDeviceItem* bySerial = cache->FindDeviceBySn(static_cast<int>(device.storeId), byIds->serial);
      EXPECT_EQ(bySerial, byIds);
      EXPECT_EQ(cache->FindDeviceBySn(0, byIds->serial), byIds) << "found from any store";
      EXPECT_FALSE(bySerial->name.empty());
      // Starts as null so that the check after FindDevice shows that the call really filled it in.
      CGroup* store = nullptr;
      EXPECT_EQ(cache->FindDevice(static_cast<int>(device.autoId), channel.channelId, &store), bySerial);
      ASSERT_NE(store, nullptr);
      EXPECT_EQ(store->id, device.storeId);
      // An item is online only if both its device and its channel are: a device with online 1 and
      // a channel with status 0 must give false.
      EXPECT_EQ(bySerial->online, device.online != 0 && channel.status != 0) << device.name;
    }
  }
  // The tree counts channels, not devices, so a device with three channels adds three here.
  EXPECT_EQ(tops.front()->CountDevices(), channels);
  EXPECT_EQ(tops.front()->CountStores(), static_cast<int>(world_.stores.size()));
}

TEST_F(FrontdeskDevicesE2eTest, AChannelsStatusNoticeReachesTheListenerOfItsStore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const cloudsim::Device* online = nullptr;
  for (const cloudsim::Device& device : world_.devices) {
    // Both flags must be set at the start. The cached state combines them, so with either one off
    // the item would be offline already and clearing the status would change nothing.
    if (device.online && !device.channels.empty() && device.channels.front().status) {
      // Points into world_, the fixture's own copy, so it stays valid while the simulator's world
      // is edited below.
      online = &device;
      break;
    }
  }
  ASSERT_NE(online, nullptr);
  OnlineListener listener;
  // Set after the sign-in, so the listener starts empty and records only what is reported from
  // here on.
  OrgTreeCache::GetInstance()->SetObserver(&listener);
  sim_->EditWorld([&](cloudsim::World& world) {
    for (cloudsim::Device& device : world.devices) {
      if (device.autoId == online->autoId) device.channels.front().status = 0;
    }
  });
  // The test cannot build the key from the ids alone because of the property id in its middle, so
  // it takes the key from the cached item.
  const std::wstring key = OrgTreeCache::GetInstance()
                               ->FindStoreDevice(static_cast<int>(online->storeId), static_cast<int>(online->autoId),
                                                 online->channels.front().channelId)
                               ->serial;
  GetDevicePtr()->GetDeviceStatus(static_cast<int>(online->autoId), static_cast<int>(online->storeId));
  // Waits for the key to appear, not for a value, so the next line reads a state that was really
  // reported and not a default.
  ASSERT_TRUE(PumpUntilRealTime([&] { return listener.changes.count(key) != 0; }, kDevicesWaitMs));
  EXPECT_FALSE(listener.changes[key]);
  EXPECT_EQ(listener.lastNode, std::to_wstring(online->storeId));
  EXPECT_FALSE(OrgTreeCache::GetInstance()->FindDeviceBySn(0, key)->online);
  const CGroup* store = OrgTreeCache::GetInstance()->FindStore(static_cast<int32_t>(online->storeId));
  // The listener must have been given the same text that the cache now holds for the store, not
  // one from before the change.
  EXPECT_EQ(listener.labels[std::to_wstring(online->storeId)], store->label);
  EXPECT_NE(store->label.find(L"   "), std::wstring::npos) << "the counts follow three blanks";
}

// The viewing requests the simulator has seen, as device auto ids in
// arrival order.
std::vector<std::string> ViewingRequests(cloudsim::testing::StartedSimulator& sim) {
  // One entry per request, and each request names one device, so the size tells how many devices
  // were asked about since the journal was last cleared. The journal is read afresh on each call,
  // which lets a pump condition poll this.
  std::vector<std::string> ids;
  for (const cloudsim::JournalEntry& entry : sim.JournalFor(cloudsim::kStatsService, "/device/viewing"))
    ids.push_back(entry.request.Value("device_auto_id"));
  return ids;
}

class ViewerCountListener : public IDeviceInterface {
 public:
  // Keyed by device and not by channel: where a device has several channels, the last one reported
  // wins. The test uses the keys to see that both devices have been answered.
  void OnViewerCountChanged(CDeviceItem* item) override { counts[item->deviceId] = item->viewers; }
  std::map<int, int> counts;
};

TEST_F(FrontdeskDevicesE2eTest, TheRefresherSendsTheSortedUniqueLiveIdsEveryPeriodAndTheCountsReachTheCache) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ViewerCountListener listener;
  OrgTreeCache::GetInstance()->SetObserver(&listener);
  // Comes before the view is created, so that the totals of 2 and 4 below count the refresher's
  // requests alone.
  sim_->ClearJournal();
  // Installed after the sign-in, which needs running time, and before the view, so that the view's
  // very first period is measured on the manual clock.
  ManualClockHandle clock = InstallManualClock();
  CDeviceView::Sources sources;
  // Out of order and with a repeat on purpose: 50004, 50001, 50004 must go out as 50001, 50004.
  sources.liveDeviceIds = [] { return std::vector<int32_t>{50004, 50001, 50004}; };
  CDeviceView view(sources);
  // The two steps add up to exactly one period, the last millisecond being the one that makes the
  // pass due.
  clock->AdvanceMs(CDeviceView::kPeriodMs - 1);
  clock->AdvanceMs(1);
  // The pump waits in real time while the manual clock stands still. No second pass can fall due
  // meanwhile, so the exact comparison with 2 is stable.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ViewingRequests(*sim_).size() == 2; }, kDevicesWaitMs));
  EXPECT_EQ(ViewingRequests(*sim_), (std::vector<std::string>{"50001", "50004"}));
  clock->AdvanceMs(CDeviceView::kPeriodMs);
  // The second pass asks for the same two devices again, so the total goes from 2 to 4; ids
  // already sent are not left out.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ViewingRequests(*sim_).size() == 4; }, kDevicesWaitMs));
  // A request in the journal only shows that the simulator was asked. The counts reach the cache
  // later, so they get a wait of their own.
  ASSERT_TRUE(PumpUntilRealTime([&] { return listener.counts.count(50001) && listener.counts.count(50004); }, kDevicesWaitMs));
  const CDeviceItem* door = OrgTreeCache::GetInstance()->FindStoreDevice(2001, 50001, 1);
  ASSERT_NE(door, nullptr);
  // Stays at -1 if the world has no such device, which keeps that case apart from a real count of
  // zero.
  int opened = -1;
  for (const cloudsim::Device& device : world_.devices) {
    if (device.autoId == 50001) opened = device.channels.front().opened;
  }
  EXPECT_EQ(door->viewers, opened) << "the simulator's count of the channel";
}

TEST_F(FrontdeskDevicesE2eTest, WithoutTheDeviceViewRightTheRefresherSendsNothing) {
  // The edit precedes the sign-in, and the HasRight assertion after it confirms that the account
  // really ended up without the right. Otherwise an empty journal would prove nothing about
  // rights.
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
  ManualClockHandle clock = InstallManualClock();
  // Atomic because the refresher may ask from its own thread while the test thread polls the
  // number.
  std::atomic<int> passes{0};
  CDeviceView::Sources sources;
  // Counting the questions proves that the refresher did run. Without it, an empty journal could
  // also mean that no pass ever took place.
  sources.mayView = [&] {
    ++passes;
    return GetLoginPtr()->HasRight(CDeviceView::kDeviceViewRight) != 0;
  };
  sources.liveDeviceIds = [] { return std::vector<int32_t>{50001}; };
  CDeviceView view(sources);
  // Advances one period and waits for its pass before the next, so the counter must read 1, then
  // 2, then 3. A pass that asked twice would miss its number and time out.
  for (int pass = 1; pass <= 3; ++pass) {
    clock->AdvanceMs(CDeviceView::kPeriodMs);
    ASSERT_TRUE(PumpUntilRealTime([&] { return passes.load() == pass; }, kDevicesWaitMs));
  }
  EXPECT_TRUE(ViewingRequests(*sim_).empty());
}

TEST_F(FrontdeskDevicesE2eTest, TheAccountsTourGroupsAndCustomChannelGroupsReachTheTwoStores) {
  // Both stores are singletons and may still hold groups from an earlier test, which could satisfy
  // the checks below.
  MyListGroupStore::GetInstance()->Reset();
  PollGroupStore::GetInstance()->Reset();
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const int64_t user = world_.accounts.front().userId;
  size_t tours = 0, lists = 0;
  // Only groups owned by the first account count; the world may hold groups of other users, which
  // must not be expected in the stores.
  for (const cloudsim::TourGroup& group : world_.tours.groups) tours += group.ownerUserId == user ? 1 : 0;
  for (const cloudsim::ChannelGroup& group : world_.tours.channelGroups) lists += group.ownerUserId == user ? 1 : 0;
  // With zero expected groups the wait below would succeed at once and the later loops would check
  // nothing.
  ASSERT_GT(tours, 0u);
  ASSERT_GT(lists, 0u);
  HubletDevice* device = GetDevicePtr();
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return device->GetPollGroupList()->size() >= tours && device->GetCustomChannelList()->size() >= lists; },
      kDevicesWaitMs));
  // The test does the hand-over itself, from the business layer's lists to the stores. It must
  // follow the wait, or the stores would be filled from lists that are still incomplete.
  PollGroupStore::GetInstance()->ReplaceFromService(*device->GetPollGroupList());
  MyListGroupStore::GetInstance()->ReplaceFromService(*device->GetCustomChannelList());

  const cloudsim::TourGroup* opening = nullptr;
  for (const cloudsim::TourGroup& group : world_.tours.groups) {
    // Keeps the first group the account owns; the second condition stops later ones from replacing
    // it.
    if (group.ownerUserId == user && !opening) opening = &group;
  }
  ASSERT_NE(opening, nullptr);
  const PollGroupStore* tourStore = PollGroupStore::GetInstance();
  ASSERT_TRUE(tourStore->HasGroup(vexbase::Utf8ToWide(opening->name)));
  for (const PollGroup& group : tourStore->groups) {
    if (GroupNameOf(group) != vexbase::Utf8ToWide(opening->name)) continue;
    EXPECT_EQ(group.interval, opening->timeInterval);
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(group.channels.size(), opening->channels.size());
    for (size_t i = 0; i < group.channels.size(); ++i) {
      EXPECT_EQ(group.channels[i].storeId, opening->channels[i].storeId);
      // The world names a channel by store, device and channel id, whereas a stored tour entry
      // carries its serial. The cached item links the two forms.
      const CDeviceItem* item = OrgTreeCache::GetInstance()->FindStoreDevice(
          static_cast<int>(opening->channels[i].storeId), static_cast<int>(opening->channels[i].deviceAutoId),
          opening->channels[i].channelId);
      ASSERT_NE(item, nullptr);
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
  // Emptying the store in memory first means that whatever it holds after Load has come from the
  // file.
  MyListGroupStore::GetInstance()->Reset();
  MyListGroupStore::GetInstance()->Load();
  EXPECT_EQ(MyListGroupStore::GetInstance()->groups.size(), lists) << "mylistgroup.data in the user folder";
}

// The device list page in the signed-in main window.
class FrontdeskDeviceListE2eTest : public FrontdeskDevicesE2eTest {
 protected:
  GroupDeviceTree& Tree() {
    auto* tree = dynamic_cast<GroupDeviceTree*>(ui().Find(L"GroupDeviceList"));
    EXPECT_NE(tree, nullptr);
    return *tree;
  }
  // The visible rows, in order: "G name" for a group or store, "D name
  // on|off" for a camera.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    GroupDeviceTree& tree = Tree();
    // The qualified call takes the count of CListUI itself, whatever the tree class may declare
    // under that name.
    for (int i = 0; i < tree.CListUI::GetCount(); ++i) {
      auto* row = static_cast<GroupDeviceElement*>(tree.GetItemAt(i)->GetInterface(L"GroupDeviceElement"));
      // Rows hidden by a closed parent or by a filter stay in the list, so visibility decides what
      // counts as shown. Row() must skip by exactly the same conditions.
      if (!row || !row->IsVisible() || !row->node()) continue;
      if (row->node()->kind == GroupDeviceNode::kGroup) {
        // Stores are nodes of the group kind too, so they get the same "G " mark. The kind must be
        // checked before the cast, since camera rows take the other branch.
        rows.push_back(L"G " + static_cast<GroupNode*>(row->node())->data->name);
      } else {
        auto* container = static_cast<DirectUICore::CContainerUI*>(row->GetInterface(L"Container"));
        DirectUICore::CControlUI* label = container->FindSubControl(L"employee");
        // The online state is read from the name of the label's background image, which is what
        // the user sees, and not from the cached device.
        const bool onMark = label->GetBkImage().find(L"ON_") != std::wstring::npos;
        // The viewer count ("name[n people]") arrives when it will.
        std::wstring name = label->GetText();
        // Cuts from the last bracket, and only if the text ends in one: "Door[3 people]" becomes
        // "Door", and "Door[A][3 people]" becomes "Door[A]". Comparisons then do not depend on
        // whether a count has arrived.
        const size_t count = name.rfind(L'[');
        if (!name.empty() && name.back() == L']' && count != std::wstring::npos) name.erase(count);
        rows.push_back(L"D " + name + (onMark ? L" on" : L" off"));
      }
    }
    return rows;
  }
  // The last visible row whose text starts with `text`.
  GroupDeviceElement* Row(const std::wstring& text) {
    GroupDeviceTree& tree = Tree();
    const std::vector<std::wstring> rows = Rows();
    GroupDeviceElement* found = nullptr;
    // Index into Rows(), advanced only for rows that pass the conditions below. If these differed
    // from the ones in Rows(), the texts would be matched to the wrong elements.
    int visible = 0;
    for (int i = 0; i < tree.CListUI::GetCount(); ++i) {
      auto* row = static_cast<GroupDeviceElement*>(tree.GetItemAt(i)->GetInterface(L"GroupDeviceElement"));
      if (!row || !row->IsVisible() || !row->node()) continue;
      // A prefix test in which later matches replace earlier ones. Once Harbour City is open, "G
      // Harbour City" also matches the stores listed under it and would yield the last of them, so
      // open a group before its stores show or pass a longer text.
      if (rows[visible++].rfind(text, 0) == 0) found = row;
    }
    return found;
  }
  void Press(const std::wstring& text, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
    GroupDeviceElement* row = Row(text);
    ASSERT_NE(row, nullptr) << vexbase::WideToUtf8(text);
    // The position is read on every press because opening, closing and filtering move the rows.
    // The click goes to the middle of the row: edges 0 and 200 give x = 100.
    const RECT& rc = row->GetPos();
    ui().ClickAt(*ui().ManagerOf(L"GroupDeviceList"), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}, down, up);
    ui().Pump();
  }
  // Keeps the order of the world's list, so comparing with it also checks that the tree shows a
  // group's stores in that order.
  std::vector<std::wstring> Stores(int64_t groupId) const {
    std::vector<std::wstring> names;
    for (const cloudsim::Store& store : world_.stores) {
      if (store.groupId == groupId) names.push_back(L"G " + vexbase::Utf8ToWide(store.name));
    }
    return names;
  }
  void SearchFor(const std::wstring& text) {
    ui().Find(L"EditSearch")->SetText(text);
    ASSERT_TRUE(ui().Click(L"BtnSearch"));
    ui().Pump();
  }
};

TEST_F(FrontdeskDeviceListE2eTest, TheWorldsOrganisationShowsInOrderAndFiltersSearchAndPlayWork) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  // The company (the business layer's root) open on the world's top group,
  // which opens onto its two regions.
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"G Demo Fresh Markets", L"G All stores"}));
  Press(L"G All stores");
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"G Demo Fresh Markets", L"G All stores", L"G East region",
                                               L"G West region"}));
  // Each level must be opened before the next can be pressed, as Press fails on a row that is not
  // visible.
  Press(L"G East region");
  Press(L"G Harbour City");
  std::vector<std::wstring> expected{L"G Demo Fresh Markets", L"G All stores", L"G East region", L"G Harbour City"};
  // Group 111 is Harbour City. Its stores belong between its own row and Lakeside, the next group
  // of the same region.
  for (const std::wstring& store : Stores(111)) expected.push_back(store);
  expected.push_back(L"G Lakeside");
  expected.push_back(L"G West region");
  EXPECT_EQ(Rows(), expected);
  // A store opens onto its channels, online ones first, each with its mark.
  Press(L"G Harbour City Store 2");
  CGroup* store = OrgTreeCache::GetInstance()->FindStore(2002);
  ASSERT_NE(store, nullptr);
  std::vector<std::wstring> cameras;
  // Built from the cached store in the cache's order, so the comparison below covers the order of
  // the rows as well as their names and marks.
  for (const CDeviceItem* device : store->devices) cameras.push_back(L"D " + device->name + (device->online ? L" on" : L" off"));
  ASSERT_GE(cameras.size(), 3u);
  EXPECT_EQ(cameras.back().substr(cameras.back().size() - 4), L" off") << "the back door is offline";
  std::vector<std::wstring> rows = Rows();
  const auto at = std::find(rows.begin(), rows.end(), L"G Harbour City Store 2");
  ASSERT_NE(at, rows.end());
  // Takes exactly as many rows after the store as it has cameras; they must follow it directly.
  EXPECT_EQ(std::vector<std::wstring>(at + 1, at + 1 + static_cast<long>(cameras.size())), cameras);

  // Online only keeps the store's online cameras; offline only its back
  // door.
  auto filter = [&](const wchar_t* choice) {
    ui().Find(L"SearchResultArea")->SetVisible(true);
    ui().Pump();
    ASSERT_TRUE(ui().Click(choice));
  };
  filter(L"CbSearchOn");
  rows = Rows();
  // The last " off" lies at size minus 4 only when the row ends in it: "D Door off" has 10
  // characters and the mark at position 6.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::wstring& r) { return r.rfind(L" off") == r.size() - 4; }), 0);
  filter(L"CbSearchOff");
  rows = Rows();
  // Exactly one camera is left. Together with the check for the store's row and the one against "
  // on", this shows that it is the offline one.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::wstring& r) { return r[0] == L'D'; }), 1);
  EXPECT_NE(std::find(rows.begin(), rows.end(), L"G Harbour City Store 2"), rows.end());
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::wstring& r) { return r.rfind(L" on") == r.size() - 3; }), 0);
  // The searches below expect online cameras, so the filter must be lifted first.
  filter(L"CbSearchAll");

  // A search by name opens the path to the match and hides the rest.
  SearchFor(L"Lakeside Store 2");
  rows = Rows();
  // Five rows of path and at least one camera. Fatal, because the next check takes the first five
  // rows by position.
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(std::vector<std::wstring>(rows.begin(), rows.begin() + 5),
            (std::vector<std::wstring>{L"G Demo Fresh Markets", L"G All stores", L"G East region", L"G Lakeside",
                                       L"G Lakeside Store 2"}));
  // Beyond the path only cameras may follow; another group or store here would mean that the
  // search failed to hide it.
  for (size_t i = 5; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], L'D') << vexbase::WideToUtf8(rows[i]);

  // A double click on an online camera asks the main window to play it.
  SearchFor(L"Harbour City Store 1");
  // Rows 0 to 4 are the company, All stores, the region, the town and the store, so row 5 is the
  // store's first camera. Online cameras come first, which is why it can be expected to be on.
  const std::wstring camera = Rows().at(5);
  ASSERT_EQ(camera.substr(camera.size() - 3), L" on");
  ui().Watch(*ui().ManagerOf(L"GroupDeviceList"));
  ui().ClearRecords();
  // The row is looked up without its mark. This press and the next form one double click in the
  // order Windows sends it: down, up, double click, up.
  Press(camera.substr(0, camera.size() - 3));
  Press(camera.substr(0, camera.size() - 3), WM_LBUTTONDBLCLK, WM_LBUTTONUP);
  // The live page takes the main window's play request: its selected cell
  // starts loading the camera. This world runs no device chain, so the
  // start may already have failed by the time the pump returns; the cell
  // then names the camera it was asked to play.
  CVideoWndUI* cell = CMainWnd::Current()->videoPage()->SelectedCell();
  ASSERT_NE(cell, nullptr);
  // Drops "D " in front and " on" at the end, five characters in all: "D Door on" has 9
  // characters, and four from position 2 give "Door".
  const std::wstring name = camera.substr(2, camera.size() - 5);
  auto* tip = dynamic_cast<DirectUICore::CLabelUI*>(cell->FindControl(L"TipText"));
  ASSERT_NE(tip, nullptr);
  if (cell->playStateCode == 2) {
    EXPECT_NE(tip->GetText().find(name), std::wstring::npos) << vexbase::WideToUtf8(tip->GetText());
  } else {
    EXPECT_EQ(cell->playStateCode, kCellLoading) << vexbase::WideToUtf8(tip->GetText());
  }
}

TEST_F(FrontdeskDeviceListE2eTest, ChineseStoreNamesAreFoundByTheirPinyinInitialsAndSyllables) {
  // Renamed before the sign-in, so the lists the app loads already carry the new names. The
  // fixture's world_ still has the old ones, hence the names are spelled out in the checks.
  sim_->EditWorld([](cloudsim::World& world) {
    for (cloudsim::Store& store : world.stores) {
      if (store.id == 2001) store.name = "\u5317\u4EAC\u671D\u9633\u5E97";  // Beijing Chaoyang
      if (store.id == 2007) store.name = "\u4E0A\u6D77\u5F90\u6C47\u5E97";  // Shanghai Xuhui
    }
  });
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  // The searches below depend on the table, so a failure to load it is reported here and not as a
  // search without a match.
  ASSERT_TRUE(LoadPinyinTable());
  // Four initials for a name of five characters, so a match on the beginning of the name has to be
  // enough.
  SearchFor(L"bjcy");
  std::vector<std::wstring> rows = Rows();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[4], L"G \u5317\u4EAC\u671D\u9633\u5E97");
  // The five are the four levels above the store and the store itself; no other group or store may
  // remain visible.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::wstring& r) { return r[0] == L'G'; }), 5);
  // Full syllables in capitals this time: the search must ignore case and accept the first two
  // syllables of the name.
  SearchFor(L"SHANGHAI");
  rows = Rows();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[3], L"G Hill Town");
  EXPECT_EQ(rows[4], L"G \u4E0A\u6D77\u5F90\u6C47\u5E97");
}

}  // namespace
