#pragma once
// The six business modules, created in the fixed order in which every
// queued event and timer reaches them: configuration, main, login, device,
// player, record stream. A module is registered with the driver window
// right after its construction; one that could not be built is retried by
// its getter.
#include "hublet/hublet_avstream.h"
#include "hublet/hublet_cfg.h"
#include "hublet/hublet_device.h"
#include "hublet/hublet_login.h"
#include "hublet/hublet_main.h"
#include "hublet/hublet_qzsdk.h"

class CModuleSet {
 public:
  // Built once, by the manager, on the GUI thread.
  static CModuleSet* Create();
  // The module set, or null before the manager exists.
  static CModuleSet* Existing();

  HubletCfg* GetConfig();
  HubletMain* GetMain();
  HubletLogin* GetLogin();
  HubletDevice* GetDevice();
  HubletQzSdk* GetQzSdk();
  HubletAVStream* GetStream();

  // The modules that exist, without creating any.
  HubletMain* MainIfAny() const { return m_main; }
  HubletLogin* LoginIfAny() const { return m_login; }
  HubletDevice* DeviceIfAny() const { return m_device; }
  HubletQzSdk* QzSdkIfAny() const { return m_qzsdk; }

 private:
  CModuleSet() = default;
  template <class Module, class Interface>
  Interface* Ensure(Interface*& slot);

  HubletCfg* m_config = nullptr;
  HubletMain* m_main = nullptr;
  HubletLogin* m_login = nullptr;
  HubletDevice* m_device = nullptr;
  HubletQzSdk* m_qzsdk = nullptr;
  HubletAVStream* m_stream = nullptr;
};
