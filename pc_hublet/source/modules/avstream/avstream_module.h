#pragma once
// The record-stream module: the record download list. It takes part in
// the event order like every module; the downloads join with the record
// client.
#include "hublet/hublet_avstream.h"

class CAVStream final : public HubletAVStream {
 public:
  CAVStream() = default;
};
