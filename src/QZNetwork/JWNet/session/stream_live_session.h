#pragma once
// CStreamLiveSession: a channel's live stream from a stream server. Frame
// descriptions and pieces go to the frame managers; a connection that
// carries no frame message for 20 seconds is dropped and made again.
#include "stream_session_base.h"

namespace qznet {

class CStreamLiveSession : public CStreamSessionBase {
 public:
  int DoMainLogicLoop() override;

 protected:
  int OnMsgFrameInfoNofity(const S2CFrameInfoNofity& message) override;
  int OnMsgFrameDataResponse(const C2SFrameDataResponse& message) override;
};

}  // namespace qznet
