/*
 * Maintains one tree node's devices and works out the counts shown in its label and in those of
 * the nodes above. AddDevice and SortDevices leave the label as it is, whereas SetDeviceOnline
 * refreshes it. UpdateLabels climbs the parent links and counts downwards through the children
 * links, so both must be in place before the labels are right. The counting walks leave their
 * marks in the nodes themselves, which is why one walk must finish before another starts on the
 * same nodes.
 */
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

// Each walk over the tree marks the nodes it met with a number of its own,
// so a node met twice (a cycle in the service's data) counts once without a
// set to look it up in: counts run over every node of a chain of thousands
// of stores after each load.
uint32_t NextWalkMark() {
  static uint32_t mark = 0;
  return ++mark;
}

// Counts over a node and every node below it (below a store too when
// `intoStores`).
template <class PerNode>
int SumBelow(const CGroup* top, bool intoStores, PerNode perNode) {
  const uint32_t mark = NextWalkMark();
  int sum = 0;
  std::vector<const CGroup*> open{top};
  while (!open.empty()) {
    const CGroup* node = open.back();
    open.pop_back();
    if (node->walkMark == mark) continue;
    node->walkMark = mark;
    sum += perNode(*node);
    // With intoStores false a store is counted but not entered: a group holding stores A and B,
    // with one more store below A, gives 2.
    if (intoStores || !node->IsStore()) open.insert(open.end(), node->children.begin(), node->children.end());
  }
  return sum;
}

}  // namespace

// Children are not deleted here; the cache deletes each node itself, so doing both would free them
// twice.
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
  // The state the constructor gave is kept as the earlier one before the live state replaces it. A
  // channel that is playing becomes kShown whatever its online flag.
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
      // Filter 1 matches online devices and any other nonzero value offline ones, so under filter
      // 2 a device going offline reports true.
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
  // The subtraction is unsigned: if the clock is set back from 130 to 100 it gives a huge number,
  // not -30, and the refresh goes ahead.
  if (refreshTime != 0 && now - refreshTime < kRefreshSeconds) return;
  refreshTime = now;
  if (!listener) return;
  for (CDeviceItem* item : devices) listener->OnDeviceUpdated(item);
}

void CGroup::UpdateLabel() { UpdateLabels({this}); }

void CGroup::UpdateLabels(const std::vector<CGroup*>& nodes) {
  const int filter = DeviceFilterNow();
  std::set<const CGroup*> done;
  for (CGroup* first : nodes) {
    // The climb stops at a node already done, as everything above it was covered by that earlier
    // climb; this also ends a cycle of parents.
    for (CGroup* node = first; node && done.insert(node).second; node = node->parent) {
      const int total = node->CountDevices();
      const int online = node->CountOnlineDevices();
      // With 2 of 5 devices online this is 2, or 3 under filter 2; for a node with children and 4
      // stores the counts then read 2/5/4 or 3/5/4.
      const int shown = filter == 2 ? total - online : online;
      std::wstring counts = L"   " + std::to_wstring(shown) + L"/" + std::to_wstring(total);
      if (!node->children.empty()) counts += L"/" + std::to_wstring(node->CountStores());
      node->label = node->name + counts;
      if (node->listener) {
        node->listener->UpdateGroupLabel(std::to_wstring(static_cast<uint32_t>(node->id)), node->label);
      }
    }
  }
}

int CGroup::CountOnlineDevices() const {
  return SumBelow(this, true, [](const CGroup& node) {
    return static_cast<int>(std::count_if(node.devices.begin(), node.devices.end(),
                                          [](const CDeviceItem* item) { return item->online; }));
  });
}

int CGroup::CountDevices() const {
  return SumBelow(this, true, [](const CGroup& node) { return static_cast<int>(node.devices.size()); });
}

int CGroup::CountStores() const {
  // A store counts 1 and its sub-groups are not looked at.
  return SumBelow(this, false, [](const CGroup& node) { return node.IsStore() ? 1 : 0; });
}
