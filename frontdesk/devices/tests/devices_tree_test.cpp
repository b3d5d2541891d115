// The organisation cache and its nodes on the fake business layer: labels,
// counts, sorting, refreshes, lookups, clearing and the relay's rows that
// fill it.
#include <hublet/play_wnd_info.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <thread>

#include "base/stores/device_interface.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"

namespace {

// The serial is built as device#0@channel, so device 3 with channel 1 is "3#0@1", the form in
// which the tests look devices up. `index` and `order` go to different fields, which lets a test
// show which of them sorts.
SdkChannelInfo TreeChannel(int store, int device, int channel, bool online, int index = 0, int order = 0) {
  SdkChannelInfo record{};
  record.nStoreId = store;
  record.nDeviceAutoId = device;
  record.nChannelId = channel;
  record.nChannelStatus = online ? 1 : 0;
  record.nIndex = index;
  record.nListPos = order;
  const std::string key = std::to_string(device) + "#0@" + std::to_string(channel);
  vexbase::CopyToField(key, record.achSerial, sizeof(record.achSerial));
  vexbase::CopyToField("cam " + key, record.achAlias, sizeof(record.achAlias));
  return record;
}

// Records each notice as a value copied at the time of the call. The tests can then compare order
// and content even after an item has changed or been freed.
class TreeListener : public IDeviceInterface {
 public:
  void OnDeviceUpdated(CDeviceItem* item) override { updated.push_back(item->serial); }
  void OnViewerCountChanged(CDeviceItem* item) override { viewers.push_back(item->viewers); }
  void UpdateGroupLabel(const std::wstring& node, const std::wstring& label) override {
    labels.push_back(node + L"=" + label);
  }
  // The suffix holds the flag: "3#0@1+" is a device that now matches the filter, "3#0@1-" one that
  // no longer does.
  void OnFilterMatchChanged(const std::wstring&, CDeviceItem* item, bool matches) override {
    filterNotices.push_back(item->serial + (matches ? L"+" : L"-"));
  }
  void SetDeviceOnlineState(const std::wstring&, const std::wstring& serial, bool, bool online) override {
    onlineNotices.push_back(serial + (online ? L"+" : L"-"));
  }
  void OnNodesClearing() override {
    ++clearings;
    // Counts the nodes from inside the notice, which shows whether Clear tells its observer before
    // or after it drops them.
    nodesWhenTold = OrgTreeCache::GetInstance()->AllNodes().size();
  }
  std::vector<std::wstring> updated, labels, filterNotices, onlineNotices;
  std::vector<int> viewers;
  int clearings = 0;
  size_t nodesWhenTold = 0;
};

class FrontdeskOrgTreeTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The first Clear runs without an observer, so what an earlier test left in the shared cache
    // adds nothing to this listener's counts.
    cache()->SetObserver(nullptr);
    cache()->Clear();
    cache()->SetObserver(&listener_);
  }
  void TearDown() override {
    // The cache outlives the fixture, so it must let go of listener_ before that member is
    // destroyed.
    cache()->SetObserver(nullptr);
    cache()->Clear();
    FrontdeskUiTest::TearDown();
  }
  OrgTreeCache* cache() { return OrgTreeCache::GetInstance(); }

  // Company 2 under the root; group 10 with stores 101 (2 devices) and
  // 102 (3 devices), 4 of the 5 online.
  void BuildSmallTree() {
    // The arguments are kind (0 for a group, 1 for a store), id, parent id and name. Devices are
    // added after the nodes exist, since AddDevice is called on the node found by its id.
    cache()->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
    cache()->AddNode(MakeOrgNodeRecord(0, 10, 2, "North"));
    cache()->AddNode(MakeOrgNodeRecord(1, 101, 10, "Store A"));
    cache()->AddNode(MakeOrgNodeRecord(1, 102, 10, "Store B"));
    cache()->BuildTree();
    cache()->FindNode(101)->AddDevice(TreeChannel(101, 1, 1, true));
    cache()->FindNode(101)->AddDevice(TreeChannel(101, 2, 1, true));
    cache()->FindNode(102)->AddDevice(TreeChannel(102, 3, 1, true));
    cache()->FindNode(102)->AddDevice(TreeChannel(102, 4, 1, true));
    cache()->FindNode(102)->AddDevice(TreeChannel(102, 5, 1, false));
  }
  TreeListener listener_;
};

// A store's label is shown/total, a group's is shown/total/stores. Filters 0 and 1 show online
// devices, filter 2 offline ones: Store B has 2 online of 3, so 2/3 turns into 1/3, and North goes
// from 4/5/2 to 1/5/2.
TEST_F(FrontdeskOrgTreeTest, LabelsCountShownDevicesByTheFilterAndClimbToTheTop) {
  BuildSmallTree();
  struct Case {
    int filter;
    const wchar_t* store;
    const wchar_t* group;
  } cases[] = {{0, L"Store B   2/3", L"North   4/5/2"}, {1, L"Store B   2/3", L"North   4/5/2"},
               {2, L"Store B   1/3", L"North   1/5/2"}};
  for (const Case& c : cases) {
    GetAppContext()->nDeviceFilter = c.filter;
    listener_.labels.clear();
    // One call on the store relabels it and then each node above it, in that order. The company
    // repeats North's numbers because North is its only child.
    cache()->FindNode(102)->UpdateLabel();
    EXPECT_EQ(cache()->FindNode(102)->label, c.store) << c.filter;
    EXPECT_EQ(cache()->FindNode(10)->label, c.group) << c.filter;
    ASSERT_EQ(listener_.labels.size(), 3u) << "the store, its group and the company";
    EXPECT_EQ(listener_.labels[0], std::wstring(L"102=") + c.store);
    EXPECT_EQ(listener_.labels[1], std::wstring(L"10=") + c.group);
    EXPECT_EQ(listener_.labels[2], L"2=Company   " + std::wstring(c.filter == 2 ? L"1" : L"4") + L"/5/2");
  }
}

// A load of many stores relabels each store and each group above them once,
// with the counts of everything loaded: a chain of thousands of stores is
// not counted again from the top for every store.
TEST_F(FrontdeskOrgTreeTest, ALoadOfStoresRelabelsEveryGroupAboveThemOnce) {
  BuildSmallTree();
  cache()->AddNode(MakeOrgNodeRecord(0, 20, 2, "South"));
  cache()->AddNode(MakeOrgNodeRecord(1, 201, 20, "Store C"));
  // South and Store C come after BuildTree, so they are linked here before a label can climb from
  // the store to the company.
  cache()->LinkNodes();
  cache()->FindNode(201)->AddDevice(TreeChannel(201, 6, 1, false));
  GetAppContext()->nDeviceFilter = 0;
  listener_.labels.clear();
  CGroup::UpdateLabels({cache()->FindNode(101), cache()->FindNode(102), cache()->FindNode(201)});
  std::vector<std::wstring> sorted = listener_.labels;
  // The order of the notices is left open, so they are sorted as text. '=' comes after the digits,
  // which puts "102=" before "10=".
  std::sort(sorted.begin(), sorted.end());
  // Six labels for three stores, although all three share the company. It has 2 + 2 + 0 = 4 shown
  // of 2 + 3 + 1 = 6 devices in 3 stores.
  EXPECT_EQ(sorted, (std::vector<std::wstring>{L"101=Store A   2/2", L"102=Store B   2/3", L"10=North   4/5/2",
                                               L"201=Store C   0/1", L"20=South   0/1/1", L"2=Company   4/6/3"}));
}

TEST_F(FrontdeskOrgTreeTest, OnlineChangesTellTheListenerByFilterAndAnUnchangedStateOnlyRelabels) {
  BuildSmallTree();
  CGroup* store = cache()->FindNode(102);
  GetAppContext()->nDeviceFilter = 0;
  // With filter 0 a change arrives as an online notice; with filter 2, below, it arrives as a
  // notice about matching the filter.
  store->SetDeviceOnline(5, 1, true);
  EXPECT_EQ(listener_.onlineNotices, (std::vector<std::wstring>{L"5#0@1+"}));
  GetAppContext()->nDeviceFilter = 2;
  store->SetDeviceOnline(3, 1, false);
  EXPECT_EQ(listener_.filterNotices, (std::vector<std::wstring>{L"3#0@1+"})) << "offline matches filter 2";
  listener_.labels.clear();
  // Device 3 is already offline, so no second filter notice may come, but the store, group and
  // company are still relabelled.
  store->SetDeviceOnline(3, 1, false);
  EXPECT_EQ(listener_.filterNotices.size(), 1u);
  EXPECT_EQ(listener_.labels.size(), 3u) << "the labels are still updated";
}

TEST_F(FrontdeskOrgTreeTest, AddingSortingAndRefreshingDevices) {
  cache()->AddNode(MakeOrgNodeRecord(1, 101, 1, "Store A"));
  CGroup* store = cache()->FindNode(101);
  // The scripted answer holds until it is replaced. A playing channel starts as kShown even when
  // it is offline, as this one is; otherwise the online flag decides between kOnlineIdle and
  // kOffline.
  hub().Script("HubletQzSdk.GetChannelPlayState", 1);
  ASSERT_TRUE(store->AddDevice(TreeChannel(101, 1, 1, false, 5, 1)));
  EXPECT_EQ(store->devices.back()->state, CDeviceItem::kShown) << "a window plays it";
  hub().Script("HubletQzSdk.GetChannelPlayState", 0);
  ASSERT_TRUE(store->AddDevice(TreeChannel(101, 2, 1, true, 7, 0)));
  EXPECT_EQ(store->devices.back()->state, CDeviceItem::kOnlineIdle);
  ASSERT_TRUE(store->AddDevice(TreeChannel(101, 3, 1, true, 2, 9)));
  ASSERT_TRUE(store->AddDevice(TreeChannel(101, 4, 1, false, 1, 0)));
  EXPECT_EQ(store->devices.back()->state, CDeviceItem::kOffline);
  // The refusal goes by serial: the online flag differs from the device already held, and it is
  // still not added or updated.
  EXPECT_FALSE(store->AddDevice(TreeChannel(101, 4, 1, true))) << "a serial already held";
  EXPECT_EQ(store->devices.size(), 4u);
  // -1 stands until a viewer count arrives, which keeps "not known yet" apart from 0 viewers.
  EXPECT_EQ(store->devices.back()->viewers, -1);

  store->SortDevices();
  std::vector<int> order;
  for (const CDeviceItem* item : store->devices) order.push_back(item->deviceId);
  // Online devices 3 and 2 have indexes 2 and 7, offline devices 4 and 1 have 1 and 5. By list
  // position 2 would come before 3 (0 against 9), so the result shows that nIndex decides.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1})) << "online first, each part by index";

  // Four devices give four notices on the first call; the second falls inside the same minute and
  // does nothing. After a full 60,000 ms on the manual clock the next call tells all four again.
  store->RefreshDeviceStates();
  store->RefreshDeviceStates();
  EXPECT_EQ(listener_.updated.size(), 4u) << "once within a minute";
  clock().AdvanceMs(60'000);
  store->RefreshDeviceStates();
  EXPECT_EQ(listener_.updated.size(), 8u);
}

TEST_F(FrontdeskOrgTreeTest, LookupsAndUpdatesFollowTheirRules) {
  BuildSmallTree();
  cache()->AddNode(MakeOrgNodeRecord(0, 10, 2, "Renamed"));
  EXPECT_EQ(cache()->FindNode(10)->name, L"North") << "an id already held changes nothing";
  EXPECT_EQ(cache()->FindNode(101)->storeType, 0) << "no store details from the fake";
  EXPECT_EQ(cache()->Stores().size(), 2u);

  EXPECT_EQ(cache()->FindStoreDevice(101, 3, 1), nullptr) << "another store's device";
  EXPECT_NE(cache()->FindStoreDevice(102, 3, 1), nullptr);
  // Device 3 belongs to store 102. A store id the cache holds limits the search to that store; 0
  // or an unknown id such as 999 searches all stores.
  EXPECT_EQ(cache()->FindDeviceBySn(101, L"3#0@1"), nullptr) << "a known store is searched alone";
  EXPECT_EQ(cache()->FindDeviceBySn(0, L"3#0@1"), cache()->FindStoreDevice(102, 3, 1));
  EXPECT_EQ(cache()->FindDeviceBySn(999, L"3#0@1"), cache()->FindStoreDevice(102, 3, 1));

  CDeviceItem* item = cache()->FindStoreDevice(102, 3, 1);
  // The device isn't in kSelectedCell yet, so 0 has nothing to restore and nobody is told. The
  // next two calls select it and put it back, one notice each.
  cache()->RefreshDevice(102, L"3#0@1", 0);
  EXPECT_TRUE(listener_.updated.empty()) << "0 restores only from the selected cell";
  cache()->RefreshDevice(102, L"3#0@1", CDeviceItem::kSelectedCell);
  cache()->RefreshDevice(102, L"3#0@1", 0);
  EXPECT_EQ(item->state, CDeviceItem::kOnlineIdle);
  EXPECT_EQ(listener_.updated.size(), 2u);

  // Despite its name this sets the viewer count of device 3, channel 1, and leaves the play state
  // alone.
  cache()->SetDeviceState(3, 1, 4);
  cache()->SetDeviceState(3, 1, 4);
  EXPECT_EQ(listener_.viewers, (std::vector<int>{4})) << "an unchanged count tells nobody";
}

TEST_F(FrontdeskOrgTreeTest, ClearTellsTheListenersWhileTheNodesStillExistAndKeepsTheObserver) {
  BuildSmallTree();
  cache()->Clear();
  EXPECT_EQ(listener_.clearings, 1);
  EXPECT_EQ(listener_.nodesWhenTold, 4u) << "told before anything was freed";
  EXPECT_TRUE(cache()->AllNodes().empty());
  EXPECT_EQ(cache()->FindNode(101), nullptr);
  EXPECT_EQ(cache()->Observer(), &listener_);
  // Id 101 was held before. An id already held keeps its old name, so the new name appearing shows
  // that the old node is really gone.
  cache()->AddNode(MakeOrgNodeRecord(1, 101, 1, "Store A again"));
  EXPECT_EQ(cache()->FindNode(101)->name, L"Store A again");
}

TEST_F(FrontdeskOrgTreeTest, AParentCycleInTheServicesDataEndsAtAVisitedNode) {
  cache()->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
  cache()->AddNode(MakeOrgNodeRecord(0, 20, 2, "A"));
  cache()->AddNode(MakeOrgNodeRecord(0, 21, 20, "B"));
  cache()->AddNode(MakeOrgNodeRecord(1, 201, 21, "Store"));
  // 2 claims B as its parent too: 2 -> 20 -> 21 -> 2.
  cache()->AddNode(MakeOrgNodeRecord(0, 22, 21, "C"));
  // Links the regular tree first; the cycle is then closed by hand on both sides, the child list
  // for the counts that go down and the parent pointer for the labels that climb.
  cache()->LinkNodes();
  CGroup* store = cache()->FindNode(201);
  store->AddDevice(TreeChannel(201, 1, 1, true));
  cache()->FindNode(21)->children.push_back(cache()->FindNode(2));
  cache()->FindNode(2)->parent = cache()->FindNode(21);
  // Down from 2 the walk goes 20, 21, 201 and 22, then meets 2 again and stops. The single device
  // is counted once.
  EXPECT_EQ(cache()->FindNode(2)->CountDevices(), 1);
  EXPECT_EQ(cache()->FindNode(2)->CountStores(), 1);
  // The climb runs 201, 21, 20, 2 and would return to 21; the visited node ends it.
  store->UpdateLabel();
  EXPECT_EQ(cache()->FindNode(20)->label, L"A   1/1/1");
  cache()->LinkNodes();
  EXPECT_EQ(cache()->FindNode(20)->children.size(), 1u) << "a second linking lists each child once";

  // A node that is its own parent (id 1 under the root id 1).
  cache()->AddNode(MakeOrgNodeRecord(0, 1, 1, "Self"));
  cache()->AddNode(MakeOrgNodeRecord(0, 30, 1, "Beside"));
  cache()->LinkNodes();
  CGroup* self = cache()->FindNode(1);
  // The two are 2 and 30. Node 2 had its parent pointer moved to 21 by hand, but its record names
  // parent 1, and linking goes by that id.
  ASSERT_EQ(self->children.size(), 2u) << "the nodes under id 1 other than itself";
  EXPECT_EQ(std::count(self->children.begin(), self->children.end(), self), 0);
}

TEST_F(FrontdeskOrgTreeTest, FillsFromAnotherThreadAreRefused) {
  // The join lets the call finish first, so an empty lookup means that it was refused and not that
  // it is still to come.
  std::thread([this] { cache()->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company")); }).join();
  EXPECT_EQ(cache()->FindNode(2), nullptr);
}

TEST_F(FrontdeskOrgTreeTest, TheRelaysRowsFillAndUpdateTheCache) {
  const OrgNodeRecord company = MakeOrgNodeRecord(0, 2, 1, "Company");
  const OrgNodeRecord store = MakeOrgNodeRecord(1, 101, 2, "Store A");
  // SendMessageW returns after the relay has handled the message, so a pointer to a local record
  // stays valid for as long as it is needed.
  SendMessageW(Relay(), WM_UI_ORG_NODE_ADD, reinterpret_cast<WPARAM>(&company), 0);
  hub().EmitRecords(WM_HUB_ORG_CHANGED, &store, sizeof(store), nullptr, 0);
  ASSERT_NE(cache()->FindNode(101), nullptr);
  EXPECT_EQ(cache()->FindNode(101)->parent, cache()->FindNode(2)) << "2671 links at once";
  const SdkChannelInfo channel = TreeChannel(101, 7, 1, true);
  SendMessageW(Relay(), WM_UI_ORG_NODE_UPDATE, reinterpret_cast<WPARAM>(&channel), 0);
  ASSERT_NE(cache()->FindStoreDevice(101, 7, 1), nullptr);
  const SdkChannelInfo elsewhere = TreeChannel(555, 8, 1, true);
  SendMessageW(Relay(), WM_UI_ORG_NODE_UPDATE, reinterpret_cast<WPARAM>(&elsewhere), 0);
  EXPECT_EQ(cache()->FindDevice(8, 1, nullptr), nullptr) << "no node of that id";

  // Device, channel, viewers: five people watch channel 1 of device 7.
  const int32_t viewing[3] = {7, 1, 5};
  hub().EmitRecords(WM_HUB_DEVICE_VIEWING_RSP, viewing, sizeof(viewing), nullptr, 0);
  EXPECT_EQ(cache()->FindStoreDevice(101, 7, 1)->viewers, 5);
  SdkChannelInfo offline = channel;
  offline.nChannelStatus = 0;
  hub().EmitRecords(WM_HUB_DEVICE_STATUS_RSP, &offline, sizeof(offline), nullptr, 0);
  EXPECT_FALSE(cache()->FindStoreDevice(101, 7, 1)->online);

  SendMessageW(Relay(), WM_UI_ORG_TREE_CLEAR, 0, 0);
  EXPECT_TRUE(cache()->AllNodes().empty());
  SendMessageW(Relay(), WM_UI_ORG_NODE_ADD, reinterpret_cast<WPARAM>(&company), 0);
  SendMessageW(Relay(), WM_UI_ORG_NODE_ADD, reinterpret_cast<WPARAM>(&store), 0);
  // Rows added by this message are linked in a separate step, after the last of them; the hub's
  // change event above needed none.
  SendMessageW(Relay(), WM_UI_ORG_TREE_LINK, 0, 0);
  EXPECT_EQ(cache()->FindNode(2)->children.size(), 1u);
}

TEST_F(FrontdeskOrgTreeTest, PlayWindowNoticesMoveTheDevicesPlayStateInTheCache) {
  BuildSmallTree();
  CDeviceItem* item = cache()->FindStoreDevice(101, 1, 1);
  PlayWndInfo window{};
  window.nStoreId = 101;
  vexbase::CopyToField("1#0@1", window.achDeviceSn, sizeof(window.achDeviceSn));
  hub().EmitRecords(WM_HUB_PLAY_WINDOW_INFO, &window, sizeof(window), nullptr, 0);
  // One message brings two updates and leaves kShown as the state before kSelectedCell.
  EXPECT_EQ(item->state, CDeviceItem::kSelectedCell);
  EXPECT_EQ(item->previousState, CDeviceItem::kShown);
  EXPECT_EQ(listener_.updated.size(), 2u);
  // Stopping goes straight to kOnlineIdle, not back to previousState, and adds the third update.
  hub().EmitRecords(WM_HUB_PLAY_STOPPED, &window, sizeof(window), nullptr, 0);
  EXPECT_EQ(item->state, CDeviceItem::kOnlineIdle);
  PlayWndInfo unnamed = window;
  unnamed.achDeviceSn[0] = '\0';
  hub().EmitRecords(WM_HUB_PLAY_WINDOW_INFO, &unnamed, sizeof(unnamed), nullptr, 0);
  EXPECT_EQ(listener_.updated.size(), 3u) << "a record without a serial changes nothing";
}

}  // namespace
