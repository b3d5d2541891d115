/*
 * Gives the tab views null-tolerant access to named controls. Each helper goes through Find and a
 * dynamic cast, so a missing control or one of another type reads as false or 0, and writes to it
 * do nothing.
 */
#include "shell/settings/settings_container.h"

#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/paint_manager.h>

#include "ui/lang_text.h"

UI_BEGIN_EVENT_TABLE(CBaseContainer, DirectUICore::CNotifyUIImpl)
UI_END_EVENT_TABLE()

void CBaseContainer::Attach(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  paintManager_ = paintManager;
  owner_ = owner;
}

DirectUICore::CControlUI* CBaseContainer::Find(const wchar_t* name) const {
  // Until Attach has stored a paint manager, every lookup gives null.
  return paintManager_ ? paintManager_->FindControl(name) : nullptr;
}

bool CBaseContainer::IsSelected(const wchar_t* name) const {
  auto* option = As<DirectUICore::COptionUI>(Find(name));
  return option && option->IsSelected();
}

void CBaseContainer::Select(const wchar_t* name, bool selected) const {
  if (auto* option = As<DirectUICore::COptionUI>(Find(name))) option->Selected(selected, false);
}

void CBaseContainer::FillCombo(const wchar_t* name, std::initializer_list<const char*> keys, int selected) const {
  auto* combo = As<DirectUICore::CComboUI>(Find(name));
  if (!combo) return;
  combo->RemoveAll();
  for (const char* key : keys) combo->AddItem(LangText(key));
  const int count = static_cast<int>(keys.size());
  // With three keys the valid indexes are 0 to 2, so a stored 3 or -1 selects item 0.
  combo->SelectItem(selected >= 0 && selected < count ? selected : 0, false, false);
}

int CBaseContainer::ComboIndex(const wchar_t* name) const {
  auto* combo = As<DirectUICore::CComboUI>(Find(name));
  // A negative index, meaning no selection, is folded into 0, so callers cannot tell it from the
  // first item.
  return combo && combo->GetCurSel() > 0 ? combo->GetCurSel() : 0;
}
