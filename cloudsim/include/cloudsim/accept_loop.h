#pragma once
// The accept loop of a bound HTTP server, on a thread of its own.
//
// The server's socket listens from its bind on, so connections queue in the
// kernel until the loop takes them: starting need not wait for the thread.
// The server ignores a stop that comes before its loop has begun (and must
// not be stopped twice), so the stop waits for the loop to run, stops it once
// and waits for it to end; waiting for the loop at the start instead would
// put a deadline on the thread being scheduled, which a busy machine can pass.
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

#include "vexor/base/listen_port.h"

namespace cloudsim {

// Binds `server` to 127.0.0.1:`port`, 0 giving any port as the process
// takes one (vexor/base/listen_port.h); the port bound, or -1. The socket
// reuses the address, so a port whose last connections are still closing
// binds, but not the port: a port another server listens on is refused,
// never shared with it.
//
// The library listens with a queue of 5 connections. A client opens many at
// once, and on a busy machine the accept loop may not run for a while: each
// connection the full queue drops is tried again only after 1 s, 3 s, 7 s,
// which passes the client's connect limit. The socket listens again with the
// largest queue the system allows. `listening`, when given, receives the
// listening socket.
inline int BindLoopback(httplib::Server& server, int port, socket_t* listening = nullptr) {
  const auto socket = std::make_shared<socket_t>(INVALID_SOCKET);
  server.set_socket_options([socket](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    *socket = sock;
  });
  int bound = -1;
  vexbase::BindListenPort(port, [&](int chosen) {
    bound = chosen == 0 ? server.bind_to_any_port("127.0.0.1")
                        : (server.bind_to_port("127.0.0.1", chosen) ? chosen : -1);
    return bound > 0;
  });
  if (bound > 0 && *socket != INVALID_SOCKET) listen(*socket, SOMAXCONN);
  if (listening != nullptr) *listening = bound > 0 ? *socket : INVALID_SOCKET;
  return bound;
}

class AcceptLoop {
 public:
  AcceptLoop() = default;
  AcceptLoop(const AcceptLoop&) = delete;
  AcceptLoop& operator=(const AcceptLoop&) = delete;
  ~AcceptLoop() { Stop(); }

  void Start(httplib::Server& server) {
    Stop();
    server_ = &server;
    ended_ = false;
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      ended_ = true;
    });
  }

  void Stop() {
    if (!thread_.joinable()) return;
    bool stopped = false;
    while (!ended_) {
      if (!stopped && server_->is_running()) {
        server_->stop();
        stopped = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
    server_ = nullptr;
  }

 private:
  httplib::Server* server_ = nullptr;
  std::atomic<bool> ended_{true};
  std::thread thread_;
};

}  // namespace cloudsim
