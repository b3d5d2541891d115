#pragma once
// The configuration module: the signed-in user's settings. Its settings
// and their files join with the module's own work; for now it takes part
// in the event order like every module.
#include "hublet/hublet_cfg.h"

class CConfig final : public HubletCfg {
 public:
  CConfig() = default;
};
