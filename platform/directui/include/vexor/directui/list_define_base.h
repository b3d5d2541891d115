#pragma once
// A tree list whose rows are `Node` objects with a `NodeData` (level,
// folder, child-visible and expandable flags, a text and the row's list
// element), over CTreeListUI. The root has level -1, its children 0. The
// owner decides each row's visibility itself: adding a node keeps the
// visibility its row had, whatever the parents' flags say.
#include <memory>
#include <vector>

#include "vexor/directui/tree_list.h"

namespace DirectUICore {

struct NodeData {
  int level = 0;
  bool folder = false;
  bool childVisible = false;
  bool hasChild = false;  // expandable
  UIString text;
  CControlUI* listElement = nullptr;
};

class DUI_API Node {
 public:
  explicit Node(const NodeData& data) : data_(data) {}
  NodeData& data() { return data_; }
  const NodeData& data() const { return data_; }
  Node* parent() const { return parent_; }
  int num_children() const { return static_cast<int>(children_.size()); }
  Node* child(int index) const;
  bool has_children() const { return !children_.empty(); }
  // The node's deepest last descendant (itself without children).
  Node* get_last_child();

 private:
  friend class CUIListDefineBase;
  NodeData data_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  TreeListNode* treeNode_ = nullptr;
};

class DUI_API CUIListDefineBase : public CTreeListUI {
 public:
  CUIListDefineBase();
  ~CUIListDefineBase() override;
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  Node* GetRoot() { return root_.get(); }
  // Inserts the node's list element after the last row of the parent's
  // subtree (null parent: the root) and adds the node under the parent;
  // false (nothing added, the caller keeps the node and its element) when
  // the element cannot be inserted.
  bool AddNode(std::unique_ptr<Node>& node, Node* parent);
  // Every row and node goes; the root stays.
  void RemoveAll() override;
  // The header and the body one below the other: the body's scroll
  // position moves the rows inside the body only.
  void SetPos(RECT rc, bool needInvalidate = true) override;

 private:
  std::unique_ptr<Node> root_;
  std::vector<std::unique_ptr<Node>> nodes_;
};

}  // namespace DirectUICore
