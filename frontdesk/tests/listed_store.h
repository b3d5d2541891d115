#pragma once
// One store and its online cameras in the main window's device list on the
// fake business layer, loaded as the list's loader fills it after a
// sign-in: the organisation's answer (the company and the store) and one
// batch of channels, then the list's two load notices.
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <string>
#include <vector>

#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"
#include "devices/group_device_tree.h"
#include "devices/tree_nodes.h"
#include "testkit/fake_hublet.h"
#include "testkit/real_time_pump.h"

namespace listedstore {

constexpr int kCompany = 10;

inline GroupInfo Group(int id, int parent, const std::string& name, bool store) {
  GroupInfo group{};
  group.nGroupId = id;
  group.nParentId = parent;
  group.bIsStore = store ? 1 : 0;
  vexbase::CopyToField(name, group.achGroupName, sizeof(group.achGroupName));
  return group;
}

// An online camera "Cam <serial>" of the store, the `position`th of its list.
inline SdkChannelInfo Camera(const std::string& serial, int storeId, int position) {
  SdkChannelInfo channel{};
  vexbase::CopyToField(serial, channel.achSerial, sizeof(channel.achSerial));
  vexbase::CopyToField("Cam " + serial, channel.achAlias, sizeof(channel.achAlias));
  channel.nStoreId = storeId;
  channel.nDeviceAutoId = 100 + position;
  channel.nChannelId = 1;
  channel.nChannelStatus = 1;
  channel.nListPos = position;
  return channel;
}

// Lists store `storeId` ("Lakeside") with online cameras of these serials;
// true once the organisation tree cache holds them all.
inline bool Show(FakeHublet& hub, HWND main, int storeId, const std::vector<std::string>& serials, int waitMs) {
  hub.main().groups = {Group(kCompany, 1, "Demo Retail", false), Group(storeId, kCompany, "Lakeside", true)};
  FakeDevice::ChannelBatch batch;
  for (size_t i = 0; i < serials.size(); ++i) {
    const SdkChannelInfo channel = Camera(serials[i], storeId, static_cast<int>(i));
    hub.device().channels[serials[i]] = channel;
    batch.channels.push_back(channel);
  }
  hub.device().channelBatches.push_back(batch);
  SendMessageW(main, WM_UI_ORG_TREE_READY, 0, 0);
  SendMessageW(main, WM_UI_DEVICE_LIST_RELOAD, 0, 0);
  return PumpUntilRealTime([&] {
    const CGroup* store = OrgTreeCache::GetInstance()->FindNode(storeId);
    return store && store->devices.size() == serials.size();
  }, waitMs);
}

// The store's shown row in the device list `tree`; null when none shows.
inline GroupDeviceElement* StoreRow(GroupDeviceTree* tree, int storeId) {
  for (int i = 0; tree && i < tree->CListUI::GetCount(); ++i) {
    auto* row = static_cast<GroupDeviceElement*>(tree->GetItemAt(i)->GetInterface(L"GroupDeviceElement"));
    if (row && row->IsVisible() && row->node() && row->node()->kind == GroupDeviceNode::kGroup &&
        static_cast<GroupNode*>(row->node())->data->id == storeId)
      return row;
  }
  return nullptr;
}

}  // namespace listedstore
