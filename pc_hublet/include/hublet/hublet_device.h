#pragma once
// The device module as the client sees it.
#include "hublet/disp_event.h"

class HUBLET_API HubletDevice : public CDispEvent {
 public:
  ~HubletDevice() override = default;
  // Forgets the signed-in user's devices and channels.
  virtual void Reset() = 0;
};
