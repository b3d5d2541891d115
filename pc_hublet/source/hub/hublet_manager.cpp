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

// The manager as soon as it is made, for the modules its creation builds;
// and the manager once they are all built, for everyone else.
std::atomic<CHubletManager*> g_manager{nullptr};
std::atomic<CHubletManager*> g_built{nullptr};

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
  if (CHubletManager* manager = g_built.load()) return manager;
  // Another thread waits here until the modules are built: handed the
  // manager earlier, it would find a half-built module set and build the
  // missing modules a second time, beside the creating thread.
  std::lock_guard lock(creating);
  if (CHubletManager* manager = g_manager.load()) return manager;
  auto* manager = new (std::nothrow) CHubletManager;
  if (!manager) return nullptr;
  // Published before the modules are built, so that a module constructor
  // reaching for the manager (on this thread, holding the lock) finds this one.
  g_manager = manager;
  CModuleSet::Create();
  g_built = manager;
  return manager;
}

CHubletManager* ExistingMainManager() { return g_built.load(); }
