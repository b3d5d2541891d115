#include "hub/hublet_manager.h"

#include <atomic>
#include <mutex>
#include <new>

#include <apigate/apigate.h>
#include <corekit/log_file.h>

#include "hub/addr_change_watcher.h"
#include "hub/module_set.h"
#include "hub/notify_queue.h"
#include "hub/version.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/hublet_user_info.h"

namespace {

constexpr int kManagerChannel = 0;

std::atomic<CHubletManager*> g_manager{nullptr};

}  // namespace

CHubletManager::CHubletManager() { RegisterHandlers(); }

void CHubletManager::RegisterHandlers() {
  RegisterHandler(WM_HUB_LOGIN_SUCCESS, &CHubletManager::OnLoginSuccess);
  RegisterHandler(WM_HUB_LOGIN_FAILED, &CHubletManager::OnLoginFailed);
  RegisterHandler(WM_HUB_LOGOUT_SUCCESS, &CHubletManager::OnLogoutSuccess);
  RegisterHandler(WM_HUB_LOGOUT_FAILED, &CHubletManager::OnLogoutFailed);
}

int CHubletManager::OnLoginSuccess(WPARAM wParam, LPARAM lParam) {
  return Notify(WM_HUB_LOGIN_SUCCESS, wParam, lParam);
}
int CHubletManager::OnLoginFailed(WPARAM wParam, LPARAM lParam) {
  return Notify(WM_HUB_LOGIN_FAILED, wParam, lParam);
}
int CHubletManager::OnLogoutSuccess(WPARAM wParam, LPARAM lParam) {
  return Notify(WM_HUB_LOGOUT_SUCCESS, wParam, lParam);
}
int CHubletManager::OnLogoutFailed(WPARAM wParam, LPARAM lParam) {
  return Notify(WM_HUB_LOGOUT_FAILED, wParam, lParam);
}

int CHubletManager::InitService() {
  NetletLink().Net_SetNotify(&OnHubNotify);
  Sdk_Initalize();
  Sdk_SetNotify(&OnHubNotify);
  CHubletUserInfo::GetInstance()->LoadUsers();
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kManagerChannel,
                                       "[CMainManager::InitService] version:%s, build:%s ", HubletVersionText(),
                                       HubletBuildIdText());
  return StartAddrChangeWatcher();
}

CHubletManager* GetMainManager() {
  static std::recursive_mutex creating;
  if (CHubletManager* manager = g_manager.load()) return manager;
  std::lock_guard lock(creating);
  if (CHubletManager* manager = g_manager.load()) return manager;
  auto* manager = new (std::nothrow) CHubletManager;
  if (!manager) return nullptr;
  // Published before the modules are built, so that a module constructor
  // reaching for the manager finds this one.
  g_manager = manager;
  CModuleSet::Create();
  return manager;
}

CHubletManager* ExistingMainManager() { return g_manager.load(); }
