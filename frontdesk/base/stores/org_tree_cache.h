#pragma once
// The client's process-wide copy of the organisation tree: groups, stores
// and the device channels of each store, for every page that must find a
// store or a device quickly. It owns the nodes and, through them, the
// devices. Written on the GUI thread only: a fill operation called from
// another thread is refused (post the record to the relay instead, as
// WM_UI_ORG_NODE_ADD / WM_UI_ORG_NODE_UPDATE).
#include <apigate/sdk_records.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/stores/org_group.h"

class IDeviceInterface;

// A node as the lists deliver it.
struct OrgNodeRecord {
  uint32_t kind;  // 0 a group, otherwise a store
  int32_t id;
  int32_t parentId;  // 1 the organisation root
  char name[512];    // UTF-8
};
static_assert(offsetof(OrgNodeRecord, name) == 12);
static_assert(sizeof(OrgNodeRecord) == 524);

class OrgTreeCache {
 public:
  static OrgTreeCache* GetInstance();
  static constexpr int32_t kRootId = 1;

  // An id already held changes nothing.
  void AddNode(const OrgNodeRecord& record);
  // Links every node under its parent, walking down from the root's
  // children; nodes whose chain does not reach the root stay unlinked.
  void BuildTree();
  // The same linking by a scan per node (the relay's form).
  void LinkNodes();
  // Tells the observer and the nodes' listeners, then frees every node and
  // device. The observer and the name stay.
  void Clear();
  void SetObserver(IDeviceInterface* observer);
  IDeviceInterface* Observer() const { return observer_; }

  std::vector<CGroup*> GetRootGroups() const;
  CGroup* FindNode(int32_t id) const;
  CGroup* FindStore(int32_t id) const;
  CDeviceItem* FindDevice(int deviceId, int channelId, CGroup** store) const;
  CDeviceItem* FindStoreDevice(int storeId, int deviceId, int channelId) const;
  CDeviceItem* FindDeviceBySn(int storeId, const std::wstring& serial) const;
  void RefreshDevice(int storeId, const std::wstring& serial, int newState);
  void SetDeviceState(int deviceId, int channelId, int viewers);
  int CountStoresWithDevices() const;
  std::string GetName() const { return name_; }

  const std::vector<CGroup*>& AllNodes() const { return nodes_; }
  const std::vector<CGroup*>& Stores() const { return stores_; }

  bool ready = false;      // the fast channel list has arrived
  bool searching = false;  // a device list shows a search result

 private:
  OrgTreeCache();
  bool OnOwnerThread() const;
  void LinkChildren(CGroup* node, const std::multimap<uint32_t, CGroup*>& byParent);

  std::map<int32_t, CGroup*> nodeMap_;
  std::map<int32_t, CGroup*> storeMap_;
  std::vector<CGroup*> nodes_;
  std::vector<CGroup*> stores_;
  IDeviceInterface* observer_ = nullptr;
  std::string name_;
  std::thread::id owner_;
};
