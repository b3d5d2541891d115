#pragma once
// The configuration module as the client sees it. Its operations (the
// user's settings, saved with the per-user config.ini) join this interface
// with the module's own work.
#include "hublet/disp_event.h"

class HUBLET_API HubletCfg : public CDispEvent {
 public:
  ~HubletCfg() override = default;
};
