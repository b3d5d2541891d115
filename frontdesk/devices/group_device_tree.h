#pragma once
// The organisation tree of the device column ("GroupDeviceList"): groups,
// stores and the stores' cameras, one row per visible node, expandable,
// filterable by online state and store type, searchable by name (pinyin
// too). A virtual list that is its own data source, so thousands of nodes
// are shown with a fixed pool of rows. Its entries belong to the
// organisation cache; the tree owns its nodes and never removes one while
// it lives. Which groups are open is remembered per user in Groupinfo.db.
// GUI thread only.
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/stores/device_interface.h"
#include "devices/tree_nodes.h"
#include "ui/controls/virtual_list.h"

class GroupDeviceTree;

// One pooled row (GROUP_DEVICE_ITEM.xml): page 0 of `lyType` shows a group,
// page 1 a device.
class GroupDeviceElement : public DirectUICore::CListContainerElementUI {
 public:
  explicit GroupDeviceElement(GroupDeviceTree* tree) : tree_(tree) {}
  LPCWSTR GetClass() const override { return L"GroupDeviceElementUI"; }
  void* GetInterface(LPCWSTR name) override;
  void DoEvent(DirectUICore::TEventUI& event) override;
  bool Activate() override;

  GroupDeviceNode* node() const { return node_; }
  void SetNode(GroupDeviceNode* node) { node_ = node; }

 private:
  GroupDeviceTree* tree_;
  GroupDeviceNode* node_ = nullptr;
};

class GroupDeviceTree : public CVirtualListUI,
                        public VirtualListInterface,
                        public DirectUICore::IDialogBuilderCallback,
                        public IDeviceInterface {
 public:
  static constexpr int kRowHeight = 42;

  GroupDeviceTree();
  ~GroupDeviceTree() override;
  LPCWSTR GetClass() const override { return L"GroupDeviceTreeUI"; }
  void* GetInterface(LPCWSTR name) override;

  // Adds every group and store of the organisation cache (a rebuild only
  // adds new ones); appends the stores remembered as expanded.
  void BuildFromOrgTree(std::vector<int32_t>& expandedStores);
  void AddStoreDevices(CGroup* store);
  void ShowAll();
  void ShowOnlineOnly();
  void ShowOfflineOnly();
  void ApplyFilters();
  // True when a store or device matched; the matched store ids are
  // appended to `stores`.
  bool Search(const std::wstring& pattern, std::vector<int32_t>& stores);
  void QueryStoreReports();
  void RefreshStoreRows(CGroup* store);
  void RefreshDeviceRow(CDeviceItem* device);
  // The node bound to the row that holds `control` (null when none).
  GroupDeviceNode* NodeOfControl(DirectUICore::CControlUI* control) const;
  void SaveExpandState();
  void LoadExpandState();

  // The row toggled by the user (a press on a group row).
  void OnGroupPressed(GroupNode& node);
  void OnDevicePressed(DeviceNode& node);
  void OnDeviceActivated(DeviceNode& node);
  // Stores of an expanded store node: the three requests of its opening.
  void RequestStoreDetails(const CGroup& store);

  GroupNode* Root() const { return root_.get(); }
  GroupNode* FindGroupNode(int32_t id) const;
  const std::map<std::wstring, uint8_t>& ExpandMemory() const { return expandMemory_; }
  std::wstring ExpandFilePath() const;
  // The serial of the device row pressed last.
  const std::wstring& CurrentDevice() const { return currentDevice_; }

  // VirtualListInterface
  DirectUICore::CControlUI* CreateElement() override;
  void FillElements(const std::vector<DirectUICore::CControlUI*>& rows, int firstIndex) override;
  int GetCount() override;

  // IDialogBuilderCallback
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // IDeviceInterface
  void OnDeviceUpdated(CDeviceItem* device) override { RefreshDeviceRow(device); }
  void OnViewerCountChanged(CDeviceItem* device) override { RefreshDeviceRow(device); }
  void OnNodesClearing() override;

 private:
  void AddGroupNode(CGroup* entry, GroupNode* parent, std::vector<int32_t>& expandedStores,
                    std::vector<const CGroup*>& path);
  void HideAllGroups();
  void RevealWithAncestors(TreeNode* node, bool expand);
  void EndFilter();
  void ShowDevicesByState(bool online);
  template <class Visit>
  void ForEachBoundDeviceRow(Visit visit);
  template <class Visit>
  void ForEachGroupNode(Visit visit) const;

  std::unique_ptr<GroupNode> root_;
  std::vector<std::unique_ptr<TreeNode>> nodes_;  // every node but the root
  std::map<uint32_t, GroupNode*> groupIndex_;
  std::map<CDeviceItem*, bool> deviceIndex_;
  std::map<std::wstring, uint8_t> expandMemory_;
  std::wstring currentDevice_;
};

// The tree's class name in layouts ("GroupDeviceList", any case): a new
// tree; null for any other class.
DirectUICore::CControlUI* CreateDeviceListControl(const std::wstring& className);
