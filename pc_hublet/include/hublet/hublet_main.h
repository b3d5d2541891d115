#pragma once
// The main module (the feature-request hub) as the client sees it.
#include "hublet/disp_event.h"

class HUBLET_API HubletMain : public CDispEvent {
 public:
  ~HubletMain() override = default;
  // Clears the module's per-login state and the organisation store.
  virtual void Reset() = 0;
  // Starts (again) the 60-second keep-alive timer on the driver window.
  virtual void StartLoginActiveTimer() = 0;
};
