// End to end: the device column's stores after a sign-in through the login
// dialog, over hublet, apigate and the simulator's demonstration world.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <map>
#include <thread>

#include "devices/device_interface.h"
#include "devices/org_tree_cache.h"
#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/ui_fixture.h"

namespace {

// Runs the GUI thread's messages until the condition holds (real time: the
// simulator and the web-API workers run on their own).
template <class Condition>
bool PumpDevicesUntil(Condition condition, int timeoutMs = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The device module keys a channel "auto id#property id@channel id".
bool IsChannelKeyOf(const std::wstring& key, const cloudsim::Device& device, int channelId) {
  const std::wstring head = std::to_wstring(device.autoId) + L"#";
  const std::wstring tail = L"@" + std::to_wstring(channelId);
  return key.size() > head.size() + tail.size() && key.compare(0, head.size(), head) == 0 &&
         key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
}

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

class FrontdeskDevicesE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    world_ = sim_->WorldCopy();
    FrontdeskUiBase::SetUp();
    OrgTreeCache::GetInstance()->Clear();
    OrgTreeCache::GetInstance()->ready = false;
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
  }

  void TearDown() override {
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
    OrgTreeCache::GetInstance()->Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }

  void SignIn(CFrontdeskApp& app) {
    ASSERT_TRUE(app.Init());
    const cloudsim::Account& account = world_.accounts.front();
    for (const wchar_t* field : {L"CbAccount", L"EditPwd"}) {
      if (auto* control = ui().Find(field)) control->SetText(L"");
    }
    ASSERT_TRUE(ui().Type(L"CbAccount", vexbase::Utf8ToWide(account.account)));
    ASSERT_TRUE(ui().Type(L"EditPwd", vexbase::Utf8ToWide(account.password)));
    ASSERT_TRUE(ui().Click(L"BtnLogin"));
    ASSERT_TRUE(PumpDevicesUntil([] { return GetAppContext()->hMainWnd != nullptr; })) << "signed in";
    ASSERT_TRUE(PumpDevicesUntil([] { return OrgTreeCache::GetInstance()->ready; })) << "the channel list arrived";
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
};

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
      EXPECT_EQ(bySerial->online, device.online != 0 && channel.status != 0) << device.name;
    }
  }
  EXPECT_EQ(tops.front()->CountDevices(), channels);
  EXPECT_EQ(tops.front()->CountStores(), static_cast<int>(world_.stores.size()));
}

TEST_F(FrontdeskDevicesE2eTest, AChannelsStatusNoticeReachesTheListenerOfItsStore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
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
  GetDevicePtr()->GetDeviceStatus(static_cast<int>(online->autoId), static_cast<int>(online->storeId));
  ASSERT_TRUE(PumpDevicesUntil([&] { return listener.changes.count(key) != 0; }));
  EXPECT_FALSE(listener.changes[key]);
  EXPECT_EQ(listener.lastNode, std::to_wstring(online->storeId));
  EXPECT_FALSE(OrgTreeCache::GetInstance()->FindDeviceBySn(0, key)->online);
  const CGroup* store = OrgTreeCache::GetInstance()->FindStore(static_cast<int32_t>(online->storeId));
  EXPECT_EQ(listener.labels[std::to_wstring(online->storeId)], store->label);
  EXPECT_NE(store->label.find(L"   "), std::wstring::npos) << "the counts follow three blanks";
}

}  // namespace
