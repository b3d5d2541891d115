/*
 * Builds, resets and tears down the hub module, and gives the module's sources short ways to the
 * login, the configuration, the devices and the main manager. The constructor ties the event ids
 * of the table to handlers, and from then on events drive the module. Worker jobs enter through
 * RunJob, which either turns the job into an event or sends the request itself. Reset returns the
 * session state to its start between accounts, and the destructor runs it last, once the worker
 * has had its bounded wait.
 */
#include "modules/main/main_module.h"

#include <apigate/apigate.h>
#include <vexor/win32/win_user.h>

#include <utility>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hub/msg_driver_wnd.h"
#include "hub/notify_queue.h"
#include "hublet/org_data_proc.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_event_table.h"
#include "modules/main/main_log.h"
#include "modules/main/main_support.h"

namespace mainmodule {

HubletLogin* Login() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetLogin() : nullptr;
}

HubletCfg* Config() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetConfig() : nullptr;
}

HubletDevice* Device() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetDevice() : nullptr;
}

// Without a main manager the notification is dropped, so callers need no check of their own during
// start-up or teardown.
void Notify(int msg, uintptr_t wParam, uintptr_t lParam) {
  if (CHubletManager* manager = GetMainManager())
    manager->OnMessage(msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

}  // namespace mainmodule

namespace {

constexpr UINT kMainLoginActivePeriodMs = 60000;

}  // namespace

CMain::CMain() : CMain(&CMain::RunJob) {}

// Each row of the table expands to one RegisterEvent call, so a new handler needs a row there as
// well as its declaration in the class.
CMain::CMain(CMainWorker::JobRunner jobRunner) : m_worker(std::make_unique<CMainWorker>(std::move(jobRunner))) {
#define VEXOR_MAIN_REGISTER(id, handler) RegisterEvent(id, &CMain::handler);
  VEXOR_MAIN_EVENT_TABLE(VEXOR_MAIN_REGISTER)
#undef VEXOR_MAIN_REGISTER
}

CMain::~CMain() {
  // Teardown runs on the GUI thread: the worker gets a bounded wait.
  m_worker->ClearJobs();
  // The queue was emptied first, so the wait is spent on a job already running and not on jobs
  // still queued.
  m_worker->Stop(kMainWorkerStopBoundMs);
  Reset();
}

void CMain::Reset() {
  m_bOrgRefreshing = 0;
  m_bGroupListGetFin = 0;
  m_bStoreListGetFin = 0;
  // Answers still on their way belong to the account that just left.
  m_storeListAsked = m_groupListAsked = m_controlledListAsked = m_msgServerAsked = false;
  m_worker->ClearJobs();
  // The next session pulls its own messages afresh and logs in to the push
  // server with its own token.
  m_msgPullFinished = 0;
  m_msgServerQueries = m_msgServerLogins = 0;
  CDataCache::GetInstance()->ForgetAccount();
  ForgetPlans();
  ForgetHumanAlarms();
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  if (registry->GroupCount() > 0) registry->ClearGroups();
  registry->ClearStores();
  OrgDataProc::Instance()->ResetOrganlStructure(1);
}

void CMain::RunJob(int32_t job) {
  switch (job) {
    case JOB_FETCH_STORE_LIST:
      OnHubNotify(EV_MAIN_STORE_LIST_JOB, nullptr, nullptr, 0, 0);
      break;
    case JOB_FETCH_CONTROLLED_STORES:
      MAIN_LOG(Info, "[GetControlStoreList] modul get control store list");
      Sdk_Get_Store_List(1);
      break;
    default:
      break;
  }
}

int CMain::StartLoginActiveTimer() {
  // SetTimer with the same window and id replaces the running timer, so a second call restarts the
  // 60 seconds and doesn't add a second timer.
  SetTimer(CMsgDriverWnd::GetInstance()->Window(), TIMER_LOGIN_ACTIVE, kMainLoginActivePeriodMs, nullptr);
  return 0;
}

int CMain::OnLoginActiveTimer(void*, void*) {
  // The login is looked up at each tick, so a tick that comes when there is none does nothing and
  // returns 0.
  HubletLogin* login = mainmodule::Login();
  return login ? login->LoginActive() : 0;
}

bool CMain::SignedIn() const {
  HubletLogin* login = mainmodule::Login();
  return login && login->IsLogin() != 0;
}
