#pragma once
// The client's steps from the handshake to playing, as a media source runs
// them: the first failing step's code, or 0 once the stream plays.
#include <unistd.h>

#include "vexor/rtmp/rtmp_client.h"

namespace rtmptest {

inline int ConnectAndPlay(vexrtmp::RtmpClient& client) {
  using namespace vexrtmp;
  if (int r = client.PrepareHandshake()) return r;
  int r = kRtmpConnectPending;
  for (int i = 0; i < 500 && r == kRtmpConnectPending; ++i) {
    r = client.CheckConnect();
    if (r == kRtmpConnectPending) usleep(2000);
  }
  if (r) return r;
  if ((r = client.DoSimpleHandshake())) return r;
  if ((r = client.ConnectApp())) return r;
  return client.PlayStream();
}

}  // namespace rtmptest
