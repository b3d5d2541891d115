/*
 * Shows the organisation cache as a virtual list of group and device rows. BuildFromOrgTree and
 * AddStoreDevices create nodes that point at cache entries, and GetCount and FillElements walk the
 * visible nodes and bind them to a small set of reused row controls. Rows hand presses and
 * activation back to the tree, which changes node flags, asks the business layer for details and
 * saves the open groups. Filters and search work on the nodes' hidden and expanded flags and then
 * refresh. Nodes hold plain entry pointers, so OnNodesClearing has to run before the cache frees
 * its entries.
 */
#include "devices/group_device_tree.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cwctype>
#include <set>

#include "devices/device_list_filters.h"
#include "devices/device_list_support.h"
#include "devices/expand_state_file.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"
#include "base/helpers/pinyin_search.h"
#include "video/video_play_controller.h"

namespace {

constexpr int kRightStoreReports = 135;
// A press on this group is neither remembered nor a reason to save.
constexpr int32_t kUnsavedGroupId = 2;
constexpr int kIndentPixels = 15;
constexpr int kTooltipWidth = 300;

std::wstring GroupIdText(uint32_t id) { return std::to_wstring(id); }

// Answers null for a row that is no container or lacks the part, so each caller tests the result
// and a layout may leave parts out.
DirectUICore::CControlUI* RowPart(DirectUICore::CControlUI* row, const wchar_t* name) {
  auto* container = static_cast<DirectUICore::CContainerUI*>(row->GetInterface(L"Container"));
  return container ? container->FindSubControl(name) : nullptr;
}

// Collects the names from the parent upward and joins them in reverse: a shop under "North" under
// "Company" gives "Company\North", without the shop itself. The seen set ends the walk if the
// parent links form a loop.
std::wstring AncestorPath(const CGroup& group) {
  std::vector<std::wstring> names;
  std::set<const CGroup*> seen{&group};
  for (const CGroup* up = group.parent; up && seen.insert(up).second; up = up->parent) names.push_back(up->name);
  std::wstring path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += L'\\';
    path += *it;
  }
  return path;
}

// A non-ASCII pattern is matched as an exact substring; an ASCII one goes through IsSearchMatch.
bool DeviceNameMatches(const std::wstring& name, const std::wstring& pattern, bool nonAscii) {
  return nonAscii ? name.find(pattern) != std::wstring::npos : IsSearchMatch(name, pattern);
}

}  // namespace

// --- rows --------------------------------------------------------------

void* GroupDeviceElement::GetInterface(LPCWSTR name) {
  if (std::wstring_view(name) == L"GroupDeviceElement") return this;
  return CListContainerElementUI::GetInterface(name);
}

void GroupDeviceElement::DoEvent(DirectUICore::TEventUI& event) {
  // The tree gets the press first and the event then goes on to the base class, while the hover of
  // a group row and the right-button release return early.
  if (event.type == DirectUICore::UIEVENT_BUTTONDOWN && IsEnabled() && GetOwner() && node_ && tree_) {
    GroupDeviceNode* pressed = node_;
    if (pressed->kind == GroupDeviceNode::kGroup) {
      tree_->OnGroupPressed(*static_cast<GroupNode*>(pressed));
    } else {
      tree_->OnDevicePressed(*static_cast<DeviceNode*>(pressed));
    }
  }
  if (event.type == DirectUICore::UIEVENT_MOUSEENTER && node_ && node_->kind == GroupDeviceNode::kGroup) {
    // A group row tells its page and the list, not its own hover look.
    if (GetManager()) GetManager()->SendNotify(this, L"mouseenter");
    if (IsEnabled() && GetOwner()) {
      GetOwner()->DoEvent(event);
      Invalidate();
    }
    return;
  }
  if (event.type == DirectUICore::UIEVENT_RBUTTONUP && GetManager()) {
    GetManager()->SendNotify(this, L"rbuttonup", event.mouse.x, event.mouse.y);
    return;
  }
  CListContainerElementUI::DoEvent(event);
}

bool GroupDeviceElement::Activate() {
  // Activating a group row opens nothing; just the base class reacts.
  if (node_ && tree_ && node_->kind == GroupDeviceNode::kDevice && IsEnabled())
    tree_->OnDeviceActivated(*static_cast<DeviceNode*>(node_));
  return CListContainerElementUI::Activate();
}

// Row controls are reused for other nodes, so binding sets the parts afresh, including hiding the
// report icon and clearing the selection.
void GroupNode::Bind(DirectUICore::CControlUI* row) {
  auto* element = static_cast<GroupDeviceElement*>(row->GetInterface(L"GroupDeviceElement"));
  if (auto* type = dynamic_cast<DirectUICore::CTabLayoutUI*>(RowPart(row, L"lyType"))) type->SelectItem(0);
  if (auto* icon = RowPart(row, L"GroupIcon"))
    icon->SetBkImage(expanded ? L"file='GROUP_OPEN_ICON.png'" : L"file='GROUP_CLOSE_ICON.png'");
  // Level 2 gives 31 pixels. Devices use level * 15 - 14, so a device on level 3 also gets 31 and
  // lines up with the group above it.
  if (auto* padding = RowPart(row, L"conPadding")) padding->SetFixedWidth(level * kIndentPixels + 1);
  std::wstring text;
  if (data) {
    const int online = data->CountOnlineDevices();
    const int total = data->CountDevices();
    AppContext* context = GetAppContext();
    // With 7 of 10 devices online the label shows 7/10, or 3/10 when the device filter is 2 and
    // offline devices are counted. A group with children also gets its store count, as in 7/10/4.
    const int first = context && context->nDeviceFilter == 2 ? total - online : online;
    text = data->name + L"   " + std::to_wstring(first) + L"/" + std::to_wstring(total);
    if (!data->children.empty()) text += L"/" + std::to_wstring(data->CountStores());
  }
  if (auto* report = RowPart(row, L"StoreReportIcon")) {
    HubletMain* main = GetMainPtr();
    report->SetVisible(data && data->IsStore() && main && main->GetStoreReportFlag(data->id) != 0);
    // The tag tells whoever handles the icon which store it belongs to, since the row may show
    // another one later.
    report->SetTag(data ? static_cast<uint64_t>(static_cast<uint32_t>(data->id)) : 0);
  }
  if (auto* name = RowPart(row, L"GroupName")) {
    name->SetText(text);
    name->SetToolTipWidth(kTooltipWidth);
    std::wstring tip = data ? data->name : std::wstring();
    // Past level 1 the tooltip adds the ancestor path, as the same name can occur in several
    // branches.
    if (data && level > 1) tip = LangTextWithName("STRING_NAME_MTP", data->name) + LangTextWithName("STRING_ORG_MTP", AncestorPath(*data));
    name->SetToolTip(tip);
  }
  if (element) {
    element->SetNode(this);
    element->Select(false);
  }
}

void GroupNode::SetExpanded(bool flag) {
  // Compares with the old flag, so it has to come before the assignment: a store asks for its
  // details when it goes from closed to open, not when it was open already.
  if (!expanded && flag && data && data->IsStore() && tree) tree->RequestStoreDetails(*data);
  expanded = flag;
  for (TreeNode* child = firstChild; child; child = child->nextSibling) child->SetExpanded(flag);
}

void DeviceNode::Bind(DirectUICore::CControlUI* row) {
  auto* element = static_cast<GroupDeviceElement*>(row->GetInterface(L"GroupDeviceElement"));
  if (auto* type = dynamic_cast<DirectUICore::CTabLayoutUI*>(RowPart(row, L"lyType"))) type->SelectItem(1);
  // The lower bound of 0 matters on level 0, where the formula gives -14.
  if (auto* padding = RowPart(row, L"conPadding")) padding->SetFixedWidth(std::max(0, level * kIndentPixels - 14));
  if (!data) return;
  if (auto* flag = RowPart(row, L"employeeFlag")) {
    HubletMain* main = GetMainPtr();
    // The device text is limited to 127 bytes before the lookup, and the binding is looked up by
    // store, text and channel together.
    std::string deviceText = vexbase::WideToUtf8(data->deviceText).substr(0, 127);
    const bool bound = main && main->FindTymbrBind(data->storeId, deviceText.c_str(), data->channelId) != 0;
    flag->SetBkImage(bound ? L"file='bluetooth.png'" : L"");
  }
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(RowPart(row, L"employee"))) {
    std::wstring text = data->name;
    // A negative count means that no viewer count is shown. With 3 viewers the language text gets
    // the name for "%s" and then 3 for its first "%d".
    if (data->viewers >= 0) {
      text = LangTextWithName("STRING_PERSON_MTP", data->name);
      const size_t d = text.find(L"%d");
      if (d != std::wstring::npos) text.replace(d, 2, std::to_wstring(data->viewers));
    }
    label->SetText(text);
    label->SetToolTip(text);
    static const std::pair<int, DWORD> kStateColours[] = {
        {1, 0xFF000000}, {2, 0xFFA5AE37}, {3, 0xFF317DF4}, {4, 0xFF999999}};
    for (const auto& [state, colour] : kStateColours) {
      if (data->state == state) label->SetTextColor(colour);
    }
    const wchar_t* image = data->online ? (data->shared ? L"file='ON_VIRTUAL.png' dest='3,14,18,29'"
                                                        : L"file='ON_LINE.png' dest='3,14,18,29'")
                                        : (data->shared ? L"file='OFF_VIRTUAL.png' dest='3,14,18,29'"
                                                        : L"file='OFF_LINE.png' dest='3,14,18,29'");
    label->SetBkImage(image);
  }
  if (element) {
    element->SetNode(this);
    element->Select(false);
  }
}

// --- the tree ----------------------------------------------------------

GroupDeviceTree::GroupDeviceTree() {
  // The tree is its own data source: the list asks it for the count and has it fill the rows.
  SetDataSource(this);
  SetItemHeight(kRowHeight);
  // Read before any node exists, so that AddGroupNode can apply the remembered states while it
  // builds.
  LoadExpandState();
}

GroupDeviceTree::~GroupDeviceTree() {
  // Another list may have registered itself since, so just this tree's own registration is
  // withdrawn; left in place, it would point at a destroyed object.
  if (OrgTreeCache::GetInstance()->Observer() == this) OrgTreeCache::GetInstance()->SetObserver(nullptr);
  SetDataSource(nullptr);
}

void* GroupDeviceTree::GetInterface(LPCWSTR name) {
  if (std::wstring_view(name) == L"GroupDeviceList") return this;
  return CVirtualListUI::GetInterface(name);
}

DirectUICore::CControlUI* GroupDeviceTree::CreateControl(LPCWSTR className) {
  // A null class name counts as empty and so yields no control; lower-casing makes the match
  // independent of case.
  std::wstring lower = className ? className : L"";
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  // The row layout's root is the toolkit's list row, which the tree's rows
  // replace (so the layout also builds without the tree).
  const bool row = lower == L"groupdeviceelement" || lower == L"listcontainerelement";
  return row ? new GroupDeviceElement(this) : nullptr;
}

DirectUICore::CControlUI* GroupDeviceTree::CreateElement() {
  // One builder per process: the row layout is read once.
  static DirectUICore::CDialogBuilder* builder = new DirectUICore::CDialogBuilder();
  static bool built = false;
  DirectUICore::CControlUI* row = built ? builder->Create(this, GetManager()) : builder->Create(L"GROUP_DEVICE_ITEM.xml", this, GetManager());
  // Set only once a row came out, so a failed first read of the layout is tried again on the next
  // call.
  if (row) built = true;
  return row;
}

// The root is no row and is not counted. The walk passes over each visible node, so the cost grows
// with the number of rows on show.
int GroupDeviceTree::GetCount() {
  if (!root_) return 0;
  int count = 0;
  for (TreeNode* node = root_->NextVisible(); node; node = node->NextVisible()) ++count;
  return count;
}

void GroupDeviceTree::FillElements(const std::vector<DirectUICore::CControlUI*>& rows, int firstIndex) {
  if (!root_) return;
  TreeNode* node = root_.get();
  // One step more than the index, because the walk starts on the root: index 0 takes one step,
  // index 4 takes five.
  for (int step = 0; step < firstIndex + 1; ++step) {
    node = node->NextVisible();
    if (!node) return;
  }
  for (DirectUICore::CControlUI* row : rows) {
    auto* element = static_cast<GroupDeviceElement*>(row->GetInterface(L"GroupDeviceElement"));
    // A control that is no tree row is skipped without using up a node, so no node is lost from
    // the sequence.
    if (!element) continue;
    if (node) {
      element->SetVisible(true);
      node->Bind(element);
      node = node->NextVisible();
    } else {
      // Surplus rows lose their node as well as their visibility, so no event can reach a node
      // they showed earlier.
      element->SetNode(nullptr);
      element->Select(false);
      element->SetVisible(false);
    }
  }
}

// The index is keyed by the unsigned form of the id, so lookups and inserts must both cast the
// same way.
GroupNode* GroupDeviceTree::FindGroupNode(int32_t id) const {
  auto found = groupIndex_.find(static_cast<uint32_t>(id));
  return found == groupIndex_.end() ? nullptr : found->second;
}

// Can run again on a filled tree: the root and known groups are kept and missing ones are added.
// Stores remembered as open are appended to expandedStores for the caller.
void GroupDeviceTree::BuildFromOrgTree(std::vector<int32_t>& expandedStores) {
  if (!root_) root_ = std::make_unique<GroupNode>(nullptr, this);
  root_->expanded = true;
  for (CGroup* top : OrgTreeCache::GetInstance()->GetRootGroups()) {
    std::vector<const CGroup*> path;
    AddGroupNode(top, root_.get(), expandedStores, path);
  }
  // Done after the nodes are added, because the top groups are shown open whatever state was
  // remembered for them.
  for (TreeNode* child = root_->firstChild; child; child = child->nextSibling) child->expanded = true;
  Refresh(false);
}

void GroupDeviceTree::AddGroupNode(CGroup* entry, GroupNode* parent, std::vector<int32_t>& expandedStores,
                                   std::vector<const CGroup*>& path) {
  // A walk down the cache's links ends at a node already on its path.
  if (std::find(path.begin(), path.end(), entry) != path.end()) return;
  // One node per group id: a group reached again keeps its first parent, and only its remembered
  // state is applied once more.
  GroupNode* node = FindGroupNode(entry->id);
  if (!node) {
    auto created = std::make_unique<GroupNode>(entry, this);
    node = created.get();
    parent->AppendChild(node);
    groupIndex_[static_cast<uint32_t>(entry->id)] = node;
    // nodes_ owns the node, while the parent link and the index hold plain pointers, so all of
    // them have to be dropped together.
    nodes_.push_back(std::move(created));
  }
  auto remembered = expandMemory_.find(GroupIdText(static_cast<uint32_t>(entry->id)));
  if (remembered != expandMemory_.end()) {
    node->expanded = remembered->second != 0;
    // The store is reported only if it was left open and the user has the listening right.
    if (node->expanded && entry->IsStore() && DeviceListUserHasRight(kRightListeningBinds)) expandedStores.push_back(entry->id);
  }
  // The path holds just the ancestors of the current entry, so it is popped on the way back. With
  // links A, B, A the walk stops at the second A.
  path.push_back(entry);
  for (CGroup* child : entry->children) AddGroupNode(child, node, expandedStores, path);
  path.pop_back();
}

void GroupDeviceTree::AddStoreDevices(CGroup* store) {
  GroupNode* node = store ? FindGroupNode(store->id) : nullptr;
  if (!node) return;
  bool added = false;
  for (CDeviceItem* device : store->devices) {
    // Channels arrive in batches and this method may run repeatedly for one store; devices that
    // already have a node are skipped.
    if (deviceIndex_.count(device)) continue;
    deviceIndex_[device] = true;
    auto created = std::make_unique<DeviceNode>(device, this);
    node->AppendChild(created.get());
    nodes_.push_back(std::move(created));
    added = true;
  }
  // A store opened before its channels arrived asked the details of none:
  // the new channels' states and viewer counts are asked now.
  if (added && node->expanded && store->IsStore()) RequestStoreDetails(*store);
}

// Visits the groups in the index's order, not the tree's, so a visit must not rely on parents
// coming first. The root is not in the index.
template <class Visit>
void GroupDeviceTree::ForEachGroupNode(Visit visit) const {
  for (const auto& [id, node] : groupIndex_) visit(*node);
}

// Device flags are left alone here; the filter passes set them for the groups they examine.
void GroupDeviceTree::HideAllGroups() {
  ForEachGroupNode([](GroupNode& node) { node.hidden = true; });
}

// Clears the hidden flag from the node up to the root, since a match under a hidden ancestor would
// not be seen. Search also opens the way to the match, while the filters keep the open states as
// they are. The seen set ends the walk on a parent loop.
void GroupDeviceTree::RevealWithAncestors(TreeNode* node, bool expand) {
  std::set<TreeNode*> seen;
  for (TreeNode* up = node; up && seen.insert(up).second; up = up->parent) {
    up->hidden = false;
    if (expand) up->expanded = true;
  }
}

// Opens the top groups so that what the filter left is not tucked under a closed first level.
// Search does without this, as it has already opened its matches.
void GroupDeviceTree::EndFilter() {
  if (root_) {
    for (TreeNode* child = root_->firstChild; child; child = child->nextSibling) child->expanded = true;
  }
  Refresh(true);
}

void GroupDeviceTree::ShowAll() {
  // The root is owned by root_ and not listed in nodes_, so it needs its own reset.
  if (root_) root_->hidden = false;
  for (auto& node : nodes_) node->hidden = false;
  EndFilter();
}

void GroupDeviceTree::ShowDevicesByState(bool online) {
  HideAllGroups();
  // Looks at the direct devices of every group, not just of stores: with one of three devices
  // online, the online pass shows the group with that one device. A group without a match
  // reappears only as an ancestor of one that has.
  ForEachGroupNode([this, online](GroupNode& group) {
    bool shown = false;
    for (TreeNode* child = group.firstChild; child; child = child->nextSibling) {
      auto* device = static_cast<GroupDeviceNode*>(child);
      // Children can be groups too, so the kind is tested before the cast to DeviceNode.
      if (device->kind != GroupDeviceNode::kDevice) continue;
      const bool show = static_cast<DeviceNode*>(device)->data->online == online;
      device->hidden = !show;
      shown = shown || show;
    }
    if (shown) RevealWithAncestors(&group, false);
  });
  EndFilter();
}

void GroupDeviceTree::ShowOnlineOnly() { ShowDevicesByState(true); }

void GroupDeviceTree::ShowOfflineOnly() { ShowDevicesByState(false); }

void GroupDeviceTree::ApplyFilters() {
  AppContext* context = GetAppContext();
  const int online = context ? context->nDeviceFilter : 0;
  const int storeType = GetDeviceListFilters().storeType;
  const std::vector<int32_t>& tags = GetTymbrList();
  // With no filter on, the pass below would still hide stores that have no devices, so everything
  // is shown directly.
  if (online == 0 && storeType == 0 && tags.empty()) return ShowAll();
  HideAllGroups();
  ForEachGroupNode([&](GroupNode& group) {
    if (!group.data || !group.data->IsStore()) return;
    const CGroup& store = *group.data;
    // A store must pass the type test, the tag test and then have a device in the wanted state; an
    // early return leaves it hidden by HideAllGroups.
    if ((storeType == 1 && store.storeType != 2) || (storeType == 2 && store.storeType == 2)) return;
    if (!tags.empty() && std::find(tags.begin(), tags.end(), store.id) == tags.end()) return;
    bool shown = false;
    for (TreeNode* child = group.firstChild; child; child = child->nextSibling) {
      auto* device = static_cast<GroupDeviceNode*>(child);
      if (device->kind != GroupDeviceNode::kDevice) continue;
      const bool isOnline = static_cast<DeviceNode*>(device)->data->online;
      const bool show = online == 0 || (online == 1 && isOnline) || (online == 2 && !isOnline);
      device->hidden = !show;
      shown = shown || show;
    }
    if (shown) RevealWithAncestors(&group, false);
  });
  EndFilter();
}

bool GroupDeviceTree::Search(const std::wstring& pattern, std::vector<int32_t>& stores) {
  const bool nonAscii = HasNonAsciiChar(pattern);
  HideAllGroups();
  bool matched = false;
  ForEachGroupNode([&](GroupNode& group) {
    if (!group.data || !group.data->IsStore()) return;
    const CGroup& store = *group.data;
    // The store code is matched as an exact substring even for an ASCII pattern, unlike the name.
    bool storeMatches = DeviceNameMatches(store.name, pattern, nonAscii) ||
                        (!store.storeCode.empty() && store.storeCode.find(pattern) != std::wstring::npos);
    bool deviceMatched = false;
    for (TreeNode* child = group.firstChild; child; child = child->nextSibling) {
      auto* device = static_cast<GroupDeviceNode*>(child);
      if (device->kind != GroupDeviceNode::kDevice) continue;
      // A store that matches itself shows all its devices, otherwise just the matching ones are
      // shown.
      const bool show = storeMatches || DeviceNameMatches(static_cast<DeviceNode*>(device)->data->name, pattern, nonAscii);
      device->hidden = !show;
      deviceMatched = deviceMatched || show;
    }
    // Unlike in the filters, a store that matches by name or code is shown even if it has no
    // devices.
    if (!storeMatches && !deviceMatched) return;
    stores.push_back(store.id);
    // This sets the expanded flags directly and so asks for no store details; the caller gets the
    // ids of the shown stores instead.
    RevealWithAncestors(&group, true);
    matched = true;
  });
  Refresh(true);
  return matched;
}

void GroupDeviceTree::QueryStoreReports() {
  if (!DeviceListUserHasRight(kRightStoreReports)) return;
  std::vector<int32_t> ids;
  // Goes through every remembered group, closed ones included, and collects the stores directly
  // below it.
  for (const auto& [key, flag] : expandMemory_) {
    GroupNode* node = nullptr;
    // Keys come from a file, and stoul throws on text that is no number or is too large; such a
    // key is skipped.
    try {
      node = FindGroupNode(static_cast<int32_t>(std::stoul(key)));
    } catch (const std::exception&) {
      continue;
    }
    if (!node || !node->data || node->data->IsStore()) continue;
    for (const CGroup* child : node->data->children) {
      if (child->IsStore()) ids.push_back(child->id);
    }
  }
  HubletMain* main = GetMainPtr();
  if (!ids.empty() && main) main->StoresHaveReport(&ids);
}

template <class Visit>
void GroupDeviceTree::ForEachBoundDeviceRow(Visit visit) {
  // A visit that answers false ends the walk.
  for (int i = 0; i < CListUI::GetCount(); ++i) {
    auto* element = static_cast<GroupDeviceElement*>(GetItemAt(i)->GetInterface(L"GroupDeviceElement"));
    if (!element || !element->node() || element->node()->kind != GroupDeviceNode::kDevice) continue;
    if (!visit(*element, *static_cast<DeviceNode*>(element->node()))) return;
  }
}

// Just the rows bound at the moment are redrawn; other devices of the store get their new state
// when FillElements binds them.
void GroupDeviceTree::RefreshStoreRows(CGroup* store) {
  if (!store) return;
  ForEachBoundDeviceRow([store](GroupDeviceElement& row, DeviceNode& device) {
    if (device.data && device.data->storeId == store->id) device.Bind(&row);
    return true;
  });
}

void GroupDeviceTree::RefreshDeviceRow(CDeviceItem* item) {
  ForEachBoundDeviceRow([item](GroupDeviceElement& row, DeviceNode& device) {
    // A device has one node because of deviceIndex_, so the walk ends at its first row.
    if (device.data != item) return true;
    device.Bind(&row);
    return false;
  });
}

// Climbs from a part such as an icon or label to the row that holds it. Null means the control
// lies outside the rows or its row is unbound.
GroupDeviceNode* GroupDeviceTree::NodeOfControl(DirectUICore::CControlUI* control) const {
  for (DirectUICore::CControlUI* at = control; at; at = at->GetParent()) {
    if (auto* element = static_cast<GroupDeviceElement*>(at->GetInterface(L"GroupDeviceElement"))) return element->node();
  }
  return nullptr;
}

void GroupDeviceTree::OnNodesClearing() {
  // Every entry pointer goes: unbind the rows, drop the nodes.
  for (int i = 0; i < CListUI::GetCount(); ++i) {
    if (auto* element = static_cast<GroupDeviceElement*>(GetItemAt(i)->GetInterface(L"GroupDeviceElement"))) {
      element->SetNode(nullptr);
      element->SetVisible(false);
    }
  }
  // Freed only after the rows above have let go of their nodes. The remembered open states stay,
  // so the next build restores them.
  groupIndex_.clear();
  deviceIndex_.clear();
  nodes_.clear();
  root_.reset();
}

// Asks for the states and viewer counts of the whole store, and for its listening bindings only if
// the user has that right.
void GroupDeviceTree::RequestStoreDetails(const CGroup& store) {
  const std::string id = std::to_string(store.id);
  if (HubletDevice* device = GetDevicePtr()) {
    device->GetDevicesStatus(id);
    device->RefreshDevicesViewing(id);
  }
  HubletMain* main = GetMainPtr();
  if (main && DeviceListUserHasRight(kRightListeningBinds)) main->TymbrBindList(id.c_str(), store.id);
}

void GroupDeviceTree::OnGroupPressed(GroupNode& node) {
  // Flips this group alone; subgroups keep their own flags, unlike with SetExpanded, and reappear
  // as they were.
  node.expanded = !node.expanded;
  if (node.data && node.data->IsStore() && node.expanded) RequestStoreDetails(*node.data);
  // Opening a group that is no store asks about reports for the stores directly below it, because
  // their rows are about to show the report icon.
  if (node.data && !node.data->IsStore() && node.expanded && DeviceListUserHasRight(kRightStoreReports)) {
    std::vector<int32_t> ids;
    for (const CGroup* child : node.data->children) {
      if (child->IsStore()) ids.push_back(child->id);
    }
    HubletMain* main = GetMainPtr();
    if (!ids.empty() && main) main->StoresHaveReport(&ids);
  }
  if (node.data && node.data->id != kUnsavedGroupId) {
    // The memory is updated besides the file, as a later rebuild in this session reads the memory.
    expandMemory_[GroupIdText(static_cast<uint32_t>(node.data->id))] = node.expanded ? 1 : 0;
    SaveExpandState();
  }
  Refresh(false);
}

void GroupDeviceTree::OnDevicePressed(DeviceNode& node) {
  if (!node.data) return;
  CDeviceItem& item = *node.data;
  if (HubletDevice* device = GetDevicePtr()) {
    device->GetDeviceStatus(item.deviceId, item.storeId);
    device->GetDeviceViewing(item.deviceId);
  }
  const std::string serial = vexbase::WideToUtf8(item.serial).substr(0, 127);
  AppContext* context = GetAppContext();
  if (context && (context->nCurTab == 1 || context->nReplaySource == 0)) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->GetDeviceToken(serial.c_str(), nullptr, false, nullptr);
  }
  // The serial is kept instead of the device pointer, so it remains valid after the cache has
  // freed its devices.
  currentDevice_ = item.serial;
}

void GroupDeviceTree::OnDeviceActivated(DeviceNode& node) {
  if (!node.data) return;
  CDeviceItem& item = *node.data;
  // A device that a running poll is using is not opened; the user gets a tip instead.
  if (PollGroupStore::GetInstance()->IsDeviceInRunningPoll(item.serial)) {
    ShowNotifyMsg(LangText("STRING_POLLING_TIP"));
    return;
  }
  PlayWndInfo info{};
  HubletQzSdk* player = GetQzSdkPtr();
  // The state falls back to 0 without a player or a known play state, so info is read only after a
  // successful call.
  const int state =
      player && player->GetChannelPlayState(item.storeId, item.deviceId, item.channelId, &info) ? info.emState : 0;
  const std::string serial = vexbase::WideToUtf8(item.serial).substr(0, 63);
  VideoPlayController::GetInstance()->OpenDevice(serial.c_str(), state, 1);
  if (HubletDevice* device = GetDevicePtr()) device->RequestPosBind(item.storeId);
}

std::wstring GroupDeviceTree::ExpandFilePath() const { return ExpandStateFilePath(); }

// Writes one record per group node from the nodes' current flags, not from expandMemory_, so
// states changed by a filter or search are saved along.
void GroupDeviceTree::SaveExpandState() {
  std::vector<std::pair<uint32_t, bool>> records;
  for (const auto& [id, node] : groupIndex_) records.emplace_back(id, node->expanded);
  WriteExpandStateFile(ExpandFilePath(), records);
}

void GroupDeviceTree::LoadExpandState() { ReadExpandStateFile(ExpandFilePath(), expandMemory_); }

// Maps the layout's class name to the tree, in any letter case; other names give null.
DirectUICore::CControlUI* CreateDeviceListControl(const std::wstring& className) {
  std::wstring lower = className;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return lower == L"groupdevicelist" ? new GroupDeviceTree() : nullptr;
}
