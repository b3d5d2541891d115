#pragma once
// The nodes of the group-device tree: groups and stores (GroupNode) and the
// stores' device channels (DeviceNode), each pointing at its entry in the
// organisation cache (not owned). The tree owns its nodes. GUI thread.
#include <memory>
#include <vector>

namespace DirectUICore {
class CControlUI;
}
class CGroup;
class CDeviceItem;
class GroupDeviceTree;

class TreeNode {
 public:
  virtual ~TreeNode() = default;
  // Fills a row with the node.
  virtual void Bind(DirectUICore::CControlUI*) {}
  // Sets the flag here and, through the same operation, on every node
  // below.
  virtual void SetExpanded(bool expanded);

  // The next node in visible order (null at the end): into the children of
  // an expanded node, else to the next sibling, else to the next sibling
  // of the nearest ancestor that has one. Hidden nodes are passed over but
  // walked through.
  TreeNode* NextVisible() const;
  TreeNode* NextInOrder(bool enterChildren) const;
  void AppendChild(TreeNode* child);
  bool HasChildren() const { return firstChild != nullptr; }

  bool hidden = false;
  bool expanded = false;
  int level = 0;
  TreeNode* parent = nullptr;
  TreeNode* nextSibling = nullptr;
  TreeNode* firstChild = nullptr;
  TreeNode* lastChild = nullptr;
};

class GroupDeviceNode : public TreeNode {
 public:
  static constexpr int kGroup = 1;
  static constexpr int kDevice = 2;
  explicit GroupDeviceNode(int nodeKind, GroupDeviceTree* owner) : kind(nodeKind), tree(owner) {}
  int kind;
  GroupDeviceTree* tree;
};

template <class Entry>
class TreeNodeData {
 public:
  explicit TreeNodeData(Entry* entry) : data(entry) {}
  Entry* data;
};

class GroupNode : public GroupDeviceNode, public TreeNodeData<CGroup> {
 public:
  GroupNode(CGroup* entry, GroupDeviceTree* owner) : GroupDeviceNode(kGroup, owner), TreeNodeData<CGroup>(entry) {}
  void Bind(DirectUICore::CControlUI* row) override;
  void SetExpanded(bool expanded) override;
};

class DeviceNode : public GroupDeviceNode, public TreeNodeData<CDeviceItem> {
 public:
  DeviceNode(CDeviceItem* entry, GroupDeviceTree* owner) : GroupDeviceNode(kDevice, owner), TreeNodeData<CDeviceItem>(entry) {}
  void Bind(DirectUICore::CControlUI* row) override;
};
