#pragma once
// The device module: the signed-in user's devices and channels.
#include "hublet/hublet_device.h"

class CDevice final : public HubletDevice {
 public:
  CDevice() = default;
  void Reset() override {}
};
