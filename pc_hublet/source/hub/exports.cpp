/*
 * Forms the client's entry points over the manager and its module set. InitHublet, SetNotifyWnd
 * and FreeHublet create the manager when it is absent; Login, Logout and the module getters only
 * work with one that is already built. Logout and FreeHublet both end in ForgetSession, which
 * leaves the manager and modules in place for the next login.
 */
#include "hublet/hublet.h"

#include <apigate/apigate.h>

#include "activity/act_report_link.h"
#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hub/notify_queue.h"
#include "hub/version.h"
#include "hublet/netlet_link.h"

int InitHublet() {
  CHubletManager* manager = GetMainManager();
  return manager ? manager->InitService() : 0;
}

void SetNotifyWnd(int key, HWND window) {
  if (CHubletManager* manager = GetMainManager()) manager->SetNotifyWindow(key, window);
}

namespace {

// Drops every queued event and what the session modules hold of the
// signed-in account, so none of it reaches the next account.
void ForgetSession(CModuleSet* modules) {
  DiscardNotifyQueue();
  // The IfAny getters keep this from building a missing module just to reset it.
  if (HubletMain* main = modules->MainIfAny()) main->Reset();
  if (HubletLogin* login = modules->LoginIfAny()) login->Reset();
  if (HubletDevice* device = modules->DeviceIfAny()) device->Reset();
  if (HubletQzSdk* player = modules->QzSdkIfAny()) player->Reset();
}

}  // namespace

int FreeHublet() {
  if (!GetMainManager()) return 0;
  // The callback is withdrawn before the teardown and the queue is discarded after it, so events
  // queued by the steps in between are dropped too.
  Sdk_SetNotify(nullptr);
  ActReportLink().ReportLast(false);
  CModuleSet* modules = CModuleSet::Existing();
  if (HubletQzSdk* player = modules->QzSdkIfAny()) player->UnInit();
  NetletLink().Net_Free();
  Sdk_Free();
  // The session ended with the web-API client's: a later InitHublet starts
  // signed out, as the lower libraries do.
  ForgetSession(modules);
  // The web-API client's release reports nothing back; it always completes.
  return 1;
}

int Login(const SdkLoginParam* param) {
  // Returns 0 when no manager is built yet; a login does not create one.
  if (!ExistingMainManager()) return 0;
  HubletLogin* login = CModuleSet::Existing()->GetLogin();
  return login ? login->Login(param) : 0;
}

void Logout() {
  if (!ExistingMainManager()) return;
  CModuleSet* modules = CModuleSet::Existing();
  if (HubletLogin* login = modules->GetLogin()) login->Logout();
  Sdk_Reset();
  ForgetSession(modules);
}

namespace {

// A manager still building its modules counts as absent, so another thread gets null from the
// getters below instead of adding modules to a half-built set.
CModuleSet* ModulesOfExistingManager() { return ExistingMainManager() ? CModuleSet::Existing() : nullptr; }

}  // namespace

HubletCfg* GetConfigPtr() {
  CModuleSet* modules = ModulesOfExistingManager();
  return modules ? modules->GetConfig() : nullptr;
}
HubletMain* GetMainPtr() {
  CModuleSet* modules = ModulesOfExistingManager();
  return modules ? modules->GetMain() : nullptr;
}
HubletLogin* GetLoginPtr() {
  CModuleSet* modules = ModulesOfExistingManager();
  return modules ? modules->GetLogin() : nullptr;
}
HubletDevice* GetDevicePtr() {
  CModuleSet* modules = ModulesOfExistingManager();
  return modules ? modules->GetDevice() : nullptr;
}
HubletQzSdk* GetQzSdkPtr() {
  CModuleSet* modules = ModulesOfExistingManager();
  return modules ? modules->GetQzSdk() : nullptr;
}
HubletAVStream* GetStreamPtr() {
  CModuleSet* modules = ModulesOfExistingManager();
  return modules ? modules->GetStream() : nullptr;
}

const char* GetHubletVersion() { return HubletVersionText(); }
const char* GetHubletBuildId() { return HubletBuildIdText(); }
