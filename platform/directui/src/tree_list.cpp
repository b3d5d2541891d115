/*
 * Keeps a tree of nodes over a flat list control. A new row goes in right after the last row of
 * its parent's subtree, so the list order follows the tree, and collapsing a node only hides rows.
 * nodes_ owns the nodes, while the parent and child pointers merely refer to them; root_ stands
 * above the top level and has no row.
 */
#include "vexor/directui/tree_list.h"

#include <algorithm>

#include "attributes.h"

namespace DirectUICore {

using namespace detail;

CTreeListUI::CTreeListUI() { root_.expanded = true; }

CTreeListUI::~CTreeListUI() = default;

LPCWSTR CTreeListUI::GetClass() const { return L"TreeListUI"; }

void* CTreeListUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"TreeList") ? this : CListUI::GetInterface(name);
}

// Follows the last child down to the end of the subtree. A parent at row 3 with children at 4 and
// 5 gives 5, so the next child goes to 6; an empty root gives -1, so the first row goes to 0.
int CTreeListUI::LastRowIndex(TreeListNode* node) {
  while (!node->children.empty()) node = node->children.back();
  return node->row ? GetItemIndex(node->row) : -1;
}

TreeListNode* CTreeListUI::AddNode(CControlUI* row, TreeListNode* parent, bool folder, const UIString& key) {
  if (!row) return nullptr;
  if (!parent) parent = &root_;
  const int at = LastRowIndex(parent) + 1;
  // The row goes in before a node is made, so a refusal leaves the tree as it was.
  if (!AddAt(row, at)) return nullptr;
  auto node = std::make_unique<TreeListNode>();
  node->level = parent->level + 1;
  node->folder = folder;
  node->parent = parent;
  node->row = row;
  node->key = key;
  parent->children.push_back(node.get());
  bool shown = true;
  for (TreeListNode* p = parent; p && p != &root_; p = p->parent) shown = shown && p->expanded;
  row->SetVisible(shown);
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

void CTreeListUI::Forget(TreeListNode* node) {
  for (TreeListNode* child : node->children) Forget(child);
  if (node->row) CListUI::Remove(node->row);
  node->row = nullptr;
}

bool CTreeListUI::RemoveNode(TreeListNode* node) {
  if (!node || node == &root_ || !node->parent) return false;
  Forget(node);
  auto& siblings = node->parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
  // The subtree's addresses are gathered before the erase, because freeing a node also frees its
  // list of children.
  std::vector<TreeListNode*> gone;
  std::vector<TreeListNode*> stack{node};
  while (!stack.empty()) {
    TreeListNode* n = stack.back();
    stack.pop_back();
    gone.push_back(n);
    stack.insert(stack.end(), n->children.begin(), n->children.end());
  }
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [&](const std::unique_ptr<TreeListNode>& n) {
                                return std::find(gone.begin(), gone.end(), n.get()) != gone.end();
                              }),
               nodes_.end());
  return true;
}

TreeListNode* CTreeListUI::FindNode(const CControlUI* row) const {
  for (const auto& n : nodes_) {
    if (n->row == row) return n.get();
  }
  return nullptr;
}

TreeListNode* CTreeListUI::FindNode(const UIString& key) const {
  for (const auto& n : nodes_) {
    if (n->key == key) return n.get();
  }
  return nullptr;
}

void CTreeListUI::UpdateVisibility(TreeListNode* node, bool shown) {
  for (TreeListNode* child : node->children) {
    if (child->row) child->row->SetVisible(shown);
    // A collapsed child is shown itself, but its own children stay hidden.
    UpdateVisibility(child, shown && child->expanded);
  }
}

void CTreeListUI::SetExpanded(TreeListNode* node, bool expanded) {
  if (!node || node == &root_ || node->expanded == expanded) return;
  node->expanded = expanded;
  bool shown = node->row && node->row->IsVisible();
  UpdateVisibility(node, shown && expanded);
  NeedUpdate();
}

void CTreeListUI::RemoveAll() {
  root_.children.clear();
  nodes_.clear();
  CListUI::RemoveAll();
}

}  // namespace DirectUICore
