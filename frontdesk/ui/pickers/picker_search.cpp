/*
 * Drives a picker's left pane: the search box, the tree and the tip shown in the tree's place. The
 * hint is ordinary text inside the box, so a search first compares the trimmed text with it to
 * tell whether anything was typed. Find has to run first; the pointers are null until then, and a
 * control the layout lacks makes the steps that need it do nothing.
 */
#include "ui/pickers/picker_search.h"

#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control.h>

#include "base/stores/monitor_ref_list.h"
#include "ui/lang_text.h"
#include "base/helpers/pinyin_search.h"

std::wstring TrimBlanks(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring::npos) return {};
  // For " ab " first is 1 and the last kept index is 2, so 2 - 1 + 1 = 2 characters are taken; the
  // test above ensures that a last one exists.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::wstring TrimmedText(const DirectUICore::CControlUI* box) { return box ? TrimBlanks(box->GetText()) : std::wstring(); }

void PickerTree::Find(DirectUICore::CAppWindow& window) {
  tree = dynamic_cast<CMonitorRefList*>(window.FindControl(L"MointorList"));
  tipContainer = window.FindControl(L"TipContainer");
  tipText = window.FindControl(L"TipText");
  searchBox = window.FindControl(L"EditSearch");
}

void PickerTree::ShowTree(bool shown, const char* tipKey) {
  if (tree) tree->SetVisible(shown);
  if (tipContainer) tipContainer->SetVisible(!shown);
  if (!shown && tipText && tipKey) {
    tipText->SetText(LangText(tipKey));
    tipText->SetToolTip(LangText(tipKey));
  }
}

void PickerTree::ClearHint(const char* hintKey) {
  if (searchBox && TrimmedText(searchBox) == LangText(hintKey)) searchBox->SetText(L"");
}

void PickerTree::RestoreHint(const char* hintKey) {
  if (searchBox && TrimmedText(searchBox).empty()) searchBox->SetText(LangText(hintKey));
}

bool PickerTree::SearchIsOff(const char* hintKey) const {
  const std::wstring text = TrimmedText(searchBox);
  return text.empty() || text == LangText(hintKey);
}

void PickerTree::Search(const char* hintKey, bool employees) {
  if (!tree) return;
  // With the search off the tree is shown again, which also takes away the tip of an earlier
  // search without a match.
  if (SearchIsOff(hintKey)) {
    tree->FilterAll(false);
    if (employees) {
      for (RefNode* top : tree->GetRoot()->children) tree->SetChildVisible(top, true);
    }
    ShowTree(true);
    return;
  }
  LoadPinyinTable();
  tree->FilterAll(true);
  const std::wstring text = TrimmedText(searchBox);
  const bool matched = employees ? tree->SearchEmployees(text) : tree->SearchGroups(text);
  ShowTree(matched, "STRING_NO_MATCH_RESULT");
}

void PickerTree::ShowWholeTree() {
  if (!tree) return;
  tree->FilterAll(false);
  // front() needs a child, so a tree without rows must leave first.
  if (!tree->HasRows()) {
    ShowTree(false, "STRING_ORG_DEV_NULL_AGP");
    return;
  }
  ShowTree(true);
  tree->UpdateGroupIcons(tree->GetRoot()->children.front());
}

RefNode* PickerTree::GroupNodeOf(DirectUICore::CControlUI* control) const {
  if (!tree) return nullptr;
  for (DirectUICore::CControlUI* up = control; up; up = up->GetParent()) {
    // The nearest enclosing row decides: inside a channel row the climb ends with null and does
    // not go on to its group.
    if (RefNode* node = tree->NodeOfRow(up)) return node->group ? node : nullptr;
  }
  return nullptr;
}

namespace {

DirectUICore::CControlUI* PickerAddButtonOf(const RefNode* node) {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->row);
  return row ? row->FindSubControl(L"BtnAddGroup") : nullptr;
}

}  // namespace

void PickerTree::ShowAddButton(DirectUICore::CControlUI* sender) {
  RefNode* node = GroupNodeOf(sender);
  if (!node || tree->CollectStoreRecords(node).empty()) return;
  if (DirectUICore::CControlUI* add = PickerAddButtonOf(node)) add->SetVisible(true);
}

void PickerTree::HideAddButton(DirectUICore::CControlUI* sender, int x, int y) {
  RefNode* node = GroupNodeOf(sender);
  if (!node) return;
  const RECT& area = node->row->GetPos();
  // The right and bottom edges are outside: with left 0 and right 100, x 99 keeps the button and x
  // 100 hides it. The pointer over the row's own button is still inside this area.
  if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) return;
  if (DirectUICore::CControlUI* add = PickerAddButtonOf(node)) add->SetVisible(false);
}

bool PickerTree::OnTreeRow(DirectUICore::TNotifyUI& msg,
                           const std::function<void(DirectUICore::CControlUI* row)>& activate) {
  if (!tree || !msg.sender || !tree->NodeOfRow(msg.sender)) return false;
  if (msg.type == L"itemclick") {
    tree->ToggleRow(msg.sender);
    return true;
  }
  // Other notification types give false even when a row sent them, so the caller still handles
  // them.
  if (msg.type != L"itemactivate") return false;
  if (activate) activate(msg.sender);
  return true;
}
