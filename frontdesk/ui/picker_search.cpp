/*
 * Drives the search box and tree that picker dialogs share. Find looks the controls up and has to
 * run first; a control that is absent stays null and is skipped. The search hint is real text in
 * the box, so focus handling removes and restores it, and Search treats it like an empty box. A
 * search shows either the matching tree or a tip in its place.
 */
#include "ui/picker_search.h"

#include <vexor/directui/app_window.h>
#include <vexor/directui/control.h>

#include "devices/monitor_ref_list.h"
#include "ui/lang_text.h"
#include "ui/pinyin_search.h"

// Inner blanks stay. For L"  ab " first is 2 and the last is 3, so 3 - 2 + 1 = 2 characters are
// kept. A text of blanks returns early, as substr would throw on npos.
std::wstring TrimBlanks(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring::npos) return {};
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
  // Without a key the tip keeps its former text.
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
  if (SearchIsOff(hintKey)) {
    tree->FilterAll(false);
    // Turning an employee search off also shows the children of each top row again.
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
  if (!tree->HasRows()) {
    ShowTree(false, "STRING_ORG_DEV_NULL_AGP");
    return;
  }
  ShowTree(true);
  // front() needs at least one child, which is why an empty tree has returned above.
  tree->UpdateGroupIcons(tree->GetRoot()->children.front());
}
