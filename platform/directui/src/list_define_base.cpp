/*
 * Keeps a tree of Node objects alongside the tree list's own nodes, with the visible rows shared
 * between them. nodes_ owns the added Nodes, while the parent and child links are plain pointers
 * into it. AddNode must therefore link both trees, and RemoveAll must clear both.
 */
#include "vexor/directui/list_define_base.h"

#include "attributes.h"

namespace DirectUICore {

Node* Node::child(int index) const {
  return index >= 0 && index < num_children() ? children_[static_cast<size_t>(index)] : nullptr;
}

// Follows the last child at each level down to the deepest one; a node without children returns
// itself.
Node* Node::get_last_child() {
  Node* node = this;
  while (!node->children_.empty()) node = node->children_.back();
  return node;
}

CUIListDefineBase::CUIListDefineBase() {
  NodeData rootData;
  rootData.level = -1;
  rootData.folder = true;
  rootData.childVisible = true;
  root_ = std::make_unique<Node>(rootData);
  root_->treeNode_ = GetRootNode();
}

CUIListDefineBase::~CUIListDefineBase() = default;

LPCWSTR CUIListDefineBase::GetClass() const { return L"UIListDefineBase"; }

void* CUIListDefineBase::GetInterface(LPCWSTR name) {
  return detail::EqualsNoCase(name, L"ListDefineBase") ? this : CTreeListUI::GetInterface(name);
}

// Ownership moves to this object only on success, when the caller's pointer becomes null; on
// failure the caller keeps the node. A null parent means the root.
bool CUIListDefineBase::AddNode(std::unique_ptr<Node>& node, Node* parent) {
  if (!node || !node->data().listElement) return false;
  if (!parent) parent = root_.get();
  CControlUI* row = node->data().listElement;
  // Read before the tree inserts the row, so that any change of visibility made there can be
  // undone below.
  const bool shown = row->IsVisible();
  TreeListNode* added = CTreeListUI::AddNode(row, parent->treeNode_, node->data().folder, node->data().text);
  if (!added) return false;
  // Visibility stays the owner's: the tree's own expand rule never hides.
  added->expanded = true;
  row->SetVisible(shown);
  node->treeNode_ = added;
  node->parent_ = parent;
  // The plain pointer must be taken before the move on the next line empties node.
  parent->children_.push_back(node.get());
  nodes_.push_back(std::move(node));
  return true;
}

void CUIListDefineBase::RemoveAll() {
  // Links go first, so the root never points at destroyed Nodes.
  root_->children_.clear();
  nodes_.clear();
  CTreeListUI::RemoveAll();
}

void CUIListDefineBase::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT in = InnerRect();
  LONG top = in.top;
  if (header_ && header_->IsVisible()) {
    const SIZE size = header_->EstimateSize(SIZE{in.right - in.left, in.bottom - in.top});
    header_->SetPos(RECT{in.left, top, in.right, top + size.cy}, needInvalidate);
    top += size.cy;
  }
  if (body_) body_->SetPos(RECT{in.left, top, in.right, in.bottom}, needInvalidate);
}

}  // namespace DirectUICore
