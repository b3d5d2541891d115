/*
 * Binds listening sockets, on request to ports outside the range from which the kernel hands out
 * ports by itself. Callers pass a function that binds one port; candidates come in random order,
 * are probed with a socket of their own and then offered to that function until it succeeds. The
 * process-wide switch matters only for port 0, since a port given by number is used as it stands.
 */
#include "vexor/base/listen_port.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <vector>

namespace vexbase {
namespace {

// Below this lie the ports of well-known and registered services.
constexpr int kLowestChosenPort = 10000;
constexpr int kHighestPort = 65535;
// Tries before giving up: ports in use are met only now and then outside
// the ephemeral range.
constexpr int kChoiceAttempts = 1000;

std::atomic<bool> g_outside{false};

// The ports a listener may choose outside `range`, in random order.
std::vector<int> PortsOutside(const PortRange& range) {
  std::vector<int> ports;
  for (int port = kLowestChosenPort; port <= kHighestPort; ++port) {
    // For a range of 32768 to 60999 this leaves 10000 to 32767 and 61000 to 65535, 27304 ports.
    if (port < range.low || port > range.high) ports.push_back(port);
  }
  std::shuffle(ports.begin(), ports.end(), std::mt19937(std::random_device{}()));
  return ports;
}

sockaddr_in Loopback() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool BindAt(int fd, sockaddr_in address, int port) {
  address.sin_port = htons(static_cast<uint16_t>(port));
  return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

const char kEphemeralRangeFile[] = "/proc/sys/net/ipv4/ip_local_port_range";

PortRange EphemeralPortRange(const std::string& file) {
  std::ifstream in(file);
  PortRange range;
  // A missing file, text that is no number or a range out of order falls through to the default
  // range.
  if (in >> range.low >> range.high && range.low > 0 && range.low <= range.high && range.high <= kHighestPort) {
    return range;
  }
  return PortRange{};
}

void ListenOutsideEphemeralRange(bool outside) { g_outside = outside; }

bool BindListenPort(int port, const std::function<bool(int port)>& bindAt) {
  if (port != 0 || !g_outside) return bindAt(port);
  return BindOutsideEphemeralRange(bindAt) != 0;
}

int BindOutsideEphemeralRange(const std::function<bool(int port)>& bindAt) {
  const std::vector<int> ports = PortsOutside(EphemeralPortRange());
  for (size_t i = 0; i < ports.size() && i < kChoiceAttempts; ++i) {
    // The probe has closed its socket by now, so another process may still take the port; bindAt
    // then fails and the next one is tried.
    if (NoSocketHolds(ports[i]) && bindAt(ports[i])) return ports[i];
  }
  return 0;
}

bool NoSocketHolds(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The probe sets no reuse options, so it also fails on a port that a socket with such options
  // could share.
  const bool free = BindAt(fd, Loopback(), port);
  close(fd);
  return free;
}

bool BindListenSocket(int fd, sockaddr_in address) {
  return BindListenPort(ntohs(address.sin_port), [&](int chosen) { return BindAt(fd, address, chosen); });
}

int BindLoopbackOutsideEphemeralRange(int fd) {
  return BindOutsideEphemeralRange([fd](int chosen) { return BindAt(fd, Loopback(), chosen); });
}

int HoldLoopbackPort(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  // Port 0 is refused because the kernel would pick one. On success the caller owns the descriptor
  // and holds the port until it is closed.
  if (port <= 0 || !BindAt(fd, Loopback(), port)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace vexbase
