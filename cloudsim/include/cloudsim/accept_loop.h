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

#include <atomic>
#include <chrono>
#include <thread>

namespace cloudsim {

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
