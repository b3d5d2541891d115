/*
 * Keeps a tree of group rows with device rows under them, built from two XML layouts, and updates
 * icons, labels, tooltips, order and visibility in place. Groups are found by a decimal text key
 * through `index_`; a device is then found by its serial among that group's direct children, so a
 * group must be added before its devices. Expand states read at construction are applied as group
 * rows are created. During a search all group rows are first hidden and recorded in
 * `searchHidden_`, and each reported match then takes itself and its ancestors out of that set.
 */
#include "devices/monitor_list.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cwctype>

#include "devices/device_list_support.h"
#include "base/stores/org_group.h"

namespace {

constexpr const wchar_t* kListOpenIcon = L"file='GROUP_OPEN_ICON.png'";
constexpr const wchar_t* kListClosedIcon = L"file='GROUP_CLOSE_ICON.png'";
constexpr int kListTooltipWidth = 300;

// Reports through `known` whether the state is in the table, because the returned 0 alone does not
// tell the caller to leave the colour as it is.
DWORD ListStateColour(int state, bool* known) {
  static const std::pair<int, DWORD> kColours[] = {{0, 0xFF000000}, {1, 0xFFA5AE37}, {2, 0xFF317DF4}, {3, 0xFF999999}};
  for (const auto& [value, colour] : kColours) {
    if (value == state) {
      *known = true;
      return colour;
    }
  }
  *known = false;
  return 0;
}

}  // namespace

// The remembered states have to be loaded before the first group row is added, since AddGroupRow
// looks them up only once, at creation.
CMonitorList::CMonitorList() { ReadExpandStateFile(ExpandStateFilePath(), memory_); }

void* CMonitorList::GetInterface(LPCWSTR name) {
  if (std::wstring_view(name) == L"MonitorList") return this;
  return CTreeListUI::GetInterface(name);
}

DirectUICore::CControlUI* CMonitorList::CreateControl(LPCWSTR) { return nullptr; }

// Accepts a null node and a node without a row, so callers can pass a failed lookup straight in
// and test just the result.
DirectUICore::CControlUI* CMonitorList::Part(DirectUICore::TreeListNode* node, const wchar_t* name) const {
  if (!node || !node->row) return nullptr;
  auto* container = static_cast<DirectUICore::CContainerUI*>(node->row->GetInterface(L"Container"));
  return container ? container->FindSubControl(name) : nullptr;
}

// The open icon needs both flags: a group without children shows the closed icon even while it is
// marked expanded.
void CMonitorList::SetGroupIcon(DirectUICore::TreeListNode* node) {
  if (auto* icon = Part(node, L"GroupIcon")) icon->SetBkImage(node->folder && node->expanded ? kListOpenIcon : kListClosedIcon);
}

DirectUICore::TreeListNode* CMonitorList::AddGroupRow(const CGroup& group, DirectUICore::TreeListNode* parent) {
  // The layout file is named only until one row has been built; later rows reuse what the builder
  // has loaded. The flag is set after success, so a failed first load is tried again with the file
  // name.
  DirectUICore::CControlUI* row =
      groupBuilt_ ? groupBuilder_.Create(this, GetManager()) : groupBuilder_.Create(L"GROUP_ITEM.xml", this, GetManager());
  if (!row) return nullptr;
  groupBuilt_ = true;
  // The id goes through uint32_t, so -1 becomes "4294967295". Lookups by group key and the
  // remembered expand states must use this same spelling.
  const std::wstring key = std::to_wstring(static_cast<uint32_t>(group.id));
  const bool folder = !group.children.empty() || !group.devices.empty();
  DirectUICore::TreeListNode* node = AddNode(row, parent, folder, key);
  if (!node) {
    // Without a node the row has not joined the tree, so it is freed here.
    delete row;
    return nullptr;
  }
  auto remembered = memory_.find(key);
  // Only rows with a parent take the remembered state; a top row keeps the one AddNode gave it.
  if (parent && remembered != memory_.end()) node->expanded = remembered->second != 0;
  SetGroupIcon(node);
  if (auto* name = Part(node, L"GroupName")) name->SetText(group.name);
  // A new row shows only if its parent is both expanded and visible itself; a parent without a row
  // counts as visible. Parents therefore need their final state before children are added.
  const bool parentShown = !parent || (parent->expanded && (!parent->row || parent->row->IsVisible()));
  row->SetVisible(parentShown);
  index_[key] = node;
  // Keeps a pointer to the caller's group, which UpdateGroupLabel reads later, so the group must
  // outlive this entry.
  groups_[key] = &group;
  return node;
}

// Picks one of four images from the shared and online flags; the text colour depends on online
// alone.
void CMonitorList::ShowDeviceIcon(DirectUICore::TreeListNode* node, bool shared, bool online) {
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(Part(node, L"employee"));
  if (!label) return;
  const wchar_t* image = online ? (shared ? L"file='ON_VIRTUAL.png' dest='3,11,18,26'" : L"file='ON_LINE.png' dest='3,11,18,26'")
                                : (shared ? L"file='OFF_VIRTUAL.png' dest='3,11,18,26'" : L"file='OFF_LINE.png' dest='3,11,18,26'");
  label->SetBkImage(image);
  label->SetTextColor(online ? 0xFF525252 : 0xFF999999);
}

// Returns null when the group has no row yet. It does not look for an existing row with the same
// serial; AddOrRemoveDevice makes that check.
DirectUICore::TreeListNode* CMonitorList::AddDeviceRow(const std::wstring& groupKey, const CDeviceItem& device) {
  auto parent = index_.find(groupKey);
  if (parent == index_.end()) return nullptr;
  DirectUICore::CControlUI* row = deviceBuilt_ ? deviceBuilder_.Create(this, GetManager())
                                               : deviceBuilder_.Create(L"DEVICE_ITEM.xml", this, GetManager());
  if (!row) return nullptr;
  deviceBuilt_ = true;
  DirectUICore::TreeListNode* node = AddNode(row, parent->second, false, device.serial);
  if (!node) {
    delete row;
    return nullptr;
  }
  // A group that was empty when added was created as a non-folder. RevealBelow and SetChildVisible
  // act on this flag, so it has to be set with the first device.
  parent->second->folder = true;
  // The flag column doubles as the indent: its width grows with the level, and SetTalkIndicator
  // relies on the same formula.
  if (auto* flag = Part(node, L"employeeFlag")) flag->SetFixedWidth(node->level * kIndent + 1);
  if (auto* label = Part(node, L"employee")) {
    label->SetText(device.name);
    label->SetToolTip(device.name);
  }
  HubletDevice* module = GetDevicePtr();
  // With no device module the row starts as offline.
  const bool online = module && module->IsDeviceOnlineBySn(vexbase::WideToUtf8(device.serial)) != 0;
  ShowDeviceIcon(node, device.shared, online);
  row->SetVisible(parent->second->expanded && (!parent->second->row || parent->second->row->IsVisible()));
  deviceTexts_.push_back(device.serial);
  return node;
}

// Walks the whole subtree, not just the direct children, because a marked group may sit several
// levels down.
void CMonitorList::HideSearchHidden(DirectUICore::TreeListNode* node) {
  for (DirectUICore::TreeListNode* child : node->children) {
    if (child->row && searchHidden_.count(child)) child->row->SetVisible(false);
    HideSearchHidden(child);
  }
}

void CMonitorList::SetChildVisible(DirectUICore::TreeListNode* node, bool expanded) {
  // Nothing happens when the state already matches, so `expanded` must still hold the old value on
  // entry; it is updated only after SetExpanded.
  if (!node || node == GetRootNode() || node->expanded == expanded) return;
  SetExpanded(node, expanded);
  node->expanded = expanded;
  if (node->folder) SetGroupIcon(node);
  // Opening a branch must not bring back groups that the running search has filtered out, so they
  // are hidden again afterwards.
  if (expanded) HideSearchHidden(node);
}

// Must run with true before matches are reported, as it collapses, marks and hides every group
// row, including those already revealed. Switching back unmarks and shows them, still collapsed;
// the remembered expand states are not reapplied here.
void CMonitorList::OnSearchModeChanged(bool searching) {
  for (const auto& [key, node] : index_) {
    if (node->parent != GetRootNode() && node->parent) SetExpanded(node, false);
    node->expanded = false;
    if (searching) {
      searchHidden_.insert(node);
    } else {
      searchHidden_.erase(node);
    }
    SetGroupIcon(node);
    if (node->row) node->row->SetVisible(!searching);
  }
}

// Opens every group between the node and the root, since a match inside a closed or hidden group
// would stay out of sight. The `seen` set ends the walk if the parent links form a loop.
void CMonitorList::RevealAncestors(DirectUICore::TreeListNode* node) {
  std::set<const DirectUICore::TreeListNode*> seen;
  for (DirectUICore::TreeListNode* up = node->parent; up && up != GetRootNode() && seen.insert(up).second; up = up->parent) {
    searchHidden_.erase(up);
    up->expanded = true;
    if (up->row) up->row->SetVisible(true);
    SetGroupIcon(up);
  }
}

void CMonitorList::RevealBelow(DirectUICore::TreeListNode* node) {
  for (DirectUICore::TreeListNode* child : node->children) {
    // Descends through subgroups only; device rows are left as they are.
    if (!child->folder) continue;
    searchHidden_.erase(child);
    child->expanded = true;
    if (child->row) child->row->SetVisible(true);
    SetGroupIcon(child);
    RevealBelow(child);
  }
}

void CMonitorList::ShowGroupMatch(const std::wstring& groupKey) {
  auto found = index_.find(groupKey);
  if (found == index_.end()) return;
  DirectUICore::TreeListNode* node = found->second;
  searchHidden_.erase(node);
  node->expanded = true;
  if (node->row) node->row->SetVisible(true);
  SetGroupIcon(node);
  RevealAncestors(node);
  RevealBelow(node);
}

DirectUICore::TreeListNode* CMonitorList::DeviceNodeOf(const std::wstring& groupKey, const std::wstring& deviceKey) const {
  auto group = index_.find(groupKey);
  if (group == index_.end()) return nullptr;
  for (DirectUICore::TreeListNode* child : group->second->children) {
    // Folders are skipped so that a subgroup whose numeric key equals a serial is not taken for a
    // device.
    if (!child->folder && child->key == deviceKey) return child;
  }
  return nullptr;
}

void CMonitorList::ShowDeviceMatch(const std::wstring& groupKey, const std::wstring& deviceKey) {
  DirectUICore::TreeListNode* node = DeviceNodeOf(groupKey, deviceKey);
  if (!node) return;
  searchHidden_.erase(node);
  if (node->row) node->row->SetVisible(true);
  RevealAncestors(node);
}

// The label shown may differ from the group's name; the tooltip uses the stored name and falls
// back to the label only when no group is known.
void CMonitorList::UpdateGroupLabel(const std::wstring& groupKey, const std::wstring& label) {
  auto found = index_.find(groupKey);
  if (found == index_.end()) return;
  DirectUICore::CControlUI* name = Part(found->second, L"GroupName");
  if (!name) return;
  name->SetText(label);
  const CGroup* group = groups_[groupKey];
  std::wstring tip = group ? group->name : label;
  if (group && found->second->level > 1) {
    std::vector<std::wstring> path;
    std::set<const CGroup*> seen{group};
    // Collects the ancestors outermost first and leaves out the group itself: a group under
    // Berlin, which is under Europe, gets "Europe\Berlin". `seen` guards against a loop in the
    // parent links.
    for (const CGroup* up = group->parent; up && seen.insert(up).second; up = up->parent) path.insert(path.begin(), up->name);
    std::wstring joined;
    for (const std::wstring& part : path) joined += (joined.empty() ? L"" : L"\\") + part;
    tip = LangTextWithName("STRING_NAME_MTP", group->name) + LangTextWithName("STRING_ORG_MTP", joined);
  }
  name->SetToolTip(tip);
  name->SetToolTipWidth(kListTooltipWidth);
}

void CMonitorList::SetDeviceStateColour(const std::wstring& groupKey, const std::wstring& deviceKey, int state) {
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(Part(DeviceNodeOf(groupKey, deviceKey), L"employee"));
  if (!label) return;
  bool known = false;
  const DWORD colour = ListStateColour(state, &known);
  // An unknown state keeps the present text colour, though the label is still repainted.
  if (known) label->SetTextColor(colour);
  label->Invalidate();
}

void CMonitorList::SetDeviceOnlineState(const std::wstring& groupKey, const std::wstring& deviceKey, bool shared,
                                         bool online) {
  if (DirectUICore::TreeListNode* node = DeviceNodeOf(groupKey, deviceKey)) ShowDeviceIcon(node, shared, online);
}

void CMonitorList::SetDeviceViewerCount(const std::wstring& groupKey, const CDeviceItem& device, int count) {
  DirectUICore::CControlUI* label = Part(DeviceNodeOf(groupKey, device.serial), L"employee");
  if (!label) return;
  std::wstring text = LangTextWithName("STRING_PERSON_MTP", device.name);
  // Only the first "%d" is replaced: "Door (%d)" with a count of 3 becomes "Door (3)". A text
  // without the placeholder is shown unchanged.
  const size_t at = text.find(L"%d");
  if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(count));
  label->SetText(text);
  label->SetToolTip(text);
}

void CMonitorList::SetTalkIndicator(const std::wstring& groupKey, const std::wstring& deviceKey, bool on) {
  DirectUICore::TreeListNode* node = DeviceNodeOf(groupKey, deviceKey);
  DirectUICore::CControlUI* flag = Part(node, L"employeeFlag");
  if (!flag) return;
  if (!on) return flag->SetBkImage(L"");
  // Repeats the column width set in AddDeviceRow, so the 16-pixel icon ends at the right edge,
  // next to the name. For a width of 41 the target is 25,0,41,16.
  const int right = node->level * kIndent + 1;
  flag->SetBkImage(L"file='bluetooth.png' dest='" + std::to_wstring(right - 16) + L",0," + std::to_wstring(right) + L",16'");
}

void CMonitorList::AddOrRemoveDevice(const std::wstring& groupKey, const CDeviceItem& device, bool add) {
  DirectUICore::TreeListNode* existing = DeviceNodeOf(groupKey, device.serial);
  if (add) {
    // Adding a serial the group already has leaves the existing row untouched.
    if (!existing) AddDeviceRow(groupKey, device);
    return;
  }
  if (!existing) return;
  deviceTexts_.erase(std::remove(deviceTexts_.begin(), deviceTexts_.end(), device.serial), deviceTexts_.end());
  RemoveNode(existing);
}

// The group's device rows keep their block of list elements; only their
// order inside it changes.
void CMonitorList::PlaceDeviceRows(std::vector<DirectUICore::TreeListNode*>& siblings) {
  if (siblings.empty()) return;
  // The siblings arrive in their new order, so the first one need not hold the lowest list
  // position and all are checked. Rows found at 7, 5 and 6 are placed at 5, 6 and 7.
  int firstRow = -1;
  for (DirectUICore::TreeListNode* sibling : siblings) {
    const int row = GetItemIndex(sibling->row);
    if (row >= 0 && (firstRow < 0 || row < firstRow)) firstRow = row;
  }
  for (size_t i = 0; i < siblings.size(); ++i) SetItemIndex(siblings[i]->row, firstRow < 0 ? 0 : firstRow + static_cast<int>(i));
}

void CMonitorList::MoveDevice(const std::wstring& groupKey, const std::wstring& deviceKey, int newIndex, int) {
  DirectUICore::TreeListNode* node = DeviceNodeOf(groupKey, deviceKey);
  if (!node || !node->parent) return;
  std::vector<DirectUICore::TreeListNode*>& siblings = node->parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), node);
  // The index counts positions after the node has been taken out: moving A to 2 in A B C D gives B
  // C A D. Clamping to the old size minus one keeps the insertion within the shortened list, so 99
  // puts A last.
  const int clamped = std::clamp(newIndex, 0, static_cast<int>(siblings.size()) - 1);
  siblings.erase(at);
  siblings.insert(siblings.begin() + clamped, node);
  PlaceDeviceRows(siblings);
}

// The named device rows first, in the given order; rows the order does not
// name keep their order after them.
void CMonitorList::ReorderDevices(const std::wstring& groupKey, const std::vector<std::wstring>& order) {
  const auto found = index_.find(groupKey);
  if (found == index_.end()) return;
  std::vector<DirectUICore::TreeListNode*>& children = found->second->children;
  std::vector<DirectUICore::TreeListNode*> sorted;
  for (const std::wstring& serial : order) {
    auto match = std::find_if(children.begin(), children.end(), [&](const DirectUICore::TreeListNode* child) {
      // A row already taken is passed over, so a serial repeated in the order cannot list the same
      // row twice. Serials without a row are ignored: for A B C D, the order C, X, A gives C A B
      // D.
      return child->key == serial && std::find(sorted.begin(), sorted.end(), child) == sorted.end();
    });
    if (match != children.end()) sorted.push_back(*match);
  }
  for (DirectUICore::TreeListNode* child : children)
    if (std::find(sorted.begin(), sorted.end(), child) == sorted.end()) sorted.push_back(child);
  children = sorted;
  PlaceDeviceRows(children);
}

// The maps and the search set hold node pointers, so they must be emptied together with the rows.
// `memory_` stays, and groups added afterwards get their remembered state again.
void CMonitorList::RemoveAll() {
  CTreeListUI::RemoveAll();
  index_.clear();
  groups_.clear();
  deviceTexts_.clear();
  searchHidden_.clear();
}

// Compares a lower-cased copy, so the class name matches in any case; other names give null.
DirectUICore::CControlUI* CreateMonitorListControl(const std::wstring& className) {
  std::wstring lower = className;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return lower == L"monitorlist" ? new CMonitorList() : nullptr;
}
