#pragma once
// The observer through which the organisation cache and its nodes tell a
// device list about changes. Every notification does nothing by default,
// so a list overrides what it shows. Groups are named by their id text
// ("%u"), devices by their serial. GUI thread only.
#include <string>
#include <vector>

class CDeviceItem;

class IDeviceInterface {
 public:
  virtual ~IDeviceInterface() = default;
  // A device list entered (true) or left a search result.
  virtual void OnSearchModeChanged(bool) {}
  // A search matched the group, or a device of the group.
  virtual void ShowGroupMatch(const std::wstring&) {}
  virtual void ShowDeviceMatch(const std::wstring&, const std::wstring&) {}
  // A node's label (name and counts) changed.
  virtual void UpdateGroupLabel(const std::wstring&, const std::wstring&) {}
  // A device's play state, as the list colours it.
  virtual void SetDeviceStateColour(const std::wstring&, const std::wstring&, int) {}
  // A device's play state changed, or the list should redraw its row.
  virtual void OnDeviceUpdated(CDeviceItem*) {}
  // Without a filter: a device (shared or not) went on- or offline.
  virtual void SetDeviceOnlineState(const std::wstring&, const std::wstring&, bool, bool) {}
  // A device's viewer count changed.
  virtual void OnViewerCountChanged(CDeviceItem*) {}
  virtual void SetDeviceViewerCount(const std::wstring&, const CDeviceItem&, int) {}
  // A device moved from one index of its group to another.
  virtual void MoveDevice(const std::wstring&, const std::wstring&, int, int) {}
  // The group's devices, by serial, in their new order.
  virtual void ReorderDevices(const std::wstring&, const std::vector<std::wstring>&) {}
  // With a device filter on: whether the device now matches it.
  virtual void OnFilterMatchChanged(const std::wstring&, CDeviceItem*, bool) {}
  // A device joined (true) or left the group.
  virtual void AddOrRemoveDevice(const std::wstring&, const CDeviceItem&, bool) {}
  // A device's talk-back runs (true) or ended.
  virtual void SetTalkIndicator(const std::wstring&, const std::wstring&, bool) {}
  // The cache is about to free every node and device: drop every pointer
  // into it now.
  virtual void OnNodesClearing() {}
};
