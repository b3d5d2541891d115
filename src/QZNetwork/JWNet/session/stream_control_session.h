#pragma once
// CStreamControlSession: a stream-server login with the control option that
// carries no media, only the host's talk audio, device data, actions and
// record-list queries. It is dropped a minute after the host stopped
// pushing anything.
#include "stream_session_base.h"

namespace qznet {

class CStreamControlSession : public CStreamSessionBase {
 public:
  bool IsTimeout() override;
  int DoMainLogicLoop() override;
};

}  // namespace qznet
