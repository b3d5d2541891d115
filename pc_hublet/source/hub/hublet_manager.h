#pragma once
// The manager singleton: every module reports to the client through it.
// Its own handlers relay the login and logout outcomes unchanged.
#include <vexor/win32/win_types.h>

#include "hublet/base_manager.h"

class CHubletManager final : public BaseManager {
 public:
  void RegisterHandlers() override;
  // Registers the notify callback with the web-API and record clients,
  // starts the web SDK and a new address-change watcher; the watcher's
  // handle, 0 when it could not start.
  int InitService();

  int OnLoginSuccess(WPARAM wParam, LPARAM lParam);
  int OnLoginFailed(WPARAM wParam, LPARAM lParam);
  int OnLogoutSuccess(WPARAM wParam, LPARAM lParam);
  int OnLogoutFailed(WPARAM wParam, LPARAM lParam);

 private:
  friend CHubletManager* GetMainManager();
  CHubletManager();
};

// The singleton, created on first call with its modules and the driver
// window on the calling thread; null only when memory runs out. Another
// thread asking meanwhile waits until the modules are built.
CHubletManager* GetMainManager();
// The singleton once it and its modules are built, without creating it.
CHubletManager* ExistingMainManager();
