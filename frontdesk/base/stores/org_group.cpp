#include "base/stores/org_group.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <set>

#include "base/stores/device_interface.h"
#include "base/app_context.h"

namespace {

int DeviceFilterNow() {
  AppContext* context = GetAppContext();
  return context ? context->nDeviceFilter : 0;
}

bool ChannelIsPlaying(const CDeviceItem& item) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return false;
  PlayWndInfo info{};
  return player->GetChannelPlayState(item.storeId, item.deviceId, item.channelId, &info) != 0;
}

// Counts over a node and every node below it; a node met twice (a cycle in
// the service's data) counts once.
template <class PerNode>
int SumBelow(const CGroup* top, PerNode perNode) {
  int sum = 0;
  std::set<const CGroup*> seen;
  std::vector<const CGroup*> open{top};
  while (!open.empty()) {
    const CGroup* node = open.back();
    open.pop_back();
    if (!seen.insert(node).second) continue;
    sum += perNode(*node);
    open.insert(open.end(), node->children.begin(), node->children.end());
  }
  return sum;
}

}  // namespace

CGroup::~CGroup() {
  for (CDeviceItem* item : devices) delete item;
}

bool CGroup::AddDevice(const SdkChannelInfo& record) {
  const std::wstring serial = vexbase::Utf8ToWide(vexbase::FieldText(record.achSerial));
  for (const CDeviceItem* item : devices) {
    if (item->serial == serial) return false;
  }
  auto* item = new CDeviceItem(record);
  devices.push_back(item);
  item->previousState = item->state;
  item->state = ChannelIsPlaying(*item) ? CDeviceItem::kShown
                                        : (item->online ? CDeviceItem::kOnlineIdle : CDeviceItem::kOffline);
  return true;
}

void CGroup::SetDeviceOnline(int deviceId, int channelId, bool online) {
  const int filter = DeviceFilterNow();
  const std::wstring nodeId = std::to_wstring(id);
  for (CDeviceItem* item : devices) {
    if (item->deviceId != deviceId || item->channelId != channelId || item->online == online) continue;
    item->online = online;
    if (!listener) continue;
    if (filter != 0) {
      listener->OnFilterMatchChanged(nodeId, item, filter == 1 ? online : !online);
    } else {
      listener->SetDeviceOnlineState(nodeId, item->serial, item->shared, online);
    }
  }
  UpdateLabel();
}

void CGroup::SortDevices() {
  if (devices.empty()) return;
  auto before = [](const CDeviceItem* a, const CDeviceItem* b) {
    if (a->storeId != b->storeId) return false;
    if (a->index != b->index) return a->index < b->index;
    return a->order < b->order;
  };
  std::vector<CDeviceItem*> onlinePart, offlinePart;
  for (CDeviceItem* item : devices) (item->online ? onlinePart : offlinePart).push_back(item);
  std::stable_sort(onlinePart.begin(), onlinePart.end(), before);
  std::stable_sort(offlinePart.begin(), offlinePart.end(), before);
  devices = std::move(onlinePart);
  devices.insert(devices.end(), offlinePart.begin(), offlinePart.end());
}

void CGroup::RefreshDeviceStates() {
  const auto now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  if (refreshTime != 0 && now - refreshTime < kRefreshSeconds) return;
  refreshTime = now;
  if (!listener) return;
  for (CDeviceItem* item : devices) listener->OnDeviceUpdated(item);
}

void CGroup::UpdateLabel() {
  const int filter = DeviceFilterNow();
  std::set<const CGroup*> seen;
  for (CGroup* node = this; node && seen.insert(node).second; node = node->parent) {
    const int total = node->CountDevices();
    const int online = node->CountOnlineDevices();
    const int shown = filter == 2 ? total - online : online;
    std::wstring counts = L"   " + std::to_wstring(shown) + L"/" + std::to_wstring(total);
    if (!node->children.empty()) counts += L"/" + std::to_wstring(node->CountStores());
    node->label = node->name + counts;
    if (node->listener) node->listener->UpdateGroupLabel(std::to_wstring(static_cast<uint32_t>(node->id)), node->label);
  }
}

int CGroup::CountOnlineDevices() const {
  return SumBelow(this, [](const CGroup& node) {
    return static_cast<int>(std::count_if(node.devices.begin(), node.devices.end(),
                                          [](const CDeviceItem* item) { return item->online; }));
  });
}

int CGroup::CountDevices() const {
  return SumBelow(this, [](const CGroup& node) { return static_cast<int>(node.devices.size()); });
}

int CGroup::CountStores() const {
  // A store counts 1 and its sub-groups are not looked at.
  int sum = 0;
  std::set<const CGroup*> seen;
  std::vector<const CGroup*> open{this};
  while (!open.empty()) {
    const CGroup* node = open.back();
    open.pop_back();
    if (!seen.insert(node).second) continue;
    if (node->IsStore()) {
      ++sum;
    } else {
      open.insert(open.end(), node->children.begin(), node->children.end());
    }
  }
  return sum;
}
