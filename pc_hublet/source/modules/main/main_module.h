#pragma once
// The main module: the feature-request hub. It keeps the session alive
// with a 60-second timer on the driver window and resets the organisation
// store at logout.
#include "hublet/hublet_main.h"

class CMain final : public HubletMain {
 public:
  CMain();
  void Reset() override;
  void StartLoginActiveTimer() override;

 private:
  int OnLoginActiveTimer(void* data, void* extra);
};
