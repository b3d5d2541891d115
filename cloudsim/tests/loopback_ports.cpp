/*
 * Each constructor binds one socket per port and keeps the descriptors in fds_ until the
 * destructor closes them, so the ports stay held as long as the object lives. Ports that cannot be
 * held are passed over without an error.
 */
#include "loopback_ports.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vexor/base/listen_port.h>
#include <vexor/testsupport/loopback_socket.h>

namespace cloudsim::testing {

PortsTaken::PortsTaken(const std::vector<int>& ports) {
  for (const int port : ports) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    const sockaddr_in address = vextest::LoopbackAddress(port);
    // A port that fails to bind is left out of taken, though its socket is still kept for closing.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) taken.push_back(port);
    fds_.push_back(fd);
  }
}

PortsTaken::~PortsTaken() {
  for (const int fd : fds_) close(fd);
}

PortsHeld::PortsHeld(const std::vector<int>& ports) {
  for (const int port : ports) {
    if (const int fd = vexbase::HoldLoopbackPort(port); fd >= 0) fds_.push_back(fd);
  }
}

PortsHeld::~PortsHeld() {
  for (const int fd : fds_) close(fd);
}

}  // namespace cloudsim::testing
