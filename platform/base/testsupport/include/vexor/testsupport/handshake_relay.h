#pragma once
// Stands between a client and a TLS service on 127.0.0.1, passing every
// connection through both ways, except the one after HoldNextHandshake: it
// meets the service as a client too slow for the service's handshake limit
// does (a loaded machine). The service's handshake bytes are held back
// until the service gives the handshake up and closes, then passed on with
// that close, so the client finishes its half of the handshake on a
// connection that is gone.
#include <atomic>
#include <string>
#include <thread>

namespace vextest {

class HandshakeRelay {
 public:
  explicit HandshakeRelay(int servicePort);
  ~HandshakeRelay();
  HandshakeRelay(const HandshakeRelay&) = delete;
  HandshakeRelay& operator=(const HandshakeRelay&) = delete;

  // "https://127.0.0.1:<port>" and `path`.
  std::string Url(const std::string& path) const;
  void HoldNextHandshake() { holdNext_ = true; }
  // The client's connections so far.
  int Connections() const { return connections_; }

 private:
  void Serve();

  const int servicePort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> holdNext_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace vextest
