// The device module's event levels and template items, and the POS data of
// stores, fed through the real notify queue as the web-API client's answers
// arrive.
#include <cstring>
#include <vector>

#include "device_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/device/device_result_ids.h"

namespace {

// The fixture starts the hub without the sign-in that the lookup tests use, so a test delivers
// each result itself and reads the outcome back through the module's getters. The setting reads
// the module sends land in reads_, which shows which request a call chose to make.
class HubletDeviceLists : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    StartHub();
    // The observer is called for writes as well as reads; only the reads are kept, because the POS
    // test counts them to see which way a request went.
    Device()->SettingsCache().SetSendObserver([this](bool write, const SdkDeviceSettingParam& sent) {
      if (!write) reads_.push_back(sent);
    });
  }
  // The cache outlives the test: its observer must not keep this fixture.
  void TearDown() override {
    // Detached before the base TearDown, while the module can still be reached; the null check
    // lets a test whose hub has no device module tear down too.
    if (CDevice* device = Device()) device->SettingsCache().SetSendObserver(nullptr);
    DeviceHub::TearDown();
  }

  // Sends the result as the first block and one record as the second. Clear and end notices have
  // no record and pass null with size 0.
  void DeliverExtra(int id, const SdkResult& result, const void* extra, int extraSize) {
    Deliver(id, &result, sizeof(result), extra, extraSize);
  }

  // Parent 0 makes an item the template itself; a category carries its template's id as parent, as
  // 51 does under template 5.
  static EventTempleItem ItemOf(int templateId, int parentId, int parentOrdinal, int id, const char* title) {
    EventTempleItem item{};
    item.nTemplateId = templateId;
    item.nParentId = parentId;
    item.nParentOrdinal = parentOrdinal;
    item.nId = id;
    // Copies at most one byte less than the array holds; the item starts zeroed, so the title
    // stays terminated even when it is cut.
    std::strncpy(item.achTitle, title, sizeof(item.achTitle) - 1);
    return item;
  }

  // Camera and channel together form the pair that GetPosMachineIds returns, while posDevice is
  // what GetPosMachines can filter by.
  static PosBindInfo MachineOf(int storeId, int id, int camera, int channel, int posDevice) {
    PosBindInfo machine{};
    machine.nStoreId = storeId;
    machine.nId = id;
    machine.nCameraDeviceId = camera;
    machine.nChannelId = channel;
    machine.nPosDeviceId = posDevice;
    return machine;
  }

  std::vector<SdkDeviceSettingParam> reads_;
};

TEST_F(HubletDeviceLists, EventLevelsAreKeptOncePerName) {
  // One blank entry goes in, so that a call that finds no levels can be seen to leave the vector
  // as it was.
  std::vector<EventLevelInfo> out(1);
  EXPECT_EQ(Device()->GetEventLevels(&out), 0);
  EXPECT_EQ(out.size(), 1u) << "untouched before any level arrived";
  const SdkResult ok = devtest::ResultOf(0);
  // Three deliveries with two names: the second "Urgent" is dropped and the order of first arrival
  // stays.
  for (const char* title : {"Urgent", "Normal", "Urgent"}) {
    EventLevelInfo level{};
    std::strncpy(level.achTitle, title, sizeof(level.achTitle) - 1);
    DeliverExtra(kResultEventLevel, ok, &level, sizeof(level));
  }
  DeliverExtra(kResultEventLevelEnd, ok, nullptr, 0);
  EXPECT_EQ(relay_->Count(WM_HUB_EVENT_LEVEL_FIN), 1u);
  // The result replaces the vector's contents: the blank entry from above is gone and "Urgent"
  // stands at index 0.
  ASSERT_EQ(Device()->GetEventLevels(&out), 2);
  EXPECT_STREQ(out[0].achTitle, "Urgent");
  EXPECT_STREQ(out[1].achTitle, "Normal");
}

TEST_F(HubletDeviceLists, TemplateItemsDeliveredTwiceAreKeptOnce) {
  const SdkResult ok = devtest::ResultOf(0);
  for (int pass = 0; pass < 2; ++pass) {
    for (const EventTempleItem& item : {ItemOf(5, 0, 0, 5, "Shelf"), ItemOf(5, 5, 1, 51, "Empty shelf"),
                                        ItemOf(6, 0, 0, 6, "Till")}) {
      // The first pass uses the event result and the second the report result. Both fill one list,
      // so six deliveries leave three items.
      DeliverExtra(pass == 0 ? kResultEventTempleItem : kResultReportEventTempleItem, ok, &item, sizeof(item));
    }
  }
  // The 5 in this result comes out as the lParam of the finished notice.
  DeliverExtra(kResultEventTempleEnd, devtest::ResultOf(0, 5), nullptr, 0);
  ASSERT_EQ(relay_->Count(WM_HUB_EVENT_TEMPLATE_FIN), 1u);
  EXPECT_EQ(RelayOf(WM_HUB_EVENT_TEMPLATE_FIN)[0].lParam, 5);

  std::vector<EventTempleItem> items;
  // The call returns 0 even when it fills the vector, so the size has to be checked separately.
  EXPECT_EQ(Device()->GetEventTempleItems(5, 0, &items), 0);
  ASSERT_EQ(items.size(), 2u);
  // The vector still holds two items here; a query without a match must empty it rather than leave
  // the old ones.
  Device()->GetEventTempleItems(0, 0, &items);
  EXPECT_TRUE(items.empty()) << "no entry has template 0: the templates are listed by their ids";
  std::vector<int> tops;
  EXPECT_EQ(Device()->GetTopEventTempleIds(&tops), 2);
  EXPECT_EQ(tops, (std::vector<int>{5, 6})) << "each template once, the category 51 not among them";
  // A null vector is accepted and gives the count alone.
  EXPECT_EQ(Device()->GetTopEventTempleIds(nullptr), 2);
  EXPECT_EQ(Device()->GetEventTempleItems(5, 0, &items), 0);
  EXPECT_STREQ(items[1].achTitle, "Empty shelf");
  EventTempleItem one;
  // A byte pattern instead of zeros, so that fields the call fills or clears differ from untouched
  // ones.
  std::memset(&one, 0x5a, sizeof(one));
  Device()->GetEventTempleItem(5, 51, &one);
  EXPECT_STREQ(one.achTitle, "Empty shelf");
  Device()->GetEventTempleItem(5, 99, &one);
  EXPECT_EQ(one.nId, 0) << "zeroed when absent";

  // A new template request starts from nothing (the export may be absent).
  Device()->GetEventTemple(7);
  Device()->GetEventTempleItems(5, 0, &items);
  EXPECT_TRUE(items.empty());
  // The ids are derived from the items, so dropping the items must leave no template behind, and
  // tops loses its two earlier ids.
  EXPECT_EQ(Device()->GetTopEventTempleIds(&tops), 0);
  EXPECT_TRUE(tops.empty());
}

TEST_F(HubletDeviceLists, MachinesOfAStoreAreRefreshedByAClearAndShareTheirIdPairsOnce) {
  // The text "301" names the store whose machines this answer clears.
  SdkResult clear = devtest::ResultOf(0, 0, "301");
  DeliverExtra(kResultStoresPosBind, clear, nullptr, 0);
  // Machines 1 and 2 share camera 7003 channel 1 but not the POS device; 1 and 3 share POS device
  // 90 but not the channel. Machine 4 belongs to another store.
  const std::vector<PosBindInfo> machines = {MachineOf(301, 1, 7003, 1, 90), MachineOf(301, 2, 7003, 1, 91),
                                             MachineOf(301, 3, 7003, 2, 90), MachineOf(302, 4, 7002, 1, 92)};
  for (const PosBindInfo& m : machines) DeliverExtra(kResultStoresPosBindItem, devtest::ResultOf(0), &m, sizeof(m));
  const SdkResult end = devtest::ResultOf(0);
  DeliverExtra(kResultStoresPosBindEnd, end, nullptr, 0);
  EXPECT_EQ(relay_->Count(WM_HUB_POS_BIND_RSP), 1u);

  std::vector<std::pair<int, int>> pairs;
  // Three machines of store 301 give two pairs, since 1 and 2 have the same camera and channel.
  EXPECT_EQ(Device()->GetPosMachineIds(301, &pairs, 0), 2);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{7003, 1}, {7003, 2}}));
  std::vector<PosBindInfo> out;
  EXPECT_EQ(Device()->GetPosMachines(301, &out, 0, false), 3);
  // With true, machines that share a camera and channel count once, so three become two. With
  // false above, all three are listed.
  EXPECT_EQ(Device()->GetPosMachines(301, &out, 0, true), 2);
  // Filtering by POS device 90 leaves machines 1 and 3; a filter of 0 in the other calls takes
  // every device.
  EXPECT_EQ(Device()->GetPosMachines(301, &out, 90, false), 2);
  PosBindInfo one{};
  // A machine is found by its own id alone, without naming the store.
  Device()->GetPosMachine(4, &one);
  EXPECT_EQ(one.nStoreId, 302);

  // The next answer for store 301 replaces its machines, not 302's.
  DeliverExtra(kResultStoresPosBind, clear, nullptr, 0);
  EXPECT_EQ(Device()->GetPosMachines(301, &out, 0, false), 0);
  EXPECT_EQ(Device()->GetPosMachines(302, &out, 0, false), 1);

  Device()->Reset();  // what the Logout export does
  EXPECT_EQ(Device()->GetPosMachines(302, &out, 0, false), 0) << "the next account would see this store's machines";
}

TEST_F(HubletDeviceLists, APosRequestAsksForTheBindingsFirst) {
  EXPECT_EQ(Device()->RequestPosBind(301), 0);
  // No binding is held for store 301 yet, so the request goes out as a device-setting read of type
  // 31.
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0].emType, 31);
  EXPECT_EQ(reads_[0].dwStoreId, 301);

  // The bindings arrive: a clear of the store, then one per POS device.
  DeliverExtra(kResultPosBindingsCleared, devtest::ResultOf(0, 0, "301"), nullptr, 0);
  PosMachineInfo binding{};
  binding.nStoreId = 301;
  binding.nDeviceAutoId = 90;
  DeliverExtra(kResultPosBinding, devtest::ResultOf(0), &binding, sizeof(binding));
  DeliverExtra(kResultPosBinding, devtest::ResultOf(300), &binding, sizeof(binding));
  std::vector<PosMachineInfo> bindings;
  EXPECT_EQ(Device()->GetPosBindList(301, &bindings), 1) << "a failed answer adds nothing";

  // With bindings known the machines are asked for, not the bindings.
  Device()->RequestPosBind(301);
  // The count stays at one: with a binding held, the request no longer goes through the settings
  // cache.
  EXPECT_EQ(reads_.size(), 1u);
  DeliverExtra(kResultPosBindingsCleared, devtest::ResultOf(0, 0, "301"), nullptr, 0);
  EXPECT_EQ(Device()->GetPosBindList(301, &bindings), 0);
}

TEST_F(HubletDeviceLists, AFailedStoreBindAnswerWithAnExtraWordIsReported) {
  // The second word decides: a failure carrying 301 is relayed, while the one below carrying 0
  // leaves the count at one.
  SdkResult failed = devtest::ResultOf(300, 301);
  DeliverExtra(kResultStoresPosBind, failed, nullptr, 0);
  EXPECT_EQ(relay_->Count(WM_HUB_POS_BIND_RSP), 1u);
  DeliverExtra(kResultStoresPosBind, devtest::ResultOf(300, 0), nullptr, 0);
  EXPECT_EQ(relay_->Count(WM_HUB_POS_BIND_RSP), 1u);
}

}  // namespace
