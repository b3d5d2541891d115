/*
 * Builds and filters a tree of rows in which each row element carries its Node in its tag and its
 * plain name in its user data. Rows are added closed. SetChildVisible and CollapseSubtree then
 * move the childVisible flags and the elements' visibility together, and RefreshName rewrites a
 * label from the plain name. A search decides row by row what is shown and records the rejected
 * rows in searchHidden_, which later openings consult. ClearSearch drops that filter and closes
 * the tree again.
 */
#include "inspection/records/temple_ref_list.h"

#include <vexor/directui/button.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>

#include <memory>

#include "inspection/check_list/check_row_controls.h"
#include "ui/html_escape.h"

namespace inspection {

namespace {

constexpr DWORD kGroupRowColour = 0xFFF3F3F3;
constexpr int kNameTipWidth = 550;
constexpr int kSpacerHeight = 20;

// The text is escaped before it is wrapped, so markup characters in a name cannot end the span or
// start another.
std::wstring GreySpan(const std::wstring& text) { return L"<c #525252>" + EscapeHtmlText(text) + L"</c>"; }
std::wstring OrangeSpan(const std::wstring& text) { return L"<c #ff860d>" + EscapeHtmlText(text) + L"</c>"; }

}  // namespace

CTempleRefList::CTempleRefList(DirectUICore::CPaintManagerUI* manager) : manager_(manager) {}

CTempleRefList::~CTempleRefList() = default;

LPCWSTR CTempleRefList::GetClass() const { return L"TempleRefListUI"; }

std::wstring CTempleRefList::MarkName(const std::wstring& name, const std::wstring& searchText) {
  // An empty search text must leave here: find would match it at the same place again and again,
  // and the loop below would not end.
  if (searchText.empty()) return EscapeHtmlText(name);
  std::wstring markup;
  size_t start = 0;
  bool found = false;
  // Matching runs on the plain name and the pieces are escaped afterwards, so a match cannot fall
  // inside an escape sequence. For "abcab" and "b" the loop gives grey "a", orange "b", grey "ca",
  // orange "b"; start is then 5, the name's length, so no grey tail follows.
  for (size_t at = name.find(searchText); at != std::wstring::npos; at = name.find(searchText, start)) {
    markup += GreySpan(name.substr(start, at - start)) + OrangeSpan(searchText);
    start = at + searchText.size();
    found = true;
  }
  if (!found) return EscapeHtmlText(name);
  if (start < name.size()) markup += GreySpan(name.substr(start));
  return markup;
}

CTempleRefList::Node* CTempleRefList::AddGroupNode(Node* parent, const ListItemInfo& item) {
  return AddRow(parent, item, true);
}

CTempleRefList::Node* CTempleRefList::AddTempleNode(Node* parent, const ListItemInfo& item) {
  return AddRow(parent, item, false);
}

CTempleRefList::Node* CTempleRefList::AddRow(Node* parent, const ListItemInfo& item, bool withDetail) {
  Node* owner = parent ? parent : GetRoot();
  DirectUICore::CControlUI* row = rowBuilder.Create(kRowLayout, nullptr, manager_);
  if (!row) return nullptr;
  DirectUICore::NodeData data;
  data.level = owner->data().level + 1;
  data.folder = !item.tickRow;
  data.hasChild = !item.tickRow;
  data.childVisible = false;
  data.text = item.name;
  data.listElement = row;
  auto node = std::make_unique<Node>(data);
  Node* raw = node.get();
  // A row starts visible only below the root or below an owner that is both open and visible
  // itself. New folders have childVisible false, so the rows added under them stay hidden until
  // they are opened.
  const bool ownerHidden = owner != GetRoot() && !owner->data().listElement->IsVisible();
  row->SetVisible(!(owner != GetRoot() && !owner->data().childVisible) && !ownerHidden);
  if (item.group) row->SetBkColor(kGroupRowColour);
  if (auto* line = ElementControl<DirectUICore::CContainerUI>(row, L"TempHt")) {
    // A folder at level 0 is inset by 20; a tick row at level 1 by 20 + 20 + 24 = 64.
    const int left = kIndent * data.level + kIndent + (item.tickRow ? kTickIndent : 0);
    line->SetInset(RECT{left, 12, 20, 13});
  }
  if (auto* icon = ElementControl(row, L"TempIcon")) {
    icon->SetBkImage(item.tickRow ? L"" : (item.group ? groupOpenIcon : itemOpenIcon));
  }
  if (auto* name = ElementControl<DirectUICore::CLabelUI>(row, L"TempName")) {
    const int width = item.tickRow ? 500 : (withDetail ? 550 : 514);
    name->SetMinWidth(width);
    name->SetMaxWidth(width);
    name->SetText(EscapeHtmlText(item.name));
    name->SetToolTip(item.name);
    name->SetToolTipWidth(kNameTipWidth);
  }
  if (auto* tick = ElementControl<DirectUICore::COptionUI>(row, L"ChkTemp")) {
    tick->SetVisible(item.tickRow);
    // Going through uint32_t avoids sign extension: an id of -1 is kept as 0xFFFFFFFF, and a cast
    // back to int gives -1 again. Folders get the tag and user data too, although their box is
    // hidden, because the dialog reads the template id from there.
    tick->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(item.id)));
    tick->SetUserData(std::to_wstring(item.value));
    tick->Selected(item.ticked, false);
  }
  if (withDetail) {
    if (auto* detail = ElementControl(row, L"btnShowDetail")) {
      detail->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(item.id)));
      detail->SetTagAt(1, static_cast<uint64_t>(static_cast<uint32_t>(item.value)));
    }
  }
  row->SetTag(reinterpret_cast<uint64_t>(raw));
  row->SetUserData(item.name);
  // When the list refuses the node, the row is deleted here and no id is entered, so nodesById
  // does not point at a row outside the tree.
  if (!AddNode(node, parent)) {
    delete row;
    return nullptr;
  }
  nodesById.emplace(item.id, raw);
  return raw;
}

CTempleRefList::Node* CTempleRefList::AddSpacerNode() {
  auto* row = new DirectUICore::CListContainerElementUI();
  row->SetFixedHeight(kSpacerHeight);
  DirectUICore::NodeData data;
  data.level = 0;
  data.listElement = row;
  auto node = std::make_unique<Node>(data);
  Node* raw = node.get();
  row->SetTag(reinterpret_cast<uint64_t>(raw));
  if (!AddNode(node, nullptr)) {
    delete row;
    return nullptr;
  }
  return raw;
}

void CTempleRefList::SetIcon(Node* node) {
  if (!node->data().hasChild) return;
  auto* icon = ElementControl(node->data().listElement, L"TempIcon");
  if (!icon) return;
  const bool top = node->data().level == 0;
  // The "open" icons belong to closed folders and the "close" icons to opened ones; level 0 uses
  // the group pair. Tick rows have left above and keep their empty image.
  if (node->data().childVisible) {
    icon->SetBkImage(top ? groupCloseIcon : itemCloseIcon);
  } else {
    icon->SetBkImage(top ? groupOpenIcon : itemOpenIcon);
  }
}

void CTempleRefList::RefreshName(Node* node) {
  auto* name = ElementControl<DirectUICore::CLabelUI>(node->data().listElement, L"TempName");
  if (!name) return;
  // The name is taken from the row's user data because the label may already hold markup from an
  // earlier search.
  const std::wstring plain = node->data().listElement->GetUserData();
  name->SetText(searchMode ? MarkName(plain, searchText) : EscapeHtmlText(plain));
}

// Works whatever the row's present state, unlike SetChildVisible. It also forgets the search marks
// below the node, so the next opening shows all its children.
void CTempleRefList::CollapseSubtree(Node* node) {
  node->data().childVisible = false;
  SetIcon(node);
  for (int i = 0; i < node->num_children(); ++i) {
    Node* child = node->child(i);
    if (child->data().folder) CollapseSubtree(child);
    searchHidden_.erase(child);
    child->data().listElement->SetVisible(false);
  }
}

void CTempleRefList::SetChildVisible(Node* node, bool visible) {
  if (!node || node == GetRoot() || node->data().childVisible == visible) return;
  node->data().childVisible = visible;
  SetIcon(node);
  // Below a hidden row only the flag and the icon change; the children's elements are left alone.
  if (!node->data().listElement->IsVisible() || !node->has_children()) return;
  for (int i = 0; i < node->num_children(); ++i) {
    Node* child = node->child(i);
    if (!visible) {
      if (child->data().folder) {
        // The flag is forced to true so that the recursive call passes its "no change" test and
        // really closes the child. This has to come before the child's own row is hidden, since
        // the call stops early on an invisible row.
        child->data().childVisible = true;
        SetChildVisible(child, false);
      }
      child->data().listElement->SetVisible(false);
    } else if (!IsSearchHidden(child)) {
      // Names are brought up to date only here for rows that were closed during Search or
      // ClearSearch, which do not rewrite the labels inside a collapsed subtree.
      RefreshName(child);
      child->data().listElement->SetVisible(true);
    }
  }
}

bool CTempleRefList::Matches(const Node* node) const {
  return node->data().listElement->GetUserData().find(searchText) != std::wstring::npos;
}

// A folder: collapsed when it matches itself, opened when something below
// matches, else hidden. True when shown.
bool CTempleRefList::SearchFolder(Node* node) {
  bool shown = false;
  // A folder that matches is not searched further: with "Fire" above "Alarm" and "Exit", searching
  // "Fire" shows the closed folder with both children available, while "Exit" opens it with
  // "Alarm" hidden.
  if (Matches(node)) {
    CollapseSubtree(node);
    shown = true;
  } else if (SearchChildren(node)) {
    node->data().childVisible = true;
    shown = true;
  } else {
    node->data().childVisible = false;
  }
  if (shown) {
    searchHidden_.erase(node);
    node->data().listElement->SetVisible(true);
    RefreshName(node);
  } else {
    searchHidden_.insert(node);
    node->data().listElement->SetVisible(false);
  }
  SetIcon(node);
  return shown;
}

bool CTempleRefList::SearchChildren(Node* node) {
  bool any = false;
  for (int i = 0; i < node->num_children(); ++i) {
    Node* child = node->child(i);
    bool shown;
    if (child->data().folder) {
      shown = SearchFolder(child);
    } else {
      shown = Matches(child);
      if (shown) {
        searchHidden_.erase(child);
        RefreshName(child);
      } else {
        searchHidden_.insert(child);
      }
      child->data().listElement->SetVisible(shown);
    }
    // shown is worked out before this line, so the short circuit skips no child; each one needs
    // its own visibility set.
    any = any || shown;
  }
  return any;
}

bool CTempleRefList::Search(const std::wstring& text) {
  searchMode = true;
  searchText = text;
  bool lastGroupShown = false;
  bool any = false;
  Node* root = GetRoot();
  for (int i = 0; i < root->num_children(); ++i) {
    Node* node = root->child(i);
    if (node->data().folder) {
      lastGroupShown = SearchFolder(node);
      any = any || lastGroupShown;
      continue;
    }
    // A top-level row that is no folder, such as a spacer, follows the folder before it, so hidden
    // groups leave no gaps. It does not count as a match.
    node->data().listElement->SetVisible(lastGroupShown);
    if (lastGroupShown) {
      searchHidden_.erase(node);
    } else {
      searchHidden_.insert(node);
    }
  }
  return any;
}

void CTempleRefList::ClearSearch() {
  // The mode is reset before the names are refreshed, otherwise RefreshName would still take the
  // marking branch.
  searchMode = false;
  searchText.clear();
  Node* root = GetRoot();
  for (int i = 0; i < root->num_children(); ++i) {
    Node* node = root->child(i);
    searchHidden_.erase(node);
    node->data().listElement->SetVisible(true);
    if (node->data().folder) {
      CollapseSubtree(node);
      RefreshName(node);
    }
  }
}

}  // namespace inspection
