#include "vexor/testsupport/handshake_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vexor/testsupport/loopback_socket.h"

namespace vextest {

namespace {

// Passes what arrives on `from` to `to`, or into `held` when given; false
// when `from` has closed.
bool Pass(int from, int to, std::string* held) {
  char buffer[16384];
  const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
  if (got <= 0) return false;
  if (held == nullptr) return SendAll(to, buffer, static_cast<size_t>(got));
  held->append(buffer, static_cast<size_t>(got));
  return true;
}

// Relays until either side closes. With `holdService`, the service's bytes
// wait until the service closes and then go to the client at once.
void Relay(int client, int service, bool holdService) {
  std::string held;
  pollfd sides[2] = {{client, POLLIN, 0}, {service, POLLIN, 0}};
  constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
  while (::poll(sides, 2, -1) > 0) {
    if ((sides[0].revents & kReadable) != 0 && !Pass(client, service, nullptr)) return;
    if ((sides[1].revents & kReadable) != 0 && !Pass(service, client, holdService ? &held : nullptr)) {
      SendAll(client, held.data(), held.size());
      return;
    }
  }
}

}  // namespace

HandshakeRelay::HandshakeRelay(int servicePort) : servicePort_(servicePort) {
  listener_ = ListenLoopback(&port_);
  thread_ = std::thread([this] { Serve(); });
}

HandshakeRelay::~HandshakeRelay() {
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  thread_.join();
}

std::string HandshakeRelay::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HandshakeRelay::Serve() {
  for (;;) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    ++connections_;
    const bool hold = holdNext_.exchange(false);
    const int service = ConnectLoopback(servicePort_);
    if (service >= 0) {
      Relay(client, service, hold);
      ::close(service);
    }
    ::close(client);
  }
}

}  // namespace vextest
