#pragma once
// What the TCP transport hands upward for everything it observes, with the
// key of the socket's session. The data (text or frame bytes) travels beside
// the event and is valid only during the call.
#include <cstdint>

#include "netlet/netlet.h"

namespace netlet {

enum SocketEventKind : int32_t {
  kSocketText = 2,
  kSocketMedia = 3,
  kSocketConnected = 5,
  kSocketConnectFailed = 6,
  // The peer closed the connection, or it ended because the peer sent what
  // can never be a frame; the socket is closed already.
  kSocketLost = 7,
};

// Message ids of text and media events.
enum SocketMessageId : int32_t {
  NET_EVT_CONNECTED = 2216,
  NET_EVT_LOGIN_DOWNLOAD_ACK = 2217,
  NET_EVT_KEEPALIVE_ACK = 2218,
  NET_EVT_QUERY_RECORD_ACK = 2220,
  NET_EVT_START_DOWNLOAD_ACK = 2223,
  NET_EVT_DOWNLOAD_START = 2225,
  NET_EVT_DOWNLOAD_FAIL = 2226,
  NET_EVT_DOWNLOAD_FINISH = 2227,
  NET_EVT_IFRAME_INFO = 2228,
  NET_EVT_H264_FRAME = 2229,
  NET_EVT_H265_FRAME = 2230,
  NET_EVT_AUDIO_FRAME = 2231,
  NET_EVT_UNKNOWN_DATA = 2233,
  NET_EVT_PUSH_MESSAGE = 2234,
  NET_EVT_STOP_DOWNLOAD_ACK = 2235,
  NET_EVT_LOGIN_PUSH_ACK = 2236,
};

struct SocketEvent {
  int32_t kind = 0;
  int32_t msgId = 0;
  int32_t error = 0;
  uint32_t localIp = 0;  // network order
  uint16_t localPort = 0;
  uint32_t length = 0;
  uint32_t timestamp = 0;
  uint32_t extension[3] = {};
};

class ISocketEventReceiver {
 public:
  virtual ~ISocketEventReceiver() = default;
  // On the engine thread, with the socket's lock held: copy what is kept.
  virtual void OnSocketEvent(const ServerKey& key, const SocketEvent& event, const void* data) = 0;
};

// Key equality of the transport: every field but the second text.
bool SameSocketKey(const ServerKey& a, const ServerKey& b);

}  // namespace netlet
