/*
 * Links tree nodes through parent, sibling and child pointers and walks them in display order
 * without recursion or a stack.
 */
#include "devices/tree_nodes.h"

void TreeNode::SetExpanded(bool flag) {
  expanded = flag;
  for (TreeNode* child = firstChild; child; child = child->nextSibling) child->SetExpanded(flag);
}

TreeNode* TreeNode::NextInOrder(bool enterChildren) const {
  if (enterChildren && firstChild) return firstChild;
  for (const TreeNode* node = this; node; node = node->parent) {
    if (node->nextSibling) return node->nextSibling;
  }
  return nullptr;
}

TreeNode* TreeNode::NextVisible() const {
  TreeNode* next = NextInOrder(expanded);
  while (next && next->hidden) next = next->NextInOrder(next->expanded);
  return next;
}

void TreeNode::AppendChild(TreeNode* child) {
  child->parent = this;
  // Computed once from the parent's present level, so attach parents before their children or the
  // levels below stay wrong.
  child->level = level + 1;
  child->nextSibling = nullptr;
  if (lastChild) {
    lastChild->nextSibling = child;
  } else {
    firstChild = child;
  }
  lastChild = child;
}
