#pragma once
// CStreamDirectLiveSession: live video straight from the device, without a
// key exchange, with the device-side messages. It answers every device
// status report once and, after more than four failed attempts in a row,
// gives itself up so the camera can fall back to a stream server.
#include <atomic>

#include "stream_session_base.h"

namespace qznet {

class CStreamDirectLiveSession : public CStreamSessionBase {
 public:
  ~CStreamDirectLiveSession() override;

  int Init(IQZRemoteCameraCallback* callback, const std::string& userName, const DcKey& key,
           const EntryEndpoint& server, const TokenBlob& token, uint32_t kind) override;
  int DoMainLogicLoop() override;
  int SendDirectSessionData();

 protected:
  int OnMsgD2CStatusReport(const D2CStatusReport& message) override;
  int OnMsgD2CStreamFrameDataResponse(const D2CStreamFrameDataResponse& message) override;

 private:
  std::atomic<bool> initialActionSent_{false};
  std::atomic<bool> statusReportPending_{false};
};

}  // namespace qznet
