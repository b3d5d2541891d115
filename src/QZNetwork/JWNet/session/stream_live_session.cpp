/*
 * Runs the pass of a live session and hands frame messages to the audio or video frame manager.
 * Both handlers refresh lastMediaTick_, the tick by which the pass recognises a silent connection.
 */
#include "stream_live_session.h"

#include "mediakit/vex_log.h"

namespace qznet {

int CStreamLiveSession::DoMainLogicLoop() {
  if (ReceiveEndsLoop(RecvResponse(0))) return -1;
  // Checked after the receive, so a frame message read in this pass already counts. Proc_Close
  // refreshes the tick too, so silence on an old connection is not held against the next one.
  if (Now() - lastMediaTick_ > kMediaSilenceMs) {
    VEX_WARNING("can't receive media data for long time, need re-connect!");
    return -3;
  }
  GetFrameData();
  const int sent = SendSessionData();
  if (sent != kSendInProgress && sent != kSendDone) return -2;
  ReportRate();
  return 0;
}

int CStreamLiveSession::OnMsgFrameInfoNofity(const S2CFrameInfoNofity& message) {
  const bool audio = (message.options & kFrameAudio) != 0;
  (audio ? audioFrames_ : videoFrames_)->OnFrameInfoNotify(message);
  lastMediaTick_ = Now();
  if (message.options & kFrameKey) {
    VEX_INFO("seq(%u) avseq(%u) frmSize(%u) datalen(%u) iframe(%d) isAudio(%d) isExpire(%d)", message.frameSequence,
             message.avSequence, message.frameSize, static_cast<unsigned>(message.data.size()), 1, audio ? 1 : 0,
             (message.options & kFrameExpired) ? 1 : 0);
  }
  return 1;
}

int CStreamLiveSession::OnMsgFrameDataResponse(const C2SFrameDataResponse& message) {
  const bool audio = (message.options & kFrameAudio) != 0;
  (audio ? audioFrames_ : videoFrames_)->OnFrameDataResponse(message);
  lastMediaTick_ = Now();
  return 1;
}

}  // namespace qznet
