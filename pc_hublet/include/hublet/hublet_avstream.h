#pragma once
// The record-stream module (record downloads) as the client sees it.
#include "hublet/disp_event.h"

class HUBLET_API HubletAVStream : public CDispEvent {
 public:
  ~HubletAVStream() override = default;
};
