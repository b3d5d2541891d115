#pragma once
// The tree list of the tour groups ("PollList" in layouts). Three uses:
// the tour page's tour groups with a row per store and the channels under
// it (a group can show that the service still processes a change of it),
// the my-list page's groups with their channels, and the tour manager's
// channels under one row per store, each with its remove button. It knows
// only the stores' records, not the business layer. GUI thread only.
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/tree_list.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/stores/mylist_store.h"
#include "base/stores/poll_store.h"

class CPollList : public DirectUICore::CTreeListUI {
 public:
  static constexpr const wchar_t* kOpenIcon = L"file='GROUP_OPEN_ICON.png'";
  static constexpr const wchar_t* kClosedIcon = L"file='GROUP_CLOSE_ICON.png'";
  static constexpr int kIndent = 15;

  LPCWSTR GetClass() const override { return L"PollListUI"; }
  void* GetInterface(LPCWSTR name) override;

  // A position is 0 for the top, -1 for the end, else the index of the
  // top-level row the group goes before (past the last: the end).
  void AddTourGroup(int position, const PollGroup& group);
  void ReplaceTourGroup(const std::wstring& name, const PollGroup& group);
  void RemoveGroup(const std::wstring& name);
  void SetGroupText(const std::wstring& key, const std::wstring& text);
  void SetGroupState(const std::wstring& key, int state);
  void SetChannelState(const std::wstring& groupKey, const std::wstring& serial, int state);
  void SetChannelOnline(const std::wstring& groupKey, const std::wstring& serial, bool online);

  void SetGroupPending(int taskId, const std::wstring& name, bool pending);
  void FinishTask(int taskId);
  int GetPendingTask(const std::wstring& name) const;
  // True when none of the named groups is pending; else false and the tip
  // naming the pending ones.
  bool CheckGroupsReady(std::wstring* text, const std::vector<std::wstring>& names) const;
  // Whether any group waits for the service.
  bool HasPending() const { return !pending_.empty(); }

  void AddMyListGroup(int position, const MyListGroup& group);
  // A group shown already keeps its row, and with it a press on the row
  // that the list's renewal came between and whether it is open; its count
  // and channel rows are renewed. False when no group of that name shows.
  bool RenewMyListGroup(const MyListGroup& group);
  // The list shows these groups: each renewed in place while the same
  // groups show in the same order, else built again with the groups the
  // user opened still open.
  void ShowMyListGroups(const std::vector<MyListGroup>& groups);
  void ReplaceMyListGroup(const std::wstring& name, const MyListGroup& group);
  void SetDeviceOnline(const std::wstring& groupKey, const std::wstring& serial, bool online);
  void MoveDevice(const std::wstring& groupKey, const std::wstring& serial, int index);

  // The tour manager: the channel under the row of its own store (made
  // when missing); true when its row was added.
  bool AddChannel(const PollChannel& channel);

  // False for no node or the root; else the node's rows and subtree go.
  bool RemoveNode(DirectUICore::TreeListNode* node);
  void SetChildVisible(DirectUICore::TreeListNode* node, bool expand);
  void RemoveAll() override;

  DirectUICore::TreeListNode* FindFolder(const std::wstring& key) const;
  DirectUICore::TreeListNode* NodeOfRow(const DirectUICore::CControlUI* row) const;
  DirectUICore::CControlUI* Part(const DirectUICore::TreeListNode* node, const wchar_t* name) const;

 private:
  DirectUICore::CControlUI* BuildRow(const wchar_t* layout);
  DirectUICore::TreeListNode* AddFolderRow(DirectUICore::TreeListNode* parent, const wchar_t* layout,
                                           const std::wstring& key, bool expanded);
  // A top-level group row: "name   online/total", the menu's user data.
  DirectUICore::TreeListNode* AddTopGroupRow(const std::wstring& name, int online, size_t total);
  void ShowGroupCount(DirectUICore::TreeListNode* node, const std::wstring& name, int online, size_t total);
  void AddMyListChannels(DirectUICore::TreeListNode* node, const MyListGroup& group);
  DirectUICore::TreeListNode* AddDeviceRow(DirectUICore::TreeListNode* parent, const wchar_t* layout,
                                           const std::wstring& key);
  DirectUICore::TreeListNode* TopLevelRow(const std::wstring& name) const;
  int TopLevelPosition(const std::wstring& name) const;
  DirectUICore::TreeListNode* ChildByKey(DirectUICore::TreeListNode* parent, const std::wstring& key) const;
  void MoveTopLevel(DirectUICore::TreeListNode* node, int position);
  void SetIcon(DirectUICore::TreeListNode* node);
  void ShowOnlineImage(DirectUICore::TreeListNode* node, bool online, const wchar_t* dest);
  void ForgetRegistry(const std::wstring& groupName);
  void ForgetKeys(DirectUICore::TreeListNode* node);
  void CollectRows(DirectUICore::TreeListNode* node, std::vector<DirectUICore::CControlUI*>& rows) const;

  std::map<std::wstring, std::unique_ptr<DirectUICore::CDialogBuilder>> builders_;
  std::map<std::wstring, DirectUICore::TreeListNode*> keyMap_;
  std::vector<std::pair<std::wstring, int32_t>> storeRows_;  // (tour group name, store id)
  std::map<std::wstring, int> pending_;
};

// The text colour of a tour state (1 to 4), 0 for any other.
DWORD PollStateColour(int state);

// The list's class name in layouts ("PollList", any case): a new list;
// null for any other class.
DirectUICore::CControlUI* CreatePollListControl(const std::wstring& className);
