#pragma once
// One node of the client's organisation tree: a group of stores or a store,
// with its sub-groups and, for a store, its device channels. The node owns
// its devices; the cache owns the nodes. GUI thread only.
#include <apigate/sdk_records.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/stores/device_item.h"

class IDeviceInterface;

class CGroup {
 public:
  CGroup() = default;
  ~CGroup();
  CGroup(const CGroup&) = delete;
  CGroup& operator=(const CGroup&) = delete;

  // Adds the channel unless a device with its serial is held (false).
  bool AddDevice(const SdkChannelInfo& record);
  void SetDeviceOnline(int deviceId, int channelId, bool online);
  // Online devices first, each part ordered within a store by index, then
  // by the service's order.
  void SortDevices();
  // At most once a minute: asks the listener to redraw every device.
  void RefreshDeviceStates();
  void UpdateLabel();
  // The labels of these nodes and of every node above them, each once: a
  // load of many stores updates their common groups once, not once a store.
  static void UpdateLabels(const std::vector<CGroup*>& nodes);
  int CountOnlineDevices() const;
  int CountDevices() const;
  int CountStores() const;
  bool IsStore() const { return kind != 0; }

  uint32_t kind = 0;  // 0 a group, otherwise a store
  std::wstring name;
  std::wstring label;
  std::wstring storeCode;
  int32_t id = 0;
  int32_t parentId = 0;  // 1 is the organisation root
  uint32_t refreshTime = 0;  // seconds of the wall clock; 0 never
  int32_t storeType = 0;
  CGroup* parent = nullptr;
  std::vector<CDeviceItem*> devices;  // owned
  std::vector<CGroup*> children;
  IDeviceInterface* listener = nullptr;
  mutable uint32_t walkMark = 0;  // the last count's walk that met the node

  static constexpr uint32_t kRefreshSeconds = 60;
};
