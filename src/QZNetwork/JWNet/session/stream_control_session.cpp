/*
 * Runs a control pass as receive, send, then rate report; a negative result makes the base close
 * and reconnect.
 */
#include "stream_control_session.h"

namespace qznet {

bool CStreamControlSession::IsTimeout() {
  return SessionTimeout::Control(Ticks(), requests_.LastPushTick(), Now());
}

int CStreamControlSession::DoMainLogicLoop() {
  if (ReceiveEndsLoop(RecvResponse(0))) return -1;
  const int sent = SendSessionData();
  if (sent != kSendInProgress && sent != kSendDone) return -2;
  ReportRate();
  return 0;
}

}  // namespace qznet
