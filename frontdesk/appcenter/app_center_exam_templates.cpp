// The online check's template box of CAppCenterPage: filled from the
// template answer, searched while typing through a drop-down menu of the
// matching entries. Its control is in the page's layout, L"AppCenter_Page.xml".
#include <apigate/sdk_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>

#include <string>
#include <vector>

#include "appcenter/app_center_page.h"
#include "inspection/online_check/online_check_search.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr int kTemplateMenuItemHeight = 35;
constexpr int kTemplateMenuMaxHeight = 500;

}  // namespace

LRESULT CAppCenterPage::OnExamTemplates(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* answer = reinterpret_cast<const SdkExamPageInfo*>(lParam);
  auto* box = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbTemplate"));
  if (!answer || !box) return 1;
  box->RemoveAll();
  box->AddItem(LangKey("STRING_ALL_MEP"), 0);
  for (const SdkExamNameItem& entry : answer->vecTemplates) {
    const std::wstring name = Utf8ToCString(vexbase::FieldText(entry.achTitle).c_str());
    const int index = box->AddItem(name, static_cast<uint32_t>(entry.nId));
    if (DirectUICore::CControlUI* item = box->GetItemAt(index)) item->SetToolTip(name);
  }
  // Filling the box is no pick: it searches nothing.
  box->SelectItem(0, false, false);
  if (box->GetCount() > 0) box->SetToolTip(box->GetText());
  return 1;
}

void CAppCenterPage::OnTemplateTyped(DirectUICore::TNotifyUI&) {
  auto* box = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbTemplate"));
  if (!box || !m_pPaintManager || !m_pOwner) return;
  std::vector<inspection::ComboListEntry> entries;
  for (int i = 0; i < box->GetCount(); ++i) {
    const DirectUICore::CControlUI* item = box->GetItemAt(i);
    entries.push_back({item->GetTag(), item->GetText()});
  }
  const std::vector<inspection::ExamListEntry> matches = inspection::FilterComboEntries(entries, box->GetText());
  // The menu of the text typed before goes in any case: left open, it
  // would offer entries the box's text no longer matches.
  DirectUICore::CMenuWnd::CloseCurrent();
  if (matches.empty()) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", m_pPaintManager);
  if (!menu->CreateMenu(m_pOwner->GetHWND())) {
    delete menu;
    return;
  }
  for (const inspection::ExamListEntry& match : matches) {
    menu->AddItem(L"TemplateItem", Utf8ToCString(vexbase::FieldText(match.name).c_str()), kTemplateMenuItemHeight,
                  static_cast<uint32_t>(match.id));
  }
  menu->SetMaxHeight(kTemplateMenuMaxHeight);
  const RECT& pos = box->GetPos();
  POINT corner{pos.left, pos.bottom};
  ClientToScreen(m_pPaintManager->GetPaintWindow(), &corner);
  menu->ShowAt(corner, DirectUICore::MENU_ALIGN_RIGHT | DirectUICore::MENU_ALIGN_BOTTOM);
}

void CAppCenterPage::OnTemplateMenuItem(DirectUICore::TNotifyUI& msg) {
  const uint64_t tag = msg.sender ? msg.sender->GetTag() : 0;
  auto* box = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbTemplate"));
  if (tag == 0 || !box) return;
  // A pick of the box: its selection handler searches.
  if (const int index = box->FindItemByTag(tag); index >= 0) box->SelectItem(index);
}
