#pragma once
// The tree list inside the client's pickers ("MonitorRefList" in layouts):
// groups, stores and device channels as rows built from small row layouts,
// expanded on demand (a node's child rows join the list at its first
// expansion), narrowed by a search and collected as channel records.
// GUI thread only.
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/list.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/stores/device_interface.h"
#include "base/stores/mylist_store.h"
#include "base/stores/poll_store.h"

struct RefNode {
  int32_t level = 0;
  bool group = false;
  bool expanded = false;
  bool withIcon = false;
  bool filtered = false;
  bool shown = false;  // the row's own visibility, whatever the list's
  std::wstring key;
  DirectUICore::CControlUI* row = nullptr;
  int32_t insertedChildren = 0;
  bool inList = false;
  RefNode* parent = nullptr;
  std::vector<RefNode*> children;
};

struct RefGroupEntry {
  int32_t id = 0;
  std::wstring name;
  bool searchable = true;
  bool withIcon = true;
};

struct RefDeviceEntry {
  std::wstring image;
  std::wstring name;
  std::wstring secondName;
  std::wstring key;
  uint64_t tag = 0;  // the label's tag (a device id)
  bool selectable = false;
};

struct RefStoreEntry {
  bool device = false;      // a row without children
  bool searchable = true;   // a store: the search looks at it
  bool checked = false;
  std::wstring key;
  std::wstring text;
};

struct RefCashDeviceEntry {
  std::wstring key;
  std::wstring name;
  bool online = false;
  uint64_t tag = 0;  // the chosen device entry
  bool first = false;
};

class CMonitorRefList : public DirectUICore::CListUI, public IDeviceInterface {
 public:
  static constexpr const wchar_t* kClassName = L"MonitorRefList";
  static constexpr const wchar_t* kOpenIcon = L"file='GROUP_REF_OPEN_ICON2.png'";
  static constexpr const wchar_t* kClosedIcon = L"file='GROUP_REF_CLOSE_ICON2.png'";

  CMonitorRefList();
  ~CMonitorRefList() override;
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  RefNode* AddGroupNode(RefNode* parent, const RefGroupEntry& entry);
  RefNode* AddDeviceNode(RefNode* parent, bool enabled, const RefDeviceEntry& entry);
  RefNode* AddStoreNode(RefNode* parent, const RefStoreEntry& entry);
  RefNode* AddCashGroupNode(RefNode* parent, const RefGroupEntry& entry);
  RefNode* AddCashDeviceNode(RefNode* parent, const RefCashDeviceEntry& entry);
  RefNode* FindNode(const std::wstring& key) const;
  RefNode* NodeOfRow(const DirectUICore::CControlUI* row) const;
  RefNode* GetRoot() { return &root_; }
  bool HasRows() const { return !root_.children.empty(); }

  void UpdateGroupIcons(RefNode* node);
  std::vector<MyListChannel> CollectDevices(RefNode* node) const;
  std::vector<PollChannel> CollectStoreRecords(RefNode* node) const;
  // The record of one channel row; false for a group row or a row lacking
  // its labels.
  bool ReadChannel(const RefNode* node, MyListChannel* out) const;
  bool SearchGroups(const std::wstring& pattern);
  bool SearchEmployees(const std::wstring& pattern);
  void FilterAll(bool flag);
  // The observer's search-mode notification: a search starts (every row
  // filtered) or ends.
  void OnSearchModeChanged(bool searching) override { FilterAll(searching); }
  void SetDeviceState(const std::wstring& groupKey, const std::wstring& deviceKey, int state);
  // Expands or collapses a node's rows (nothing for the root or no change).
  void SetChildVisible(RefNode* node, bool expand);
  // A row of the list clicked: toggles a row that has children.
  void ToggleRow(DirectUICore::CControlUI* row);
  void SetGroupIcons(const std::wstring& open, const std::wstring& closed);
  void RemoveAll() override;

 private:
  DirectUICore::CControlUI* BuildRow(const wchar_t* layout);
  RefNode* AddRow(RefNode* parent, DirectUICore::CControlUI* row, bool group, const std::wstring& key, bool first);
  void Indent(RefNode* node);
  void Expand(RefNode* node, bool expand);
  void InsertChildRows(RefNode* node);
  void ShowSubtreeRows(RefNode* node, bool expand);
  int LastListIndex(const RefNode* node) const;
  bool RowShown(const RefNode* node) const;
  static void Show(RefNode* node, bool shown);
  void SetIcon(RefNode* node, bool open);
  void Open(RefNode* node);
  void RevealAncestors(RefNode* node);
  void RevealDescendants(RefNode* node);
  void FilterSubtree(RefNode* node, bool flag);
  void CollectInto(const RefNode* node, std::vector<const RefNode*>& rows) const;
  static bool TextMatches(const std::wstring& text, const std::wstring& pattern);

  RefNode root_;
  std::vector<std::unique_ptr<RefNode>> nodes_;
  std::map<std::wstring, std::unique_ptr<DirectUICore::CDialogBuilder>> builders_;
  std::map<std::wstring, RefNode*> keyIndex_;
  std::vector<RefNode*> searchable_;
  std::wstring openIcon_ = kOpenIcon;
  std::wstring closedIcon_ = kClosedIcon;
  int levelIndent_ = 16;
};

// The builder callback the pickers share: a CMonitorRefList for its class
// name, nothing for any other.
DirectUICore::CControlUI* CreateRefListControl(LPCWSTR className);
