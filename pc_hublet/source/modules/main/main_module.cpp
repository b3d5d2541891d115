#include "modules/main/main_module.h"

#include <vexor/win32/win_user.h>

#include "hub/module_set.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/org_data_proc.h"
#include "hublet/wm_hub_ids.h"

namespace {

constexpr UINT kMainLoginActivePeriodMs = 60000;

}  // namespace

CMain::CMain() { RegisterEvent(TIMER_LOGIN_ACTIVE, &CMain::OnLoginActiveTimer); }

void CMain::Reset() { OrgDataProc::Instance()->ResetOrganlStructure(1); }

void CMain::StartLoginActiveTimer() {
  SetTimer(CMsgDriverWnd::GetInstance()->Window(), TIMER_LOGIN_ACTIVE, kMainLoginActivePeriodMs, nullptr);
}

int CMain::OnLoginActiveTimer(void*, void*) {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules ? modules->GetLogin() : nullptr;
  return login ? login->LoginActive() : 0;
}
