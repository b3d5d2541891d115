#pragma once
// A tree list of groups and device channels for layouts that name the class
// "MonitorList": real toolkit rows, one per node (GROUP_ITEM.xml for groups
// and stores, DEVICE_ITEM.xml for channels), unlike the pooled rows of the
// group-device tree. It fills itself from the organisation cache's entries
// it is handed and reacts to the cache's notifications; which groups start
// open comes from Groupinfo.db. GUI thread only.
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/tree_list.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/stores/device_interface.h"
#include "devices/expand_state_file.h"

class CGroup;
class CDeviceItem;

class CMonitorList : public DirectUICore::CTreeListUI,
                     public DirectUICore::IDialogBuilderCallback,
                     public IDeviceInterface {
 public:
  static constexpr int kIndent = 15;

  CMonitorList();
  LPCWSTR GetClass() const override { return L"MonitorListUI"; }
  void* GetInterface(LPCWSTR name) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // A group or store row below `parent` (null: the root); null when the
  // row cannot be built or the list refuses it.
  DirectUICore::TreeListNode* AddGroupRow(const CGroup& group, DirectUICore::TreeListNode* parent);
  // A channel row below the row of its group; the icon by the device
  // module's online answer for the serial.
  DirectUICore::TreeListNode* AddDeviceRow(const std::wstring& groupKey, const CDeviceItem& device);
  // Expands or collapses a node and its rows (the root and an unchanged
  // flag change nothing).
  void SetChildVisible(DirectUICore::TreeListNode* node, bool expanded);

  // IDeviceInterface
  void OnSearchModeChanged(bool searching) override;
  void ShowGroupMatch(const std::wstring& groupKey) override;
  void ShowDeviceMatch(const std::wstring& groupKey, const std::wstring& deviceKey) override;
  void UpdateGroupLabel(const std::wstring& groupKey, const std::wstring& label) override;
  void SetDeviceStateColour(const std::wstring& groupKey, const std::wstring& deviceKey, int state) override;
  void SetDeviceOnlineState(const std::wstring& groupKey, const std::wstring& deviceKey, bool shared,
                            bool online) override;
  void SetDeviceViewerCount(const std::wstring& groupKey, const CDeviceItem& device, int count) override;
  void MoveDevice(const std::wstring& groupKey, const std::wstring& deviceKey, int newIndex, int oldIndex) override;
  void ReorderDevices(const std::wstring& groupKey, const std::vector<std::wstring>& order) override;
  void AddOrRemoveDevice(const std::wstring& groupKey, const CDeviceItem& device, bool add) override;
  void SetTalkIndicator(const std::wstring& groupKey, const std::wstring& deviceKey, bool on) override;
  void OnNodesClearing() override { RemoveAll(); }
  void RemoveAll() override;

  const ExpandMemory& Memory() const { return memory_; }
  const std::vector<std::wstring>& DeviceTexts() const { return deviceTexts_; }
  bool HiddenBySearch(const DirectUICore::TreeListNode* node) const { return searchHidden_.count(node) != 0; }

 private:
  DirectUICore::TreeListNode* DeviceNodeOf(const std::wstring& groupKey, const std::wstring& deviceKey) const;
  DirectUICore::CControlUI* Part(DirectUICore::TreeListNode* node, const wchar_t* name) const;
  void SetGroupIcon(DirectUICore::TreeListNode* node);
  void RevealAncestors(DirectUICore::TreeListNode* node);
  void RevealBelow(DirectUICore::TreeListNode* node);
  void HideSearchHidden(DirectUICore::TreeListNode* node);
  void ShowDeviceIcon(DirectUICore::TreeListNode* node, bool shared, bool online);
  void PlaceDeviceRows(std::vector<DirectUICore::TreeListNode*>& siblings);

  DirectUICore::CDialogBuilder groupBuilder_;
  DirectUICore::CDialogBuilder deviceBuilder_;
  bool groupBuilt_ = false;
  bool deviceBuilt_ = false;
  std::map<std::wstring, DirectUICore::TreeListNode*> index_;
  std::map<std::wstring, const CGroup*> groups_;
  ExpandMemory memory_;
  std::vector<std::wstring> deviceTexts_;
  std::set<const DirectUICore::TreeListNode*> searchHidden_;
};

// The list's class name in layouts ("MonitorList", any case): a new list;
// null for any other class.
DirectUICore::CControlUI* CreateMonitorListControl(const std::wstring& className);
