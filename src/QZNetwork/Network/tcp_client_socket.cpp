/*
 * Drives one IPv4 stream socket through the states kept in state_. Connect starts an attempt that
 * ConnectStateCheck settles later, while Connect2 settles it before returning. Send and Recv work
 * only in the connected state; a hard error there marks the socket failed but leaves the
 * descriptor open until Close, a new connect or the destructor releases it.
 */
#include "Network/tcp_client_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Network/socket_text.h"
#include "mediakit/vex_log.h"

namespace qznet {

namespace {
// The connect check only looks: poll() counts in milliseconds, so the short
// wait of the check becomes a plain look.
constexpr int kConnectCheckWaitMs = 0;

// Reading SO_ERROR also clears it, so the result has to be kept: a second call could report 0 for
// a failed connect.
int SocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof(error);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}
}  // namespace

CTCPClientSocket::~CTCPClientSocket() { CloseHandle(); }

// Overwrites fd_, so the caller must have closed the previous descriptor first. SOCK_CLOEXEC keeps
// the socket from leaking into programs started with exec.
bool CTCPClientSocket::OpenSocket() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0) return true;
  VEX_ERROR("CTCPClientSocket::Connect-->Open socket failed, PeerHost(%s:%u), ErrCode(%d)",
            DottedAddress(peerAddress_).c_str(), peerPort_, errno);
  state_ = en_tcp_sts_failed;
  return false;
}

bool CTCPClientSocket::SetSockOpt(bool nonBlocking) {
  const int flags = fcntl(fd_, F_GETFL, 0);
  if (flags < 0) return false;
  // Changes the one flag and keeps the descriptor's other flags as they were.
  const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(fd_, F_SETFL, wanted) == 0;
}

// The system picks the local address and port during connect, so this runs once the connection
// stands. If the lookup fails, the earlier values stay.
void CTCPClientSocket::RecordLocalAddress() {
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return;
  localAddress_ = local.sin_addr.s_addr;
  localPort_ = ntohs(local.sin_port);
}

// Ends a failed connection attempt. Unlike a failed Send or Recv, it gives up the descriptor at
// once.
void CTCPClientSocket::Fail() {
  state_ = en_tcp_sts_failed;
  CloseHandle();
}

void CTCPClientSocket::CloseHandle() {
  if (fd_ >= 0) close(fd_);
  // With fd_ at -1 a repeated call does nothing, so it cannot close a descriptor number the system
  // has since given to something else.
  fd_ = -1;
}

uint16_t CTCPClientSocket::Connect(uint32_t address, uint16_t port) {
  peerAddress_ = address;
  peerPort_ = port;
  const std::string peer = DottedAddress(address);
  VEX_INFO("CTCPClientSocket::Connect-->Start, PeerHost(%s:%u)", peer.c_str(), port);
  CloseHandle();
  if (!OpenSocket()) return state_;
  if (!SetSockOpt(true)) {
    VEX_ERROR("CTCPClientSocket::Connect-->Set socket option failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)", fd_,
              peer.c_str(), port, errno);
    Fail();
    return state_;
  }
  const sockaddr_in target = MakeSocketAddress(address, port);
  // A non-blocking connect usually returns -1 with EINPROGRESS, which counts as transient and
  // leaves the state at connecting. A return of 0 means the connection was made at once.
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0) {
    state_ = en_tcp_sts_connected;
    RecordLocalAddress();
    VEX_INFO("CTCPClientSocket::Connect-->Connected, FD(%d), PeerHost(%s:%u)", fd_, peer.c_str(), port);
  } else if (IsTransientSocketError(errno)) {
    state_ = en_tcp_sts_connecting;
    VEX_INFO("CTCPClientSocket::Connect-->Connecting, FD(%d), PeerHost(%s:%u)", fd_, peer.c_str(), port);
  } else {
    VEX_ERROR("CTCPClientSocket::Connect-->Connect failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)", fd_, peer.c_str(),
              port, errno);
    Fail();
  }
  return state_;
}

uint16_t CTCPClientSocket::ConnectStateCheck() {
  // A settled attempt is not looked at again, so repeated calls just return its state.
  if (state_ != en_tcp_sts_connecting) return state_;
  pollfd entry{fd_, POLLOUT, 0};
  const int ready = poll(&entry, 1, kConnectCheckWaitMs);
  // Nothing has happened yet. No time limit applies here, so a caller that wants one has to keep
  // it.
  if (ready == 0) return state_;
  // Writable alone does not mean connected: a refused connect is writable
  // too, and only SO_ERROR tells the two apart.
  const int error = ready < 0 ? errno : SocketError(fd_);
  if (ready > 0 && error == 0) {
    state_ = en_tcp_sts_connected;
    RecordLocalAddress();
    return state_;
  }
  // An interrupted look says nothing about the connection; the next check repeats it.
  if (ready < 0 && error == EINTR) return state_;
  VEX_ERROR("CTCPClientSocket::ConnectStateCheck-->Failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)", fd_,
            DottedAddress(peerAddress_).c_str(), peerPort_, error);
  Fail();
  return state_;
}

uint16_t CTCPClientSocket::Connect2(uint32_t address, uint16_t port) {
  Close();
  peerAddress_ = address;
  peerPort_ = port;
  VEX_INFO("CTCPClientSocket::Connect-->Start, PeerHost(%s:%u)", DottedAddress(address).c_str(), port);
  if (!OpenSocket()) return state_;
  // Connect without blocking and wait a bounded time, so an entry server
  // that never answers cannot hold the session thread for good.
  int result = -1;
  // From here result is 0 or an errno value, and -1 remains only if non-blocking mode could not be
  // set. For example, connect gives EINPROGRESS, poll runs out after 3000 ms, result becomes
  // ETIMEDOUT, and the block below fails the socket.
  if (SetSockOpt(true)) {
    const sockaddr_in target = MakeSocketAddress(address, port);
    result = connect(fd_, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0 ? 0 : errno;
    if (result == EINPROGRESS) {
      pollfd entry{fd_, POLLOUT, 0};
      const int ready = poll(&entry, 1, kBoundedConnectMs);
      result = ready > 0 ? SocketError(fd_) : (ready == 0 ? ETIMEDOUT : errno);
    }
    // Puts the descriptor back in blocking mode. Send and Recv still do not block, because they
    // pass MSG_DONTWAIT on each call.
    if (result == 0 && !SetSockOpt(false)) result = errno;
  }
  if (result != 0) {
    VEX_ERROR("tcp connect error,ret = %d", result);
    Fail();
    return state_;
  }
  VEX_INFO("tcp connect success");
  state_ = en_tcp_sts_connected;
  RecordLocalAddress();
  return state_;
}

int CTCPClientSocket::Send(const void* data, size_t length) {
  if (state_ != en_tcp_sts_connected) {
    VEX_WARNING("tcp_status_ != en_tcp_sts_connected");
    return -1;
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
  // that would end the process. The count sent can be smaller than length, and the caller has to
  // send the rest.
  const ssize_t sent = send(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent >= 0) return static_cast<int>(sent);
  if (IsTransientSocketError(errno)) {
    VEX_INFO("send() need to try again !!!");
    return 0;
  }
  VEX_ERROR("CTCPClientSocket::Send-->Send failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)", fd_,
            DottedAddress(peerAddress_).c_str(), peerPort_, errno);
  state_ = en_tcp_sts_failed;
  return -2;
}

int CTCPClientSocket::Recv(void* buffer, size_t size) {
  if (state_ != en_tcp_sts_connected) return -1;
  const ssize_t received = recv(fd_, buffer, size, MSG_DONTWAIT);
  if (received > 0) return static_cast<int>(received);
  // 0 bytes means the peer closed the connection: that is a failure.
  if (received < 0 && IsTransientSocketError(errno)) return 0;
  VEX_ERROR("CTCPClientSocket::Recv-->Recv failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)", fd_,
            DottedAddress(peerAddress_).c_str(), peerPort_, received == 0 ? 0 : errno);
  state_ = en_tcp_sts_failed;
  return -2;
}

int CTCPClientSocket::Recv(void* buffer, size_t size, uint32_t waitMicros) {
  return Recv(buffer, size, waitMicros, -1);
}

int CTCPClientSocket::Recv(void* buffer, size_t size, uint32_t waitMicros, int wakeFd) {
  if (state_ != en_tcp_sts_connected) return -1;
  pollfd entries[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  // Rounds up to whole milliseconds, so a wait of 1 microsecond becomes 1 ms and not a plain look;
  // 1500 becomes 2 ms and 0 stays 0. The second entry is left out when there is no wake
  // descriptor.
  const int ready = poll(entries, wakeFd >= 0 ? 2 : 1, static_cast<int>((waitMicros + 999) / 1000));
  // The wake-up is taken even when socket data is ready too; left unread, it would end the next
  // wait at once. An eventfd read needs the full 8 bytes of count.
  if (ready > 0 && wakeFd >= 0 && (entries[1].revents & POLLIN) != 0) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(wakeFd, &count, sizeof count);
  }
  // Testing for any event, not just POLLIN, also sends hang-ups and errors to the plain Recv,
  // which turns them into a result and a state.
  if (ready > 0 && entries[0].revents != 0) return Recv(buffer, size);
  if (ready > 0) return 0;
  if (ready < 0) {
    VEX_ERROR("CTCPClientSocket::Recv_2-->Failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)", fd_,
              DottedAddress(peerAddress_).c_str(), peerPort_, errno);
  }
  return 0;
}

int CTCPClientSocket::Close() {
  const std::string peer = DottedAddress(peerAddress_);
  VEX_INFO("CTCPClientSocket::Close-->tcp_status_(%d) FD(%d), PeerHost(%s:%u)", state_, fd_, peer.c_str(), peerPort_);
  // Makes a second Close harmless. A failed socket does pass this test, so the descriptor that
  // Send or Recv left open is released below.
  if (state_ == en_tcp_sts_closed) return 0;
  state_ = en_tcp_sts_closed;
  localAddress_ = 0;
  localPort_ = 0;
  if (fd_ >= 0) {
    VEX_INFO("222 CTCPClientSocket::Close-->tcp_status_(%d) FD(%d), PeerHost(%s:%u)", state_, fd_, peer.c_str(),
             peerPort_);
    CloseHandle();
  }
  return 0;
}

}  // namespace qznet
