#pragma once
// The tree list of templates and their items in which the template
// selection dialog lets the user tick one item (layout class
// "TempleList"): group rows that open and close, tick rows, spacer rows
// between top-level groups, and a search that hides the rows that do not
// match and marks the searched text in the names.
//
// Each row element's tag is its Node and its user data the row's name;
// its "ChkTemp" carries the row's id (tag) and value (user data, decimal).
// GUI thread only.
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/list_define_base.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace inspection {

// One row as the selection dialog describes it.
struct ListItemInfo {
  bool group = false;    // a group row (grey background)
  bool tickRow = false;  // carries a tick box and cannot expand
  bool ticked = false;
  int32_t id = 0;
  int32_t value = 0;
  std::wstring name;
};

class CTempleRefList : public DirectUICore::CUIListDefineBase {
 public:
  using Node = DirectUICore::Node;

  static constexpr const wchar_t* kRowLayout = L"TEMPLE_REF_ITEM.xml";
  static constexpr int kIndent = 20;
  static constexpr int kTickIndent = 24;

  explicit CTempleRefList(DirectUICore::CPaintManagerUI* manager);
  ~CTempleRefList() override;
  LPCWSTR GetClass() const override;

  // A row whose "btnShowDetail" carries the id and value; null when the
  // row cannot be built or the list refuses it.
  Node* AddGroupNode(Node* parent, const ListItemInfo& item);
  // The same row, its detail button untouched.
  Node* AddTempleNode(Node* parent, const ListItemInfo& item);
  // An empty top-level row, not entered in nodesById.
  Node* AddSpacerNode();
  // Filters the rows by `text` (case-sensitive); true when a row matches.
  bool Search(const std::wstring& text);
  // Every top-level row shown again, collapsed.
  void ClearSearch();
  // Opens or closes a row: opening shows its direct children that passed
  // the last search, closing hides the whole subtree.
  virtual void SetChildVisible(Node* node, bool visible);
  bool IsSearchHidden(const Node* node) const { return searchHidden_.count(node) != 0; }

  // The name as markup: grey around the searched text, orange for each
  // occurrence, every part escaped; the escaped name when nothing matches.
  static std::wstring MarkName(const std::wstring& name, const std::wstring& searchText);

  // The node of each id; the first row added with an id keeps it.
  std::map<int32_t, Node*> nodesById;

 private:
  Node* AddRow(Node* parent, const ListItemInfo& item, bool withDetail);
  void SetIcon(Node* node);
  void RefreshName(Node* node);
  void CollapseSubtree(Node* node);
  bool SearchChildren(Node* node);
  bool SearchFolder(Node* node);
  bool Matches(const Node* node) const;

  std::wstring groupOpenIcon = L"file='TEMP_OPEN_GROUPICON.png'";
  std::wstring groupCloseIcon = L"file='TEMP_CLOSE_GROUPICON.png'";
  std::wstring itemOpenIcon = L"file='TEMP_OPEN_ICON.png'";
  std::wstring itemCloseIcon = L"file='TEMP_CLOSE_ICON.png'";
  DirectUICore::CDialogBuilder rowBuilder;
  DirectUICore::CPaintManagerUI* manager_ = nullptr;
  bool searchMode = false;
  std::wstring searchText;
  std::set<const Node*> searchHidden_;
};

}  // namespace inspection
