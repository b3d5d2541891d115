/*
 * Builds the six modules on demand and keeps one pointer to each in a process-wide set that is
 * published once and not freed here. Create runs the getters in order, and each getter goes
 * through Ensure, which builds, stores and registers a module the first time.
 */
#include "hub/module_set.h"

#include <atomic>
#include <new>

#include "hub/msg_driver_wnd.h"
#include "modules/avstream/avstream_module.h"
#include "modules/config/config_module.h"
#include "modules/device/device_module.h"
#include "modules/login/login_module.h"
#include "modules/main/main_module.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

std::atomic<CModuleSet*> g_moduleSet{nullptr};

}  // namespace

template <class Module, class Interface>
Interface* CModuleSet::Ensure(Interface*& slot) {
  if (slot) return slot;
  Module* module = new (std::nothrow) Module;
  if (!module) return nullptr;
  // Stored before registration, so a getter called meanwhile finds this module instead of building
  // a second. After a failed allocation the slot stays null, which is what lets a later call
  // retry.
  slot = module;
  CMsgDriverWnd::GetInstance()->AddModule(module);
  return slot;
}

CModuleSet* CModuleSet::Create() {
  if (CModuleSet* existing = g_moduleSet.load()) return existing;
  auto* set = new (std::nothrow) CModuleSet;
  if (!set) return nullptr;
  // Published first, so a module constructor that asks for the set (or for
  // a module built before it) finds it.
  g_moduleSet = set;
  set->GetConfig();
  set->GetMain();
  set->GetLogin();
  set->GetDevice();
  set->GetQzSdk();
  set->GetStream();
  return set;
}

CModuleSet* CModuleSet::Existing() { return g_moduleSet.load(); }

HubletCfg* CModuleSet::GetConfig() { return Ensure<CConfig>(m_config); }
HubletMain* CModuleSet::GetMain() { return Ensure<CMain>(m_main); }
HubletLogin* CModuleSet::GetLogin() { return Ensure<CLogin>(m_login); }
HubletDevice* CModuleSet::GetDevice() { return Ensure<CDevice>(m_device); }
HubletQzSdk* CModuleSet::GetQzSdk() { return Ensure<CQzSdk>(m_qzsdk); }
HubletAVStream* CModuleSet::GetStream() { return Ensure<CAVStream>(m_stream); }
