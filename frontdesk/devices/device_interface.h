#pragma once
// The observer through which the organisation cache and its nodes tell a
// device list about changes. Every notification does nothing by default,
// so a list overrides what it shows. GUI thread only.
#include <string>

class CDeviceItem;

class IDeviceInterface {
 public:
  virtual ~IDeviceInterface() = default;
  // A device's play state changed, or the list should redraw its row.
  virtual void OnDeviceUpdated(CDeviceItem*) {}
  // A device's viewer count changed.
  virtual void OnViewerCountChanged(CDeviceItem*) {}
  // A node's label (name and counts) changed; the node id as "%u".
  virtual void OnNodeLabelChanged(const std::wstring&, const std::wstring&) {}
  // With a device filter on: whether the device now matches it.
  virtual void OnFilterMatchChanged(const std::wstring&, CDeviceItem*, bool) {}
  // Without a filter: a device went on- or offline.
  virtual void OnDeviceOnlineChanged(const std::wstring&, const std::wstring&, bool, bool) {}
  // The cache is about to free every node and device: drop every pointer
  // into it now.
  virtual void OnNodesClearing() {}
  // A device list entered (true) or left a search result.
  virtual void OnSearchModeChanged(bool) {}
};
