/*
 * Builds tree rows from cached layouts and keeps them in step with the stores' records. Tour
 * groups nest as group, store, device; my-list groups hold their devices directly; the manager
 * puts stores at the top. New rows are appended and then moved, so the tree's child order and the
 * flat list's row order have to change together. keyMap_ finds top-level rows by exact key, while
 * TopLevelRow ignores case. pending_ goes by group name and outlives the rows, so a tour group
 * that is built again shows as busy again.
 */
#include "devices/poll_list.h"

#include <vexor/directui/animation.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cwctype>

#include "base/stores/device_file.h"
#include "ui/lang_text.h"

namespace {

constexpr const wchar_t* kPollGroupLayout = L"GROUP_ITEM.xml";
constexpr const wchar_t* kPollDeviceLayout = L"DEVICE_ITEM.xml";
constexpr const wchar_t* kManagerStoreLayout = L"MANAGER_STORE_ITEM.xml";
constexpr const wchar_t* kManagerDeviceLayout = L"MANAGER_POLL_ITEM.xml";
constexpr const wchar_t* kListRowDest = L"dest='3,11,18,26'";
constexpr const wchar_t* kManagerRowDest = L"dest='3,6,18,21'";

// A null control or one that is not a label fails the cast and is skipped, so callers pass the
// result of Part unchecked.
void PollTextColour(DirectUICore::CControlUI* control, int state) {
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(control)) label->SetTextColor(PollStateColour(state));
}

// The tag is the node's address, which leads from a row or its remove button back to the node. It
// means something only while that node is in the tree.
uint64_t PollNodeTag(DirectUICore::TreeListNode* node) { return reinterpret_cast<uintptr_t>(node); }

// Three spaces part the name from the count: "Lobby", 3 and 8 give "Lobby   3/8".
std::wstring PollCountText(const std::wstring& name, int online, size_t total) {
  return name + L"   " + std::to_wstring(online) + L"/" + std::to_wstring(total);
}

}  // namespace

DWORD PollStateColour(int state) {
  static const std::pair<int, DWORD> kColours[] = {
      {1, 0xFF000000}, {2, 0xFFA5AE37}, {3, 0xFF2AA1E4}, {4, 0xFF999999}};
  for (const auto& [value, colour] : kColours) {
    if (value == state) return colour;
  }
  // Differs from each listed colour, even the black of state 1, because those all have FF in the
  // top byte.
  return 0;
}

// The match is exact, case included, and the name must not be null. The pointer comes back as
// void*, so the caller has to cast it to CPollList.
void* CPollList::GetInterface(LPCWSTR name) {
  if (std::wstring_view(name) == L"PollList") return this;
  return CTreeListUI::GetInterface(name);
}

// Null for a null node, a node without a row, a row that is no container or a missing sub-control.
// Callers rely on this to chain lookups without checks of their own.
DirectUICore::CControlUI* CPollList::Part(const DirectUICore::TreeListNode* node, const wchar_t* name) const {
  if (!node || !node->row) return nullptr;
  auto* container = static_cast<DirectUICore::CContainerUI*>(node->row->GetInterface(L"Container"));
  return container ? container->FindSubControl(name) : nullptr;
}

// The first row of a layout loads it by name; later rows pass no layout and reuse what the cached
// builder already holds.
DirectUICore::CControlUI* CPollList::BuildRow(const wchar_t* layout) {
  auto& builder = builders_[layout];
  if (builder) return builder->Create(nullptr, GetManager());
  builder = std::make_unique<DirectUICore::CDialogBuilder>();
  DirectUICore::CControlUI* row = builder->Create(layout, nullptr, GetManager());
  // A builder whose first load failed must not stay cached, or the next call would take the reuse
  // path with nothing loaded.
  if (!row) builders_.erase(layout);
  return row;
}

void CPollList::SetIcon(DirectUICore::TreeListNode* node) {
  if (auto* icon = Part(node, L"GroupIcon")) icon->SetBkImage(node->expanded ? kOpenIcon : kClosedIcon);
}

DirectUICore::TreeListNode* CPollList::AddFolderRow(DirectUICore::TreeListNode* parent, const wchar_t* layout,
                                                    const std::wstring& key, bool expanded) {
  DirectUICore::CControlUI* row = BuildRow(layout);
  if (!row) return nullptr;
  DirectUICore::TreeListNode* node = AddNode(row, parent, true, key);
  if (!node) {
    // The row belongs to this function until AddNode accepts it, so a refused row is deleted here.
    delete row;
    return nullptr;
  }
  node->expanded = expanded;
  row->SetTag(PollNodeTag(node));
  if (auto* container = static_cast<DirectUICore::CContainerUI*>(row->GetInterface(L"Container"))) {
    // Indents by level with the first level flush: level 1 gives 0, level 2 gives 15.
    container->SetInset(RECT{kIndent * (node->level - 1), 0, 0, 0});
  }
  // Has to follow the assignment of expanded, which picks the open or closed icon.
  SetIcon(node);
  return node;
}

DirectUICore::TreeListNode* CPollList::AddDeviceRow(DirectUICore::TreeListNode* parent, const wchar_t* layout,
                                                    const std::wstring& key) {
  DirectUICore::CControlUI* row = BuildRow(layout);
  if (!row) return nullptr;
  DirectUICore::TreeListNode* node = AddNode(row, parent, false, key);
  if (!node) {
    delete row;
    return nullptr;
  }
  row->SetTag(PollNodeTag(node));
  // Devices are indented by widening a spacer instead of an inset: level 2 gives 31, level 3 gives
  // 46.
  if (auto* flag = Part(node, L"employeeFlag")) flag->SetFixedWidth(node->level * kIndent + 1);
  return node;
}

void CPollList::ShowOnlineImage(DirectUICore::TreeListNode* node, bool online, const wchar_t* dest) {
  if (auto* label = Part(node, L"employee")) {
    label->SetBkImage(std::wstring(online ? L"file='ON_LINE.png' " : L"file='OFF_LINE.png' ") + dest);
  }
}

namespace {

// Group names are the service's texts, which it compares without case.
bool PollNameMatches(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

}  // namespace

DirectUICore::TreeListNode* CPollList::TopLevelRow(const std::wstring& name) const {
  // Goes through the position to get the case-insensitive match that keyMap_ does not offer.
  const int position = TopLevelPosition(name);
  return position < 0 ? nullptr : const_cast<CPollList*>(this)->GetRootNode()->children[static_cast<size_t>(position)];
}

DirectUICore::TreeListNode* CPollList::ChildByKey(DirectUICore::TreeListNode* parent, const std::wstring& key) const {
  if (!parent) return nullptr;
  for (DirectUICore::TreeListNode* child : parent->children) {
    if (child->key == key) return child;
  }
  return nullptr;
}

// Finds only what AddTopGroupRow and AddChannel entered, which are top-level rows, and only by
// exact key. Store rows inside a tour group are not in the map and are reached with ChildByKey.
DirectUICore::TreeListNode* CPollList::FindFolder(const std::wstring& key) const {
  auto found = keyMap_.find(key);
  return found == keyMap_.end() ? nullptr : found->second;
}

// Climbs from a control inside a row, such as its button, through the parents until one is the row
// of a node.
DirectUICore::TreeListNode* CPollList::NodeOfRow(const DirectUICore::CControlUI* row) const {
  for (const DirectUICore::CControlUI* up = row; up; up = up->GetParent()) {
    if (DirectUICore::TreeListNode* node = FindNode(up)) return node;
  }
  return nullptr;
}

// Parent before children, the order in which the rows stand in the flat list.
void CPollList::CollectRows(DirectUICore::TreeListNode* node, std::vector<DirectUICore::CControlUI*>& rows) const {
  if (node->row) rows.push_back(node->row);
  for (DirectUICore::TreeListNode* child : node->children) CollectRows(child, rows);
}

// Expects the node to be the last top-level one, as it is right after being added. Its whole
// subtree of rows moves with it.
void CPollList::MoveTopLevel(DirectUICore::TreeListNode* node, int position) {
  auto& tops = GetRootNode()->children;
  // Negative means stay at the end. So does an index at or past the node's own: with three groups
  // counting the new one, positions 0 and 1 move it and 2 leaves it.
  if (position < 0 || static_cast<size_t>(position) + 1 >= tops.size()) return;
  DirectUICore::TreeListNode* before = tops[static_cast<size_t>(position)];
  const int at = GetItemIndex(before->row);
  std::vector<DirectUICore::CControlUI*> rows;
  CollectRows(node, rows);
  // Each row goes right after the one placed before it: a group with two rows below it, moved to
  // list index 4, takes 4, 5 and 6.
  for (size_t i = 0; i < rows.size(); ++i) SetItemIndex(rows[i], at + static_cast<int>(i));
  // The node stood last, so taking it out shifts nothing before it and position still names the
  // same place.
  tops.erase(std::remove(tops.begin(), tops.end(), node), tops.end());
  tops.insert(tops.begin() + position, node);
}

DirectUICore::TreeListNode* CPollList::AddTopGroupRow(const std::wstring& name, int online, size_t total) {
  DirectUICore::TreeListNode* node = AddFolderRow(nullptr, kPollGroupLayout, name, false);
  if (!node) return nullptr;
  keyMap_[name] = node;
  node->row->ApplyAttributeList(L"bordersize=\"1\" bordercolor=\"#FFE2E2E2\" bkcolor=\"#FFF4F4F4\" ");
  node->row->SetUserData(L"Menu");
  ShowGroupCount(node, name, online, total);
  return node;
}

void CPollList::ShowGroupCount(DirectUICore::TreeListNode* node, const std::wstring& name, int online, size_t total) {
  if (auto* text = Part(node, L"GroupName")) {
    const std::wstring shown = PollCountText(name, online, total);
    text->SetText(shown);
    text->SetToolTip(shown);
  }
}

void CPollList::AddTourGroup(int position, const PollGroup& group) {
  const std::wstring name = GroupNameOf(group);
  DirectUICore::TreeListNode* node = AddTopGroupRow(name, group.onlineCount, group.channels.size());
  if (!node) return;
  // This label stands in for GroupName while the group is pending, and carries the name without
  // the count.
  if (auto* load = Part(node, L"GroupNameLoad")) {
    load->SetText(name);
    load->SetToolTip(name);
  }
  for (const PollChannel& channel : group.channels) {
    const std::wstring storeKey = std::to_wstring(channel.storeId);
    // The channel's own store row, whatever order the channels come in.
    DirectUICore::TreeListNode* store = ChildByKey(node, storeKey);
    // One store row per store id within the group: channels of stores 7, 9, 7 give two store rows,
    // the first with two devices.
    if (!store) {
      store = AddFolderRow(node, kPollGroupLayout, storeKey, false);
      if (!store) continue;
      storeRows_.emplace_back(name, channel.storeId);
      if (auto* text = Part(store, L"GroupName")) {
        text->SetText(FieldToWide(channel.storeName));
        text->SetToolTip(FieldToWide(channel.storeName));
      }
    }
    DirectUICore::TreeListNode* device = AddDeviceRow(store, kPollDeviceLayout, FieldToWide(channel.serial));
    if (!device) continue;
    device->row->SetUserData(storeKey);
    if (auto* label = Part(device, L"employee")) {
      label->SetText(FieldToWide(channel.deviceName));
      label->SetToolTip(FieldToWide(channel.deviceName));
      PollTextColour(label, 1);
    }
    ShowOnlineImage(device, channel.online == 1, kListRowDest);
  }
  // Comes after the channels are added, so that their rows are there to be moved along with the
  // group.
  MoveTopLevel(node, position);
  // A group replaced or rebuilt during a pending change gets new rows in their normal look; this
  // puts the busy look back.
  auto pending = pending_.find(name);
  if (pending != pending_.end()) SetGroupPending(pending->second, name, true);
}

void CPollList::ForgetRegistry(const std::wstring& groupName) {
  storeRows_.erase(std::remove_if(storeRows_.begin(), storeRows_.end(),
                                  [&](const auto& entry) { return entry.first == groupName; }),
                   storeRows_.end());
}

int CPollList::TopLevelPosition(const std::wstring& name) const {
  const auto& tops = const_cast<CPollList*>(this)->GetRootNode()->children;
  for (size_t i = 0; i < tops.size(); ++i) {
    if (PollNameMatches(tops[i]->key, name)) return static_cast<int>(i);
  }
  return -1;
}

void CPollList::ReplaceTourGroup(const std::wstring& name, const PollGroup& group) {
  // Read before the removal, since the old row is what tells the place. Replacing the second of
  // three groups gives 1, and the new row goes back in between the other two. A name not found
  // puts the group at the top.
  const int position = TopLevelPosition(name);
  RemoveGroup(name);
  AddTourGroup(position < 0 ? 0 : position, group);
}

void CPollList::RemoveGroup(const std::wstring& name) {
  RemoveNode(TopLevelRow(name));
  ForgetRegistry(name);
}

// Only the shown text changes. The node keeps its key, so later lookups still need the old one.
void CPollList::SetGroupText(const std::wstring& key, const std::wstring& text) {
  if (auto* label = Part(FindFolder(key), L"GroupName")) label->SetText(text);
}

void CPollList::SetGroupState(const std::wstring& key, int state) {
  DirectUICore::TreeListNode* node = FindFolder(key);
  // A group without children keeps its present colour.
  if (!node || node->children.empty()) return;
  PollTextColour(Part(node, L"GroupName"), state);
}

void CPollList::SetChannelState(const std::wstring& groupKey, const std::wstring& serial, int state) {
  DirectUICore::TreeListNode* group = TopLevelRow(groupKey);
  if (!group) return;
  // Looks under each store row of the group. Where the serial is missing, the null passes through
  // Part and PollTextColour without effect.
  for (DirectUICore::TreeListNode* store : group->children) {
    PollTextColour(Part(ChildByKey(store, serial), L"employee"), state);
  }
}

void CPollList::SetChannelOnline(const std::wstring& groupKey, const std::wstring& serial, bool online) {
  DirectUICore::TreeListNode* group = TopLevelRow(groupKey);
  if (!group) return;
  for (DirectUICore::TreeListNode* store : group->children) {
    if (DirectUICore::TreeListNode* device = ChildByKey(store, serial)) ShowOnlineImage(device, online, kListRowDest);
  }
}

// A task id of -1 counts as not pending, whatever the flag says. The entry is stored before the
// row is looked up, so a change is remembered even for a group that has no row yet.
void CPollList::SetGroupPending(int taskId, const std::wstring& name, bool pending) {
  if (pending && taskId != -1) {
    pending_[name] = taskId;
  } else {
    pending_.erase(name);
  }
  DirectUICore::TreeListNode* node = FindFolder(name);
  auto* anim = dynamic_cast<DirectUICore::CAnimationUI*>(Part(node, L"RecordAnim"));
  // Past this point the node and its row are known to exist, because Part finds nothing without
  // them.
  if (!anim) return;
  const bool busy = pending && taskId != -1;
  node->row->SetEnabled(!busy);
  // A busy group is closed and disabled. It stays closed when the task ends; only the row's own
  // look is restored.
  if (busy) SetChildVisible(node, false);
  anim->SetVisible(busy);
  if (busy) {
    anim->PlayAnimation();
  } else {
    anim->StopAnimation();
  }
  if (auto* icon = Part(node, L"GroupIcon")) icon->SetVisible(!busy);
  if (auto* text = Part(node, L"GroupName")) text->SetVisible(!busy);
  if (auto* load = Part(node, L"GroupNameLoad")) load->SetVisible(busy);
}

void CPollList::FinishTask(int taskId) {
  for (const auto& [name, task] : pending_) {
    if (task == taskId) {
      // A copy is needed because SetGroupPending erases the very map entry that name refers to.
      // The loop has to end after that for the same reason.
      const std::wstring finished = name;
      SetGroupPending(taskId, finished, false);
      return;
    }
  }
}

int CPollList::GetPendingTask(const std::wstring& name) const {
  auto found = pending_.find(name);
  return found == pending_.end() ? -1 : found->second;
}

bool CPollList::CheckGroupsReady(std::wstring* text, const std::vector<std::wstring>& names) const {
  const std::wstring separator = LangText("STRING_LIST_SEPARATOR");
  std::wstring joined;
  for (const std::wstring& name : names) {
    // With groups A, B and C asked for and A and C pending, the joined text is A, the separator,
    // C.
    if (pending_.count(name)) joined += (joined.empty() ? L"" : separator) + name;
  }
  if (text) text->clear();
  if (joined.empty()) return true;
  if (text) *text = LangFormatText("STRING_POLL_CONFIG_LOADING_TIP", joined);
  return false;
}

void CPollList::AddMyListGroup(int position, const MyListGroup& group) {
  const std::wstring name = FieldToWide(group.name);
  DirectUICore::TreeListNode* node = AddTopGroupRow(name, group.onlineCount, group.channels.size());
  if (!node) return;
  AddMyListChannels(node, group);
  MoveTopLevel(node, position);
}

void CPollList::AddMyListChannels(DirectUICore::TreeListNode* node, const MyListGroup& group) {
  for (const MyListChannel& channel : group.channels) {
    DirectUICore::TreeListNode* device = AddDeviceRow(node, kPollDeviceLayout, FieldToWide(channel.serial));
    if (!device) continue;
    device->row->SetUserData(FieldToWide(channel.storeKey));
    const std::wstring shown = FieldToWide(channel.storeName) + L"-" + FieldToWide(channel.deviceName);
    if (auto* label = Part(device, L"employee")) {
      label->SetText(shown);
      label->SetToolTip(shown);
      PollTextColour(label, 1);
    }
    ShowOnlineImage(device, channel.online == 1, kListRowDest);
  }
}

bool CPollList::RenewMyListGroup(const MyListGroup& group) {
  const std::wstring name = FieldToWide(group.name);
  DirectUICore::TreeListNode* node = FindFolder(name);
  if (!node) return false;
  // A copy, because RemoveNode changes node->children during the loop.
  const std::vector<DirectUICore::TreeListNode*> channels = node->children;
  for (DirectUICore::TreeListNode* channel : channels) RemoveNode(channel);
  ShowGroupCount(node, name, group.onlineCount, group.channels.size());
  AddMyListChannels(node, group);
  return true;
}

void CPollList::ShowMyListGroups(const std::vector<MyListGroup>& groups) {
  std::vector<std::wstring> names, shown, opened;
  for (const MyListGroup& group : groups) names.push_back(FieldToWide(group.name));
  // Keys and open state are taken before RemoveAll, which takes the nodes away.
  for (const DirectUICore::TreeListNode* top : GetRootNode()->children) {
    shown.push_back(top->key);
    if (top->expanded) opened.push_back(top->key);
  }
  // Names and order must both match exactly; a group added, removed, renamed or moved leads to the
  // full rebuild.
  if (names == shown) {
    for (const MyListGroup& group : groups) RenewMyListGroup(group);
    return;
  }
  RemoveAll();
  for (const MyListGroup& group : groups) AddMyListGroup(-1, group);
  // An opened group that is no longer in the list is not found, and SetChildVisible ignores the
  // null.
  for (const std::wstring& name : opened) SetChildVisible(FindFolder(name), true);
}

void CPollList::ReplaceMyListGroup(const std::wstring& name, const MyListGroup& group) {
  const int position = TopLevelPosition(name);
  RemoveGroup(name);
  AddMyListGroup(position < 0 ? 0 : position, group);
}

void CPollList::SetDeviceOnline(const std::wstring& groupKey, const std::wstring& serial, bool online) {
  // My-list devices sit right under their group, with no store level to search as in
  // SetChannelOnline.
  if (DirectUICore::TreeListNode* device = ChildByKey(FindFolder(groupKey), serial)) {
    ShowOnlineImage(device, online, kListRowDest);
  }
}

void CPollList::MoveDevice(const std::wstring& groupKey, const std::wstring& serial, int index) {
  DirectUICore::TreeListNode* group = FindFolder(groupKey);
  DirectUICore::TreeListNode* device = ChildByKey(group, serial);
  if (!device || index < 0) return;
  auto& children = group->children;
  children.erase(std::remove(children.begin(), children.end(), device), children.end());
  // The index counts places after the device was taken out: moving A to 2 in A, B, C leaves B, C
  // and gives B, C, A. A larger index means the end.
  children.insert(children.begin() + std::min(static_cast<size_t>(index), children.size()), device);
  // Renumbers all rows below the group's own, since the tree order alone does not move them: with
  // the group at 4, its devices take 5, 6, 7.
  int at = GetItemIndex(group->row);
  for (DirectUICore::TreeListNode* child : children) {
    std::vector<DirectUICore::CControlUI*> rows;
    CollectRows(child, rows);
    for (DirectUICore::CControlUI* row : rows) SetItemIndex(row, ++at);
  }
}

bool CPollList::AddChannel(const PollChannel& channel) {
  const std::wstring storeKey = std::to_wstring(channel.storeId);
  DirectUICore::TreeListNode* store = FindFolder(storeKey);
  if (!store) {
    store = AddFolderRow(nullptr, kManagerStoreLayout, storeKey, true);
    if (!store) return false;
    keyMap_[storeKey] = store;
    if (auto* text = Part(store, L"GroupName")) {
      text->SetText(FieldToWide(channel.storeName));
      text->SetToolTip(FieldToWide(channel.storeName));
    }
    if (auto* remove = Part(store, L"BtnDelStore")) remove->SetTag(PollNodeTag(store));
  }
  const std::wstring serial = FieldToWide(channel.serial);
  // A serial is shown once per store; a second add changes nothing and reports false.
  if (ChildByKey(store, serial)) return false;
  DirectUICore::TreeListNode* device = AddDeviceRow(store, kManagerDeviceLayout, serial);
  if (!device) return false;
  if (auto* label = Part(device, L"employee")) {
    label->SetText(FieldToWide(channel.deviceName));
    label->SetToolTip(FieldToWide(channel.deviceName));
  }
  ShowOnlineImage(device, channel.online == 1, kManagerRowDest);
  if (auto* remove = Part(device, L"BtnDelDevice")) remove->SetTag(PollNodeTag(device));
  return true;
}

void CPollList::ForgetKeys(DirectUICore::TreeListNode* node) {
  for (DirectUICore::TreeListNode* child : node->children) ForgetKeys(child);
  auto found = keyMap_.find(node->key);
  // A child's key may equal the key of another top-level row, so an entry goes only if it points
  // to this very node.
  if (found != keyMap_.end() && found->second == node) keyMap_.erase(found);
}

bool CPollList::RemoveNode(DirectUICore::TreeListNode* node) {
  if (!node || node == GetRootNode() || !node->parent) return false;
  // The keys have to go first, while the subtree can still be walked; otherwise FindFolder could
  // return a removed node.
  ForgetKeys(node);
  return CTreeListUI::RemoveNode(node);
}

void CPollList::SetChildVisible(DirectUICore::TreeListNode* node, bool expand) {
  // No change means no work, and the root is never opened or closed here.
  if (!node || node == GetRootNode() || node->expanded == expand) return;
  SetExpanded(node, expand);
  SetIcon(node);
}

// pending_ is kept on purpose of the rule above: AddTourGroup reads it to mark a group that is
// added again.
void CPollList::RemoveAll() {
  keyMap_.clear();
  storeRows_.clear();
  CTreeListUI::RemoveAll();
}

DirectUICore::CControlUI* CreatePollListControl(const std::wstring& className) {
  std::wstring lower = className;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  // The name was lowered first, so the literal compared with it has to stay in lower case.
  return lower == L"polllist" ? new CPollList() : nullptr;
}
