/*
 * Owns the organisation's nodes and answers lookups by node, store, device or serial. Nodes come
 * in one at a time through AddNode as a flat list with indexes by id, and LinkNodes then joins
 * them into a tree by their parent ids, so it has to run after the adding. The thread that first
 * calls GetInstance becomes the owner; adding, linking and clearing are refused and logged on
 * another. Pointers returned by the lookups last until Clear, which warns the observer and the
 * listeners first.
 */
#include "base/stores/org_tree_cache.h"

#include <corekit/log_file.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <cstring>
#include <set>

#include "base/stores/device_interface.h"

namespace {

void LogOffThreadFill(const char* operation) {
  LogFile::GetInstance()->WriteErrorLog("OrgTreeCache", __LINE__, 0, "[%s] refused off the GUI thread", operation);
}

}  // namespace

OrgTreeCache* OrgTreeCache::GetInstance() {
  static OrgTreeCache* cache = new OrgTreeCache();
  return cache;
}

OrgTreeCache::OrgTreeCache() : owner_(std::this_thread::get_id()) {}

bool OrgTreeCache::OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

void OrgTreeCache::AddNode(const OrgNodeRecord& record) {
  if (!OnOwnerThread()) return LogOffThreadFill("AddNode");
  // The first record of an id wins; a repeated one is dropped, so the list and the indexes agree.
  if (nodeMap_.count(record.id)) return;
  auto* node = new CGroup();
  node->kind = record.kind;
  node->id = record.id;
  node->parentId = record.parentId;
  node->name = vexbase::Utf8ToWide(vexbase::FieldText(record.name));
  node->listener = observer_;
  if (node->IsStore()) {
    SdkStoreInfo store{};
    HubletMain* main = GetMainPtr();
    if (main && main->GetStoreInfo(node->id, &store)) {
      node->storeType = store.nStoreStatus;
      node->storeCode = vexbase::Utf8ToWide(vexbase::FieldText(store.achStoreCode));
    }
    stores_.push_back(node);
    storeMap_[node->id] = node;
  }
  nodes_.push_back(node);
  nodeMap_[node->id] = node;
}

void OrgTreeCache::LinkChildren(CGroup* top, const std::multimap<uint32_t, CGroup*>& byParent) {
  // Walks down with a visited set: a parent cycle in the service's data
  // ends at the first node met again instead of recursing for ever.
  std::set<CGroup*> visited{top};
  std::vector<CGroup*> open{top};
  while (!open.empty()) {
    CGroup* node = open.back();
    open.pop_back();
    auto range = byParent.equal_range(static_cast<uint32_t>(node->id));
    for (auto it = range.first; it != range.second; ++it) {
      CGroup* child = it->second;
      if (!visited.insert(child).second) continue;
      node->children.push_back(child);
      child->parent = node;
      child->parentId = node->id;
      open.push_back(child);
    }
  }
}

void OrgTreeCache::BuildTree() {
  if (!OnOwnerThread()) return LogOffThreadFill("BuildTree");
  std::multimap<uint32_t, CGroup*> byParent;
  for (CGroup* node : nodes_) byParent.emplace(static_cast<uint32_t>(node->parentId), node);
  auto tops = byParent.equal_range(kRootId);
  // Only what hangs below kRootId is reached. A node whose parent id is not held, or a cycle that
  // no top leads to, gets no links here.
  for (auto it = tops.first; it != tops.second; ++it) LinkChildren(it->second, byParent);
}

void OrgTreeCache::LinkNodes() {
  if (!OnOwnerThread()) return LogOffThreadFill("LinkNodes");
  // Links from scratch, so a second linking after an added node does not
  // list a child twice.
  for (CGroup* node : nodes_) {
    node->children.clear();
    // A node that no top reaches this time is left with no parent instead of an earlier one.
    if (node->parentId != kRootId) node->parent = nullptr;
  }
  BuildTree();
}

void OrgTreeCache::Clear() {
  if (!OnOwnerThread()) return LogOffThreadFill("Clear");
  // Every holder of a node or device pointer is told before anything goes.
  std::set<IDeviceInterface*> told;
  if (observer_) {
    observer_->OnNodesClearing();
    told.insert(observer_);
  }
  for (CGroup* node : nodes_) {
    if (node->listener && told.insert(node->listener).second) node->listener->OnNodesClearing();
  }
  // Each node deletes its devices too. The observer itself is kept, so nodes added later report to
  // it.
  for (CGroup* node : nodes_) delete node;
  nodeMap_.clear();
  storeMap_.clear();
  nodes_.clear();
  stores_.clear();
}

void OrgTreeCache::SetObserver(IDeviceInterface* observer) {
  observer_ = observer;
  for (CGroup* node : nodes_) node->listener = observer;
}

std::vector<CGroup*> OrgTreeCache::GetRootGroups() const {
  std::vector<CGroup*> tops;
  for (CGroup* node : nodes_) {
    if (node->parentId == kRootId) tops.push_back(node);
  }
  return tops;
}

CGroup* OrgTreeCache::FindNode(int32_t id) const {
  auto found = nodeMap_.find(id);
  return found == nodeMap_.end() ? nullptr : found->second;
}

CGroup* OrgTreeCache::FindStore(int32_t id) const {
  auto found = storeMap_.find(id);
  return found == storeMap_.end() ? nullptr : found->second;
}

CDeviceItem* OrgTreeCache::FindDevice(int deviceId, int channelId, CGroup** store) const {
  for (CGroup* node : stores_) {
    for (CDeviceItem* item : node->devices) {
      // The first match in the order of adding wins. The store argument is written only on a
      // match, so the caller sets it beforehand, as ReplaceFromService does.
      if (item->deviceId != deviceId || item->channelId != channelId) continue;
      if (store) *store = node;
      return item;
    }
  }
  return nullptr;
}

CDeviceItem* OrgTreeCache::FindStoreDevice(int storeId, int deviceId, int channelId) const {
  CGroup* node = storeId == 0 ? nullptr : FindStore(storeId);
  if (!node) return nullptr;
  for (CDeviceItem* item : node->devices) {
    if (item->deviceId == deviceId && item->channelId == channelId) return item;
  }
  return nullptr;
}

CDeviceItem* OrgTreeCache::FindDeviceBySn(int storeId, const std::wstring& serial) const {
  if (CGroup* node = storeId == 0 ? nullptr : FindStore(storeId)) {
    for (CDeviceItem* item : node->devices) {
      if (item->serial == serial) return item;
    }
    // A known store ends the search here; only store id 0 or an unknown one falls through to all
    // stores.
    return nullptr;
  }
  for (CGroup* store : stores_) {
    for (CDeviceItem* item : store->devices) {
      if (item->serial == serial) return item;
    }
  }
  return nullptr;
}

void OrgTreeCache::RefreshDevice(int storeId, const std::wstring& serial, int newState) {
  // FindDeviceBySn would search every store for an unknown id, so that case is ruled out first and
  // a device of another store is not changed.
  CDeviceItem* item = storeId == 0 || !FindStore(storeId) ? nullptr : FindDeviceBySn(storeId, serial);
  if (!item) return;
  if (newState == 0) {
    // 0 puts a device back from the selected cell to its earlier state.
    if (item->state != CDeviceItem::kSelectedCell) return;
    newState = item->previousState;
    if (newState == 0) return;
  }
  // After a return from the selected cell the two have swapped: kSelectedCell with previous
  // kOnlineIdle becomes kOnlineIdle with previous kSelectedCell.
  item->previousState = item->state;
  item->state = newState;
  if (observer_) observer_->OnDeviceUpdated(item);
}

void OrgTreeCache::SetDeviceState(int deviceId, int channelId, int viewers) {
  for (CGroup* store : stores_) {
    for (CDeviceItem* item : store->devices) {
      if (item->deviceId != deviceId || item->channelId != channelId) continue;
      if (item->viewers != viewers) {
        item->viewers = viewers;
        if (store->listener) store->listener->OnViewerCountChanged(item);
      }
      // Ends the search in this store only; the same channel listed in another store is updated
      // there too.
      break;
    }
  }
}

int OrgTreeCache::CountStoresWithDevices() const {
  HubletMain* main = GetMainPtr();
  int count = 0;
  for (CGroup* store : stores_) {
    // CountDevices looks below the store as well, so a store whose channels all sit in its
    // sub-groups still counts. Without a main object the result is 0.
    if (main && main->IsControlledStore(store->id) && store->id != 0 && FindStore(store->id) &&
        store->CountDevices() != 0)
      ++count;
  }
  return count;
}
