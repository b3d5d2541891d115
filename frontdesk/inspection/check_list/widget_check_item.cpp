/*
 * Builds, looks up and clears the row tree of a check list. NewRowNode links a row control and its
 * Node in both directions, and InsertRow hands the pair to the tree. Two maps hold bare Node
 * pointers beside the tree, one by row id and one for pictures, so they have to be emptied
 * together with it. The lookups walk groups and their children and tell closing rows from item
 * rows.
 */
#include "inspection/check_list/widget_check_item.h"

#include <vexor/directui/paint_manager.h>

#include <cwctype>
#include <memory>

#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/score_edit_ui.h"
#include "ui/pictures/picture_tiles.h"

namespace inspection {

namespace {

// Neither argument may be null. The last comparison rejects prefixes: "ScoreEdit" against
// "ScoreEditUI" stops at the terminator and 'U', which differ.
bool CheckListClassIs(LPCWSTR a, LPCWSTR b) {
  for (; *a && *b; ++a, ++b) {
    if (std::towlower(*a) != std::towlower(*b)) return false;
  }
  return *a == *b;
}

// Generations stay positive within an int row id.
constexpr int kRowIdGenerations = 1 << (31 - CWidgetCheckItem::kRowIdGenerationShift);

}  // namespace

CWidgetCheckItem::CWidgetCheckItem(DirectUICore::CPaintManagerUI* manager) : ownerManager_(manager) {}

CWidgetCheckItem::~CWidgetCheckItem() {
  if (GetManager()) GetManager()->KillTimer(this, kRevealTimerId);
  DetachPictureTiles();
}

LPCWSTR CWidgetCheckItem::GetClass() const { return L"CheckListUI"; }

DirectUICore::CControlUI* CWidgetCheckItem::CreateControl(LPCWSTR className) {
  if (CheckListClassIs(className, L"KeepPic")) return new CCheckPicTileUI();
  if (CheckListClassIs(className, L"Picture")) return CreatePictureTile(L"Picture");
  if (CheckListClassIs(className, L"ScoreEdit")) return new CScoreEditUI();
  return nullptr;
}

// The generation moves on only if the last fill handed out ids, so nextRowIndex must be tested
// before it is reset. With a shift of 16 there are 1 << 15 = 32768 generations before the count
// wraps to 0; row 3 of generation 1 has the id 65536 + 3 = 65539.
void CWidgetCheckItem::RemoveAllRows() {
  // A reveal asked for before the refill must not scroll to a row that
  // goes now.
  pendingScrollRow = nullptr;
  if (GetManager()) GetManager()->KillTimer(this, kRevealTimerId);
  DetachPictureTiles();
  // Ids handed out before stay unknown to the next fill.
  if (nextRowIndex > 0) generation_ = (generation_ + 1) % kRowIdGenerations;
  nextRowIndex = 0;
  rowsByIndex.clear();
  picturesByNode.clear();
  RemoveAll();
}

std::unique_ptr<DirectUICore::Node> CWidgetCheckItem::NewRowNode(CControlUI* row, int level, const std::wstring& text,
                                                                   bool folder) {
  DirectUICore::NodeData data;
  data.level = level;
  data.folder = folder;
  data.text = text;
  data.listElement = row;
  auto node = std::make_unique<Node>(data);
  // The Node lives on the heap, so this address stays right when the unique_ptr is moved into
  // InsertRow.
  row->SetTag(reinterpret_cast<uint64_t>(node.get()));
  return node;
}

// If AddNode refuses the node, the row control is deleted here, so the caller must not touch it
// after a null result.
DirectUICore::Node* CWidgetCheckItem::InsertRow(std::unique_ptr<Node> node, Node* parent) {
  Node* raw = node.get();
  CControlUI* row = raw->data().listElement;
  if (!AddNode(node, parent)) {
    delete row;
    return nullptr;
  }
  return raw;
}

std::vector<DirectUICore::Node*> CWidgetCheckItem::GroupRows() const {
  std::vector<Node*> groups;
  Node* root = const_cast<CWidgetCheckItem*>(this)->GetRoot();
  for (int g = 0; g < root->num_children(); ++g) groups.push_back(root->child(g));
  return groups;
}

std::vector<DirectUICore::Node*> CWidgetCheckItem::ItemRows() const {
  std::vector<Node*> rows;
  for (Node* group : GroupRows()) {
    for (int i = 0; i < group->num_children(); ++i) {
      if (!IsEndRow(group->child(i))) rows.push_back(group->child(i));
    }
  }
  return rows;
}

DirectUICore::Node* CWidgetCheckItem::FindRowByIndex(int rowId) const {
  const auto found = rowsByIndex.find(rowId);
  return found == rowsByIndex.end() ? nullptr : found->second;
}

DirectUICore::Node* CWidgetCheckItem::GroupOfRow(int rowId) const {
  Node* row = FindRowByIndex(rowId);
  return row ? row->parent() : nullptr;
}

DirectUICore::Node* CWidgetCheckItem::EndRowOf(Node* group) const {
  if (!group) return nullptr;
  for (int i = 0; i < group->num_children(); ++i) {
    if (IsEndRow(group->child(i))) return group->child(i);
  }
  return nullptr;
}

// The pointer is only compared, not followed, so a row that may already be gone can be asked
// about.
bool CWidgetCheckItem::IsKnownRow(const Node* row) const {
  if (!row) return false;
  for (const auto& [id, node] : rowsByIndex) {
    if (node == row) return true;
  }
  return false;
}

// The result points into the map and must not be kept across RemoveAllRows. Null means the row has
// no entry, which differs from an empty list.
const std::vector<ExamItemPicture>* CWidgetCheckItem::RowPictures(const Node* row) const {
  const auto found = picturesByNode.find(const_cast<Node*>(row));
  return found == picturesByNode.end() ? nullptr : &found->second;
}

// Groups may share a key, so the group id in the tag of "checkname" must match too.
DirectUICore::Node* CWidgetCheckItem::FindItemRow(const std::wstring& groupKey, const std::wstring& itemKey,
                                                  int groupId) {
  for (Node* group : GroupRows()) {
    if (group->data().text != groupKey) continue;
    const CControlUI* name = RowControl(group, L"checkname");
    if (!name || static_cast<int>(name->GetTag()) != groupId) continue;
    for (int i = 0; i < group->num_children(); ++i) {
      Node* row = group->child(i);
      if (!IsEndRow(row) && row->data().text == itemKey) return row;
    }
  }
  return nullptr;
}

}  // namespace inspection
