#pragma once
// One client socket of the transport driven by the test thread: the test
// polls it (as the engine's thread would) and keeps every event it hands
// upward, with a copy of its data.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/tcp_client.h"

namespace netlet::testing {

struct SeenEvent {
  SocketEvent event;
  std::string data;
};

// A listening socket on 127.0.0.1 at a port the kernel picks, stored in
// *port; a receive buffer of receiveBufferBytes when it is not 0.
int ListenOnLoopback(int* port, int receiveBufferBytes = 0);

class SocketDriver final : public ISocketEventReceiver {
 public:
  SocketDriver();
  ~SocketDriver() override;

  CTCPClientSocket& socket() { return socket_; }
  // Starts the connect to 127.0.0.1:port and polls until it completes.
  bool ConnectLoopback(int port);
  // One poll of the socket, waiting up to waitMs for its events.
  void PollOnce(int waitMs = 20);
  // Polls until `done` holds; false after a few seconds.
  bool PollUntil(const std::function<bool()>& done);
  // The descriptor while the socket is connecting or connected, else -1.
  int Descriptor();

  std::vector<SeenEvent> Events(int msgId) const;
  bool Saw(int kind) const;

  void OnSocketEvent(const ServerKey& key, const SocketEvent& event, const void* data) override;

 private:
  std::atomic<ISocketEventReceiver*> receiver_;
  CTCPClientSocket socket_;
  std::vector<SeenEvent> seen_;
};

}  // namespace netlet::testing
