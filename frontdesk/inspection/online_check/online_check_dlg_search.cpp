// The quick searches of the online check dialog: the item search box,
// whose matches jump to the item's row, and the typed filters of the task
// and template combos, whose matches select the entry as a pick would.
// Each answers with a drop-down menu of matches under the control typed
// into; the item search's menu tells the dialog when it closes (3046).
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/windows.h>

#include "inspection/online_check/online_check_dlg.h"
#include "inspection/online_check/online_check_search.h"
#include "inspection/check_list/widget_check_item.h"
#include "ui/post_close_menu.h"

namespace inspection {

namespace {

constexpr const wchar_t* kSearchImageNormal = L"file='OnlineCheck/search.png' source='0,0,28,28'";
constexpr const wchar_t* kSearchImageOpen = L"file='OnlineCheck/search.png' source='28,0,56,28'";
constexpr DWORD kSearchBorderOpen = 0xFFFF7D01;
constexpr DWORD kSearchBorderNormal = 0xFFE6E6E6;
constexpr int kSearchItemHeight = 35;
constexpr int kSearchTipWidth = 500;
constexpr int kSearchMenuMaxHeight = 215;
constexpr int kSearchMenuWidth = 458;
constexpr int kFilterMenuMaxHeight = 500;
constexpr int kSearchMenuGap = 5;
// Below the anchor, extending to its right.
constexpr DWORD kSearchMenuAlignment = DirectUICore::MENU_ALIGN_BOTTOM | DirectUICore::MENU_ALIGN_RIGHT;

POINT SearchMenuAnchor(HWND window, const RECT& control, int gap) {
  POINT corner{control.left, control.bottom + gap};
  ::ClientToScreen(window, &corner);
  return corner;
}

std::vector<ComboListEntry> EntriesOfCombo(const DirectUICore::CComboUI* combo) {
  std::vector<ComboListEntry> entries;
  if (!combo) return entries;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const DirectUICore::CControlUI* entry = combo->GetItemAt(i);
    if (entry) entries.push_back(ComboListEntry{entry->GetTag(), entry->GetText()});
  }
  return entries;
}

}  // namespace

void CDlgOnlineCheck::OnSearchItems(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* box = FindControl(L"edSearchCheckItem");
  if (!box || box->GetText().empty()) return;
  // The menu's tags are places in the index: a 32-bit value that stays
  // meaningful while the menu is open.
  std::vector<SearchIndexEntry> index;
  index.reserve(searchIndex_.size());
  for (size_t i = 0; i < searchIndex_.size(); ++i) {
    index.push_back(SearchIndexEntry{static_cast<uint32_t>(i), searchIndex_[i].second});
  }
  const std::vector<SearchIndexEntry> matches = FindCheckItems(index, box->GetText());
  if (matches.empty()) return;
  auto* menu = new PostCloseMenuWnd(kSearchMenuLayout, &GetPaintManager());
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  menu->SetNotifyWnd(GetHWND());
  for (const SearchIndexEntry& match : matches) {
    DirectUICore::CMenuElementUI* element =
        menu->AddItem(kSearchCheckItemElement, match.name, kSearchItemHeight, static_cast<uint64_t>(match.row));
    if (!element) continue;
    element->SetToolTip(match.name);
    element->SetToolTipWidth(kSearchTipWidth);
    element->SetAttribute(L"endellipsis", L"true");
    element->SetAttribute(L"hotbkcolor", L"#FFF4F4F4");
  }
  if (DirectUICore::CContainerUI* items = menu->GetItemList()) {
    items->SetMinWidth(kSearchMenuWidth);
    items->SetMaxWidth(kSearchMenuWidth);
  }
  menu->SetMaxHeight(kSearchMenuMaxHeight);
  if (auto* button = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"btnSearchCheckItem"))) {
    button->SetNormalImage(kSearchImageOpen);
  }
  box->SetBorderColor(kSearchBorderOpen);
  menu->ShowAt(SearchMenuAnchor(GetHWND(), box->GetPos(), kSearchMenuGap), kSearchMenuAlignment);
}

void CDlgOnlineCheck::OnSearchItemChosen(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || !list_) return;
  const uint64_t place = msg.sender->GetTag();
  if (place >= searchIndex_.size()) return;
  DirectUICore::Node* row = searchIndex_[static_cast<size_t>(place)].first;
  if (list_->IsKnownRow(row)) list_->RevealRow(row);
}

void CDlgOnlineCheck::OnClearSearch(DirectUICore::TNotifyUI&) { SetText(L"edSearchCheckItem", L""); }

LRESULT CDlgOnlineCheck::OnMenuClosed(WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (auto* button = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"btnSearchCheckItem"))) {
    button->SetNormalImage(kSearchImageNormal);
  }
  if (DirectUICore::CControlUI* box = FindControl(L"edSearchCheckItem")) box->SetBorderColor(kSearchBorderNormal);
  return 0;
}

void CDlgOnlineCheck::ShowComboFilter(DirectUICore::CComboUI* combo, const wchar_t* elementName) {
  if (!combo) return;
  const std::vector<ExamListEntry> matches = FilterComboEntries(EntriesOfCombo(combo), combo->GetText());
  // The menu of the text typed before goes in any case: left open, it
  // would offer entries the combo's text no longer matches.
  DirectUICore::CMenuWnd::CloseCurrent();
  if (matches.empty()) return;
  auto* menu = new DirectUICore::CMenuWnd(kSearchMenuLayout, &GetPaintManager());
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  for (const ExamListEntry& match : matches) {
    menu->AddItem(elementName, vexbase::Utf8ToWide(vexbase::FieldText(match.name)), kSearchItemHeight,
                  static_cast<uint64_t>(static_cast<uint32_t>(match.id)));
  }
  menu->SetMaxHeight(kFilterMenuMaxHeight);
  menu->ShowAt(SearchMenuAnchor(GetHWND(), combo->GetPos(), 0), kSearchMenuAlignment);
}

void CDlgOnlineCheck::OnFilterTasks(DirectUICore::TNotifyUI&) { ShowComboFilter(taskCombo_, kTaskFilterElement); }

void CDlgOnlineCheck::OnFilterTemplates(DirectUICore::TNotifyUI&) { ShowComboFilter(templateCombo_, kTemplateFilterElement); }

void CDlgOnlineCheck::ChooseComboEntry(DirectUICore::CComboUI* combo, const DirectUICore::TNotifyUI& msg) {
  if (!combo || !msg.sender) return;
  const int chosen = FindChosenComboEntry(EntriesOfCombo(combo), static_cast<int32_t>(msg.sender->GetTag()));
  // The combo's own selection handling loads the task or template.
  if (chosen >= 0) combo->SelectItem(chosen, false, true);
}

void CDlgOnlineCheck::OnTaskChosen(DirectUICore::TNotifyUI& msg) { ChooseComboEntry(taskCombo_, msg); }

void CDlgOnlineCheck::OnTemplateChosen(DirectUICore::TNotifyUI& msg) { ChooseComboEntry(templateCombo_, msg); }

}  // namespace inspection
