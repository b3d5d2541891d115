#pragma once
// A tree-shaped list: every row is a node with a level, a folder flag and
// an expanded flag. A row shows only while all its ancestors are expanded;
// collapsing hides the node's whole subtree, expanding shows what the
// expanded state of each descendant allows.
#include <memory>
#include <vector>

#include "vexor/directui/list.h"

namespace DirectUICore {

struct TreeListNode {
  int level = 0;  // the root is 0, its children 1
  bool folder = false;
  bool expanded = false;
  TreeListNode* parent = nullptr;
  std::vector<TreeListNode*> children;
  CControlUI* row = nullptr;
  UIString key;
};

class DUI_API CTreeListUI : public CListUI {
 public:
  CTreeListUI();
  ~CTreeListUI() override;
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  TreeListNode* GetRootNode() { return &root_; }
  // Adds a row below `parent` (null: the root), after the rows of the
  // parent's subtree; null when the row cannot be added.
  TreeListNode* AddNode(CControlUI* row, TreeListNode* parent, bool folder, const UIString& key = {});
  // Removes the node, its subtree and their rows.
  bool RemoveNode(TreeListNode* node);
  TreeListNode* FindNode(const CControlUI* row) const;
  TreeListNode* FindNode(const UIString& key) const;
  void SetExpanded(TreeListNode* node, bool expanded);
  void RemoveAll() override;

 private:
  int LastRowIndex(TreeListNode* node);
  void UpdateVisibility(TreeListNode* node, bool shown);
  void Forget(TreeListNode* node);

  TreeListNode root_;
  std::vector<std::unique_ptr<TreeListNode>> nodes_;
};

}  // namespace DirectUICore
