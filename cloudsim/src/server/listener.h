#pragma once
// One loopback HTTP(S) listener: every request it receives goes to the
// dispatch function, tagged with the listener's service index.
#include "server/dispatcher.h"

#include <functional>
#include <memory>
#include <string>

namespace cloudsim {

struct TlsFiles {
  std::string certFile;
  std::string keyFile;
};

class Listener {
 public:
  using DispatchFn = std::function<Outcome(Request)>;

  // `tls` null gives plain http.
  Listener(int service, const TlsFiles* tls, int workers, DispatchFn dispatch);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds 127.0.0.1:`port` (0: an ephemeral port) and starts serving.
  bool Open(int port, std::string* error);
  // Stops serving and joins the threads; the port is free again.
  void Close();
  // Stops serving but keeps the port: connects to it are refused and no
  // other program takes it before Open serves on it again.
  void Refuse();
  int port() const { return port_; }

  class Server;

 private:
  void StopServing();
  void ReleasePort();

  const int service_;
  const bool tls_;
  const TlsFiles tlsFiles_;
  const int workers_;
  DispatchFn dispatch_;
  std::unique_ptr<Server> server_;
  int port_ = 0;
  int listening_ = -1;  // the serving socket, the library's while it serves
  int heldPort_ = -1;   // the socket that keeps the port while refusing
};

// Splits "a=1&b=x%20y" into decoded pairs in their order ('+' is a blank).
Pairs ParseQueryText(std::string_view text);

}  // namespace cloudsim
