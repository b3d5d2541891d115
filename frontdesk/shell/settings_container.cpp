/*
 * Gives the tabs access to controls by name that tolerates absence: without a paint manager or a
 * matching option, a control reads as unselected, and selecting it does nothing.
 */
#include "shell/settings_container.h"

#include <vexor/directui/button.h>
#include <vexor/directui/paint_manager.h>

UI_BEGIN_EVENT_TABLE(CBaseContainer, DirectUICore::CNotifyUIImpl)
UI_END_EVENT_TABLE()

DirectUICore::CControlUI* CBaseContainer::Find(const wchar_t* name) const {
  return paintManager_ ? paintManager_->FindControl(name) : nullptr;
}

bool CBaseContainer::IsSelected(const wchar_t* name) const {
  auto* option = As<DirectUICore::COptionUI>(Find(name));
  return option && option->IsSelected();
}

void CBaseContainer::Select(const wchar_t* name, bool selected) const {
  if (auto* option = As<DirectUICore::COptionUI>(Find(name))) option->Selected(selected, false);
}
