/*
 * Keeps a tree of groups and devices and lays it out as the flat rows of a list control. nodes_
 * owns the nodes, root_ is the top without a row, and the tag of each row points back to its node.
 * A row enters the list at once when its owner is open and listed; otherwise it waits outside
 * until Expand inserts it, and after that closing only hides it. The searches only reveal rows, so
 * FilterAll(true) must hide the tree before them. Collecting walks the tree rather than the list,
 * so closed groups count and filtered ones do not.
 */
#include "base/stores/monitor_ref_list.h"

#include <strings.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cwchar>

#include "base/stores/device_file.h"
#include "base/helpers/formats.h"
#include "base/helpers/pinyin_search.h"

namespace {

using DirectUICore::CControlUI;

// A null row, or one that is no container, gives null, so callers need to test only the result.
// The cast is there because the lookup is made on a non-const container.
CControlUI* RefSub(const CControlUI* row, const wchar_t* name) {
  auto* container = row ? dynamic_cast<DirectUICore::CContainerUI*>(const_cast<CControlUI*>(row)) : nullptr;
  return container ? container->FindSubControl(name) : nullptr;
}

int RefRowIndex(const CControlUI* row) {
  auto* item = dynamic_cast<const DirectUICore::IListItemUI*>(row);
  return item ? item->GetIndex() : -1;
}

}  // namespace

// SetChildVisible refuses the root, so it stays open.
CMonitorRefList::CMonitorRefList() { root_.expanded = true; }

// A row that never entered the list has no other owner and is deleted here. Listed rows are left
// to the base class, and deleting them too would free them twice.
CMonitorRefList::~CMonitorRefList() {
  for (const auto& node : nodes_) {
    if (!node->inList) delete node->row;
  }
}

LPCWSTR CMonitorRefList::GetClass() const { return L"MonitorRefListUI"; }

void* CMonitorRefList::GetInterface(LPCWSTR name) {
  if (name && wcscasecmp(name, kClassName) == 0) return this;
  return CListUI::GetInterface(name);
}

// The first row of a layout loads it by name; later rows come from the kept builder without naming
// it again.
CControlUI* CMonitorRefList::BuildRow(const wchar_t* layout) {
  std::unique_ptr<DirectUICore::CDialogBuilder>& builder = builders_[layout];
  if (!builder) {
    builder = std::make_unique<DirectUICore::CDialogBuilder>();
    return builder->Create(layout);
  }
  return builder->Create();
}

bool CMonitorRefList::RowShown(const RefNode* node) const { return node == &root_ || node->shown; }

void CMonitorRefList::Show(RefNode* node, bool shown) {
  node->shown = shown;
  if (node->row) node->row->SetVisible(shown);
}

// The last row that the node or anything below it occupies, hidden rows included, or -1 when none
// is listed. With the node at 4, children at 5 and 6 and a grandchild at 7 the result is 7, so the
// next sibling belongs at 8.
int CMonitorRefList::LastListIndex(const RefNode* node) const {
  int last = node->inList ? RefRowIndex(node->row) : -1;
  for (const RefNode* child : node->children) last = std::max(last, LastListIndex(child));
  return last;
}

void CMonitorRefList::Indent(RefNode* node) {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->row);
  if (!row) return;
  RECT inset = row->GetInset();
  // Added to the inset the layout already has, so this must run just once per row. With a step of
  // 22, a node of level 2 moves 44 to the right.
  inset.left += levelIndent_ * node->level;
  row->SetInset(inset);
}

// Takes over the row: it ends up in the list, waits with its node, or is deleted when the list
// refuses it. After a null result the caller must not touch the row again. A null parent means the
// top level.
RefNode* CMonitorRefList::AddRow(RefNode* parent, CControlUI* row, bool group, const std::wstring& key, bool first) {
  if (!row) return nullptr;
  RefNode* owner = parent ? parent : &root_;
  auto node = std::make_unique<RefNode>();
  node->level = owner->level + 1;
  node->group = group;
  node->key = key;
  node->row = row;
  node->parent = owner;
  row->SetTag(reinterpret_cast<uint64_t>(node.get()));
  Show(node.get(), owner == &root_ || (owner->expanded && RowShown(owner)));
  Indent(node.get());
  // Below the root, a row goes in directly only when all earlier siblings are in. Otherwise it
  // would land ahead of waiting ones, so it waits too and InsertChildRows later places them in
  // tree order.
  const bool insertNow =
      owner == &root_ ||
      (owner->inList && owner->expanded && owner->insertedChildren == static_cast<int32_t>(owner->children.size()));
  if (insertNow) {
    // For an owner at row 2 whose subtree ends at row 5, a first child goes to 3 and an appended
    // one to 6.
    const int at = first ? (owner == &root_ ? 0 : RefRowIndex(owner->row) + 1) : LastListIndex(owner) + 1;
    if (!AddAt(row, at)) {
      delete row;
      return nullptr;
    }
    node->inList = true;
    ++owner->insertedChildren;
  }
  RefNode* added = node.get();
  if (first) {
    owner->children.insert(owner->children.begin(), added);
  } else {
    owner->children.push_back(added);
  }
  nodes_.push_back(std::move(node));
  return added;
}

void CMonitorRefList::SetIcon(RefNode* node, bool open) {
  if (CControlUI* icon = RefSub(node->row, L"GroupIcon")) icon->SetBkImage(open ? openIcon_ : closedIcon_);
}

RefNode* CMonitorRefList::AddGroupNode(RefNode* parent, const RefGroupEntry& entry) {
  CControlUI* row = BuildRow(L"GROUP_REF_ITEM.xml");
  RefNode* node = AddRow(parent, row, true, std::to_wstring(entry.id), false);
  if (!node) return nullptr;
  // Open from the start, so subgroups added next enter the list at once. The first device added
  // below closes the group again.
  node->expanded = true;
  node->withIcon = entry.withIcon;
  SetIcon(node, entry.withIcon);
  if (CControlUI* name = RefSub(row, L"GroupName")) {
    name->SetText(entry.name);
    name->SetToolTip(entry.name);
  }
  if (CControlUI* add = RefSub(row, L"BtnAddGroup")) add->SetTag(reinterpret_cast<uint64_t>(node));
  keyIndex_[node->key] = node;
  if (entry.searchable) searchable_.push_back(node);
  return node;
}

RefNode* CMonitorRefList::AddDeviceNode(RefNode* parent, bool enabled, const RefDeviceEntry& entry) {
  RefNode* owner = parent ? parent : &root_;
  if (owner != &root_) {
    // Closing the owner before AddRow keeps the device row out of the list until the group is
    // opened. This happens for each device added, so a group that was open in between closes
    // again.
    SetChildVisible(owner, false);
    SetIcon(owner, false);
  }
  CControlUI* row = BuildRow(L"DEVICE_REF_ITEM.xml");
  RefNode* node = AddRow(owner, row, false, entry.key, false);
  if (!node) return nullptr;
  if (CControlUI* label = RefSub(row, L"employee")) {
    label->SetBkImage(entry.image);
    label->SetText(entry.name);
    label->SetToolTip(entry.secondName.empty() ? entry.name : entry.secondName + L"-" + entry.name);
    // The collecting methods read this tag back as an id, so a disabled device yields 0.
    label->SetTag(enabled ? entry.tag : 0);
    // ReadChannel reads this text back as the online field.
    label->SetUserData(entry.selectable ? L"1" : L"0");
  }
  row->SetEnabled(enabled);
  return node;
}

RefNode* CMonitorRefList::AddStoreNode(RefNode* parent, const RefStoreEntry& entry) {
  // Set before AddRow, which indents by it. The value stays for rows of other kinds added to this
  // list later.
  levelIndent_ = 22;
  // Dropping the kept builder makes BuildRow load the layout afresh for each store row.
  builders_.erase(entry.device ? L"DEVICE_STORE_ITEM.xml" : L"GROUP_STORE_ITEM.xml");
  CControlUI* row = BuildRow(entry.device ? L"DEVICE_STORE_ITEM.xml" : L"GROUP_STORE_ITEM.xml");
  RefNode* node = AddRow(parent, row, !entry.device, entry.key, false);
  if (!node) return nullptr;
  node->withIcon = !entry.device;
  if (!entry.device) SetIcon(node, false);
  keyIndex_[node->key] = node;
  if (entry.searchable) searchable_.push_back(node);
  if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(RefSub(row, L"chkEmployee"))) {
    box->SetCheck(entry.checked, false);
    box->SetText(entry.text);
    box->SetToolTip(entry.text);
    box->SetTag(reinterpret_cast<uint64_t>(node));
  }
  return node;
}

RefNode* CMonitorRefList::AddCashGroupNode(RefNode* parent, const RefGroupEntry& entry) {
  CControlUI* row = BuildRow(L"GROUP_CASH_ITEM.xml");
  RefNode* node = AddRow(parent, row, true, std::to_wstring(entry.id), false);
  if (!node) return nullptr;
  node->withIcon = entry.withIcon;
  SetIcon(node, false);
  if (CControlUI* name = RefSub(row, L"GroupName")) {
    name->SetText(entry.name);
    name->SetToolTip(entry.name);
  }
  keyIndex_[node->key] = node;
  if (entry.searchable) searchable_.push_back(node);
  return node;
}

RefNode* CMonitorRefList::AddCashDeviceNode(RefNode* parent, const RefCashDeviceEntry& entry) {
  CControlUI* row = BuildRow(L"DEVICE_CASH_ITEM.xml");
  RefNode* node = AddRow(parent, row, false, entry.key, entry.first);
  if (!node) return nullptr;
  if (CControlUI* box = RefSub(row, L"employee")) {
    box->SetText(entry.name);
    box->SetToolTip(entry.name);
    box->SetTag(entry.tag);
    box->SetUserData(entry.online ? L"1" : L"0");
  }
  return node;
}

// When a key was added twice, the later node is found. Rows from AddDeviceNode and
// AddCashDeviceNode are not indexed; they are found through the children of their group, as in
// SetDeviceState.
RefNode* CMonitorRefList::FindNode(const std::wstring& key) const {
  const auto it = keyIndex_.find(key);
  return it == keyIndex_.end() ? nullptr : it->second;
}

// Compares row pointers and never reads the tag, so it can also tell whether a row belongs to this
// tree.
RefNode* CMonitorRefList::NodeOfRow(const CControlUI* row) const {
  if (!row) return nullptr;
  for (const auto& node : nodes_) {
    if (node->row == row) return node.get();
  }
  return nullptr;
}

void CMonitorRefList::SetGroupIcons(const std::wstring& open, const std::wstring& closed) {
  openIcon_ = open;
  closedIcon_ = closed;
}

void CMonitorRefList::InsertChildRows(RefNode* node) {
  int at = RefRowIndex(node->row) + 1;
  for (RefNode* child : node->children) {
    if (!child->inList) {
      if (!AddAt(child->row, at)) continue;
      child->inList = true;
    }
    if (child->expanded && !child->children.empty()) InsertChildRows(child);
    // An open child brings its own rows along, so the next position is measured again. For a node
    // at row 3, a first child at 4 with two rows at 5 and 6 puts the second child at 7.
    at = LastListIndex(child) + 1;
  }
  node->insertedChildren = static_cast<int32_t>(node->children.size());
}

// Rows are visited from top to bottom, so a parent's visibility is settled before its children ask
// for it. Closing hides the whole range but leaves the expanded flags below alone, so reopening
// shows the inner groups as they were.
void CMonitorRefList::ShowSubtreeRows(RefNode* node, bool expand) {
  const int first = RefRowIndex(node->row) + 1;
  const int last = LastListIndex(node);
  for (int index = first; index <= last; ++index) {
    CControlUI* row = GetItemAt(index);
    auto* rowNode = row ? reinterpret_cast<RefNode*>(row->GetTag()) : nullptr;
    if (!rowNode) continue;
    Show(rowNode, expand && rowNode->parent->expanded && RowShown(rowNode->parent) && !rowNode->filtered);
  }
}

void CMonitorRefList::Expand(RefNode* node, bool expand) {
  // Set before the rows are touched, because ShowSubtreeRows decides by this flag.
  node->expanded = expand;
  if (node->withIcon) SetIcon(node, expand);
  // With its own row hidden or not listed, a node changes only its flag and icon. Callers that
  // want its rows must therefore show the node first.
  if (!node->inList || !RowShown(node) || node->children.empty()) return;
  const bool pending =
      std::any_of(node->children.begin(), node->children.end(), [](const RefNode* child) { return !child->inList; });
  if (expand && pending) InsertChildRows(node);
  ShowSubtreeRows(node, expand);
}

void CMonitorRefList::SetChildVisible(RefNode* node, bool expand) {
  // A node already in the wanted state is left alone. Open bypasses this check by calling Expand,
  // since a search has to redo the rows of a node that is already marked open.
  if (!node || node == &root_ || node->expanded == expand) return;
  Expand(node, expand);
}

void CMonitorRefList::ToggleRow(CControlUI* row) {
  RefNode* node = row ? reinterpret_cast<RefNode*>(row->GetTag()) : nullptr;
  // The node from the tag is used only after NodeOfRow has found the same one, so a row from
  // elsewhere, whose tag may mean something else, is ignored.
  if (!node || NodeOfRow(row) != node || node->children.empty()) return;
  SetChildVisible(node, !node->expanded);
}

void CMonitorRefList::UpdateGroupIcons(RefNode* node) {
  if (!node) return;
  if (node != &root_) {
    Show(node, !node->children.empty());
    if (!node->children.empty()) {
      const bool open = node->children.front()->inList;
      node->expanded = open;
      SetIcon(node, open);
    }
  }
  for (RefNode* child : node->children) UpdateGroupIcons(child);
}

// Reads the values back from the controls of the row and of its parent. A group, or a row without
// the device label or the parent's name label, gives false and leaves *out as it was.
bool CMonitorRefList::ReadChannel(const RefNode* node, MyListChannel* out) const {
  if (!node || node->group || !out) return false;
  const CControlUI* label = RefSub(node->row, L"employee");
  const CControlUI* store = node->parent ? RefSub(node->parent->row, L"GroupName") : nullptr;
  if (!label || !store) return false;
  *out = MyListChannel{};
  WideToField(store->GetText(), out->storeName);
  WideToField(label->GetText(), out->deviceName);
  WideToField(node->key, out->serial);
  WideToField(node->parent->key, out->storeKey);
  out->online = label->GetUserData() == L"1" ? 1 : 0;
  out->deviceId = static_cast<int32_t>(label->GetTag());
  const CControlUI* tel = RefSub(node->row, L"lbtel");
  // The telephone label is optional; without it the mark is 0.
  out->telephoneMark = tel && tel->GetTag() == 1 ? 1 : 0;
  return true;
}

void CMonitorRefList::CollectInto(const RefNode* node, std::vector<const RefNode*>& rows) const {
  for (const RefNode* child : node->children) {
    // A filtered group is skipped with everything below it, so during a search only revealed rows
    // are collected.
    if (child->filtered) continue;
    if (child->group) {
      CollectInto(child, rows);
    } else {
      rows.push_back(child);
    }
  }
}

// A null node means the whole tree. Rows that ReadChannel cannot read are left out, so the result
// can be shorter than the number of device rows.
std::vector<MyListChannel> CMonitorRefList::CollectDevices(RefNode* node) const {
  std::vector<const RefNode*> rows;
  CollectInto(node ? node : &root_, rows);
  std::vector<MyListChannel> out;
  for (const RefNode* row : rows) {
    MyListChannel record{};
    if (ReadChannel(row, &record)) out.push_back(record);
  }
  return out;
}

std::vector<PollChannel> CMonitorRefList::CollectStoreRecords(RefNode* node) const {
  std::vector<const RefNode*> rows;
  CollectInto(node ? node : &root_, rows);
  std::vector<PollChannel> out;
  for (const RefNode* row : rows) {
    const CControlUI* label = RefSub(row->row, L"employee");
    const CControlUI* store = row->parent ? RefSub(row->parent->row, L"GroupName") : nullptr;
    if (!label || !store) continue;
    PollChannel record{};
    WideToField(store->GetText(), record.storeName);
    WideToField(label->GetText(), record.deviceName);
    WideToField(row->key, record.serial);
    record.online = label->GetUserData().empty() ? 0 : 1;
    // The tag that ReadChannel takes as deviceId is stored as storeId here, so what it means
    // depends on the tag given when the row was added.
    record.storeId = static_cast<int32_t>(label->GetTag());
    out.push_back(record);
  }
  return out;
}

// A pattern with a non-ASCII character must occur literally in the text; a pure ASCII one goes to
// the search helper instead.
bool CMonitorRefList::TextMatches(const std::wstring& text, const std::wstring& pattern) {
  if (HasNonAsciiChar(pattern)) return text.find(pattern) != std::wstring::npos;
  return IsSearchMatch(text, pattern);
}

// The filter is cleared and the row shown first, because Expand returns early for a hidden row.
// Children that are still filtered stay hidden. The icon is set again since Expand skips it for
// nodes without withIcon.
void CMonitorRefList::Open(RefNode* node) {
  node->filtered = false;
  Show(node, true);
  Expand(node, true);
  SetIcon(node, true);
}

// The ancestors are collected from the bottom up but opened from the top down: each one can insert
// and show its children only when its own row is listed and shown. For a device in group B below
// group A, A opens first, then B, then the device appears.
void CMonitorRefList::RevealAncestors(RefNode* node) {
  std::vector<RefNode*> chain;
  for (RefNode* up = node->parent; up && up != &root_; up = up->parent) chain.push_back(up);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) Open(*it);
  node->filtered = false;
  Show(node, true);
}

void CMonitorRefList::RevealDescendants(RefNode* node) {
  for (RefNode* child : node->children) {
    child->filtered = false;
    // Shown before Expand for the same reason as in Open.
    Show(child, true);
    if (!child->children.empty()) {
      Expand(child, true);
      RevealDescendants(child);
    }
  }
}

bool CMonitorRefList::SearchGroups(const std::wstring& pattern) {
  bool matched = false;
  for (RefNode* group : searchable_) {
    const CControlUI* name = RefSub(group->row, L"GroupName");
    if (name && TextMatches(name->GetText(), pattern)) {
      // A matched store shows its channels, so that its add button has
      // them to add.
      RevealAncestors(group);
      Open(group);
      RevealDescendants(group);
      matched = true;
      continue;
    }
    // Reached only when the group's own name did not match. Siblings that do not match keep their
    // filter flag, so the group opens with just the matching channels.
    for (RefNode* child : group->children) {
      const CControlUI* label = RefSub(child->row, L"employee");
      if (!label || !TextMatches(label->GetText(), pattern)) continue;
      RevealAncestors(child);
      matched = true;
    }
  }
  return matched;
}

// Tests only the check box text of the searchable rows; devices below them are not compared, but a
// match reveals them all.
bool CMonitorRefList::SearchEmployees(const std::wstring& pattern) {
  bool matched = false;
  for (RefNode* group : searchable_) {
    const CControlUI* box = RefSub(group->row, L"chkEmployee");
    if (!box || !TextMatches(box->GetText(), pattern)) continue;
    RevealAncestors(group);
    Open(group);
    RevealDescendants(group);
    matched = true;
  }
  return matched;
}

void CMonitorRefList::FilterSubtree(RefNode* node, bool flag) {
  for (RefNode* child : node->children) {
    child->filtered = flag;
    // Hidden for either flag value: clearing the filter gives back a closed tree, not the one that
    // was open before the search.
    Show(child, false);
    if (child->group) {
      child->expanded = false;
      SetIcon(child, false);
    }
    FilterSubtree(child, flag);
  }
}

// With true the top groups disappear as well; with false they are shown again, closed. Rows are
// only hidden, so they keep their places in the list and a search can reveal them without
// inserting them again.
void CMonitorRefList::FilterAll(bool flag) {
  for (RefNode* child : root_.children) {
    child->filtered = flag;
    if (!child->group) continue;
    child->expanded = false;
    SetIcon(child, false);
    Show(child, !flag);
    FilterSubtree(child, flag);
  }
}

// Looks only at the direct children of the group, and an unknown group or device changes nothing.
// A state other than 1, 2 or 3 keeps the present colour and just redraws the label.
void CMonitorRefList::SetDeviceState(const std::wstring& groupKey, const std::wstring& deviceKey, int state) {
  RefNode* group = FindNode(groupKey);
  if (!group) return;
  for (RefNode* child : group->children) {
    if (child->key != deviceKey) continue;
    auto* label = dynamic_cast<DirectUICore::CLabelUI*>(RefSub(child->row, L"employee"));
    if (!label) return;
    if (state == 1) label->SetTextColor(0xFF000000);
    if (state == 2) label->SetTextColor(0xFFA5AE37);
    if (state == 3) label->SetTextColor(0xFF2AA1E4);
    label->Invalidate();
    return;
  }
}

// Waiting rows are deleted while the nodes can still tell which ones they are. The base class then
// drops the listed rows, and only afterwards do the nodes go, because the row tags point to them.
// The layout builders and the indent step are kept for the next fill.
void CMonitorRefList::RemoveAll() {
  for (const auto& node : nodes_) {
    if (!node->inList) delete node->row;
    node->row = nullptr;
  }
  CListUI::RemoveAll();
  nodes_.clear();
  root_.children.clear();
  root_.insertedChildren = 0;
  keyIndex_.clear();
  searchable_.clear();
}

// The name is compared without regard to case; any other class name gives null.
DirectUICore::CControlUI* CreateRefListControl(LPCWSTR className) {
  if (className && wcscasecmp(className, CMonitorRefList::kClassName) == 0) return new CMonitorRefList();
  return nullptr;
}
