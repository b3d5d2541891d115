/*
 * Runs one client socket on the caller's thread. PollOnce asks the socket which events it wants,
 * waits for them and hands the result back, and whatever the socket reports meanwhile is appended
 * to a list that the queries search. The socket's descriptor is serviced only while a test polls.
 */
#include "socket_driver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <vexor/testsupport/temp_dir.h>

namespace netlet::testing {

int ListenOnLoopback(int* port, int receiveBufferBytes) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before listen so that accepted connections inherit the size from the start of their
  // handshake.
  if (receiveBufferBytes > 0) setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  socklen_t size = sizeof address;
  // The bind asked for port 0, so the number the kernel chose has to be read back.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return listener;
}

SocketDriver::SocketDriver() : receiver_(this), socket_(0, &receiver_) {}

// Closing here, before members are destroyed, keeps seen_ alive for an event raised by the close.
SocketDriver::~SocketDriver() { socket_.Close(); }

bool SocketDriver::ConnectLoopback(int port) {
  // Waiting for either outcome ends a refused connect early; the last test tells the two apart.
  return socket_.Connect(htonl(INADDR_LOOPBACK), static_cast<uint16_t>(port)) &&
         PollUntil([this] { return Saw(kSocketConnected) || Saw(kSocketConnectFailed); }) && Saw(kSocketConnected);
}

void SocketDriver::PollOnce(int waitMs) {
  int fd = -1;
  uint64_t generation = 0;
  const int events = socket_.PollEvents(&fd, &generation);
  if (events == 0) return;
  pollfd wait{fd, static_cast<short>(events), 0};
  // A timeout or a poll error gives no call to OnPoll.
  if (poll(&wait, 1, waitMs) > 0) socket_.OnPoll(fd, generation, wait.revents);
}

bool SocketDriver::PollUntil(const std::function<bool()>& done) {
  return vextest::WaitUntil([&] {
    PollOnce();
    return done();
  });
}

int SocketDriver::Descriptor() {
  int fd = -1;
  uint64_t generation = 0;
  return socket_.PollEvents(&fd, &generation) ? fd : -1;
}

std::vector<SeenEvent> SocketDriver::Events(int msgId) const {
  std::vector<SeenEvent> out;
  for (const SeenEvent& seen : seen_) {
    if (seen.event.msgId == msgId) out.push_back(seen);
  }
  return out;
}

// Searches the driver's whole history, since events are never removed.
bool SocketDriver::Saw(int kind) const {
  for (const SeenEvent& seen : seen_) {
    if (seen.event.kind == kind) return true;
  }
  return false;
}

// Runs on the test thread, inside PollOnce.
void SocketDriver::OnSocketEvent(const ServerKey&, const SocketEvent& event, const void* data) {
  SeenEvent seen{event, {}};
  if (data) seen.data.assign(static_cast<const char*>(data), event.length);
  seen_.push_back(std::move(seen));
}

}  // namespace netlet::testing
