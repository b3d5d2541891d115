#include "vexor/testsupport/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace vextest {

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

int ListenLoopback(int* port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 makes bind pick a free port, which getsockname then reads back into the same address.
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof(address);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return listener;
}

int ConnectLoopback(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(port);
  if (sock >= 0 && ::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return sock;
  if (sock >= 0) ::close(sock);
  return -1;
}

bool SendAll(int sock, const char* data, size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE and by default end the
    // test process.
    const ssize_t put = ::send(sock, data, size, MSG_NOSIGNAL);
    if (put <= 0) return false;
    // send may take only part of the data, so the loop goes on from the first unsent byte.
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace vextest
