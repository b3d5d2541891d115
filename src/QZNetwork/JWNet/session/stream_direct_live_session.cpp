/*
 * Runs the pass of a direct session: receive, frame work, then sending the device-side messages.
 * The status report handler only raises a flag, which the send step later turns into an answer. A
 * negative pass result makes the base close the connection.
 */
#include "stream_direct_live_session.h"

namespace qznet {

// Shut down here and not only in the base destructor, because the worker calls this class's
// overrides, which are gone by then.
CStreamDirectLiveSession::~CStreamDirectLiveSession() { Shutdown(); }

int CStreamDirectLiveSession::Init(IQZRemoteCameraCallback* callback, const std::string& userName, const DcKey& key,
                                   const EntryEndpoint& server, const TokenBlob& token, uint32_t kind) {
  initialActionSent_ = false;
  statusReportPending_ = false;
  return CStreamSessionBase::Init(callback, userName, key, server, token, kind);
}

int CStreamDirectLiveSession::DoMainLogicLoop() {
  if (ReceiveEndsLoop(RecvResponse(0))) return -1;
  GetFrameData();
  const int sent = SendDirectSessionData();
  if (sent != kSendInProgress && sent != kSendDone) return -2;
  ReportRate();
  return 0;
}

// Each send must be complete before the next kind is tried, since the sender holds one message at
// a time.
int CStreamDirectLiveSession::SendDirectSessionData() {
  if (sender_.Pending()) {
    if (FlushPendingSend() == kSendError) return kSendError;
    if (sender_.Pending()) return kSendInProgress;
  }
  // The first notice goes out once per session, not after reconnects.
  if (!initialActionSent_) {
    // Set before the send, so that a partly sent notice is finished by the flush above and not
    // requested again.
    initialActionSent_ = true;
    const int sent = SendRequest(CID_C2DActionNotify);
    if (sent != kSendDone) return sent;
  }
  if (requests_.HasAction()) {
    const int sent = SendRequest(CID_C2DActionNotify);
    if (sent != kSendDone) return sent;
  }
  if (requests_.HasTalk()) {
    const int sent = SendRequest(CID_C2DActionNotify);
    if (sent != kSendDone) return sent;
  }
  if (!statusReportPending_ && !requests_.HasOemData()) return kSendDone;
  statusReportPending_ = false;
  return SendRequest(CID_C2DStatusReportRes);
}

int CStreamDirectLiveSession::OnMsgD2CStatusReport(const D2CStatusReport& message) {
  statusReportPending_ = true;
  return CStreamSessionBase::OnMsgD2CStatusReport(message);
}

int CStreamDirectLiveSession::OnMsgD2CStreamFrameDataResponse(const D2CStreamFrameDataResponse& message) {
  const bool audio = (message.options & kFrameAudio) != 0;
  (audio ? audioFrames_ : videoFrames_)->OnDataResponse(message);
  return 1;
}

}  // namespace qznet
