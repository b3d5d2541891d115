/*
 * Keeps one non-blocking IPv4 connection to a camera, with its progress in tcp_status_. Connect2
 * parses the address and Connect starts the connection; while that is pending, ConnectStateCheck
 * must be called until the state changes. Data moves only in the connected state: Send, Recv and
 * their waiting forms return a byte count, 0 for "nothing now" or a negative value for failure. A
 * socket error sets the failed state, which lasts until Connect or Close is called.
 */
#include "CIpcClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "ipc_log.h"

namespace {

bool TryAgain(int error) { return error == EINPROGRESS || error == EWOULDBLOCK || error == EAGAIN || error == EINTR; }

}  // namespace

CIpcClient::~CIpcClient() { Close(); }

// The text lives in peer_text_, so the next call overwrites it.
const char* CIpcClient::PeerText() {
  in_addr address{};
  address.s_addr = peer_addr_;
  if (!inet_ntop(AF_INET, &address, peer_text_, sizeof peer_text_)) peer_text_[0] = '\0';
  return peer_text_;
}

// Runs before connecting: without O_NONBLOCK, connect() would hold the caller until the camera
// answers, and the receive buffer size has to be known when TCP agrees on its window scaling.
int CIpcClient::SetSockOpt(int socket) {
  int flags = fcntl(socket, F_GETFL, 0);
  if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) {
    IPC_TCP_LOG(Error, "ioctlsocket(), failed! err = %d\n", errno);
    return -2;
  }
  int size = kReceiveBufferBytes;
  if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0) {
    IPC_TCP_LOG(Error, "setsockopt(SO_RCVBUF), failed! err = %d\n", errno);
    return -3;
  }
  return 0;
}

// Leaves the descriptor open; Close releases it later, as a failed state is not a closed one.
void CIpcClient::Fail(const char* what, int error) {
  tcp_status_ = en_tcp_sts_failed;
  IPC_TCP_LOG(Error, "%s failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)\n", what, socket_, PeerText(), peer_port_, error);
}

// ipv4 is in network byte order, as inet_pton writes it. An earlier connection is closed first.
int CIpcClient::Connect(uint32_t ipv4) {
  Close();
  peer_addr_ = ipv4;
  peer_port_ = kCameraPort;
  IPC_TCP_LOG(Info, "Start, PeerHost(%u:%u)\n", ntohl(peer_addr_), peer_port_);
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) {
    tcp_status_ = en_tcp_sts_failed;
    IPC_TCP_LOG(Error, "Open socket failed, PeerHost(%s:%u), ErrCode(%d)\n", PeerText(), peer_port_, errno);
    return tcp_status_;
  }
  if (SetSockOpt(socket_) != 0) {
    IPC_TCP_LOG(Error, "Set socket option failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)\n", socket_, PeerText(),
                peer_port_, errno);
    ::close(socket_);
    // Keeps a later Close from closing this number again, when it may already belong to another
    // file.
    socket_ = -1;
    tcp_status_ = en_tcp_sts_failed;
    return tcp_status_;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(peer_port_);
  peer.sin_addr.s_addr = peer_addr_;
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    tcp_status_ = en_tcp_sts_connected;
    ReadLocalAddress();
    IPC_TCP_LOG(Info, "Connected, FD(%d), PeerHost(%s:%u)\n", socket_, PeerText(), peer_port_);
  } else if (TryAgain(errno)) {
    // The usual outcome on a non-blocking socket: the system goes on connecting in the background.
    tcp_status_ = en_tcp_sts_connecting;
    IPC_TCP_LOG(Info, "Connecting, FD(%d), PeerHost(%s:%u)\n", socket_, PeerText(), peer_port_);
  } else {
    // Comes before the close, which could change errno, and while socket_ still holds the number
    // for the log.
    Fail("Connect", errno);
    ::close(socket_);
    socket_ = -1;
  }
  return tcp_status_;
}

// Takes dotted IPv4 text only; host names are not looked up.
int CIpcClient::Connect2(const char* host) {
  IPC_TCP_LOG(Info, "Start2, PeerHost(%s:%u)\n", host ? host : "", kCameraPort);
  in_addr address{};
  // A text that is no dotted IPv4 address fails here: it is never turned
  // into the broadcast address and sent there.
  if (!host || inet_pton(AF_INET, host, &address) != 1) {
    tcp_status_ = en_tcp_sts_failed;
    IPC_TCP_LOG(Error, "Connect failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)\n", socket_, host ? host : "",
                kCameraPort, EINVAL);
    return tcp_status_;
  }
  return Connect(address.s_addr);
}

void CIpcClient::ReadLocalAddress() {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
    local_addr_ = local.sin_addr.s_addr;
    local_port_ = ntohs(local.sin_port);
  }
}

// Returns a positive value when ready, 0 on timeout or an interrupting signal, -1 for an error
// flag on the socket and the negated errno when poll itself fails. A hang-up is no error here, so
// Recv can still read what arrived before it.
int CIpcClient::Wait(short events, int timeoutMs) {
  pollfd entry{socket_, events, 0};
  int ready = ::poll(&entry, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -errno;
  if (ready > 0 && (entry.revents & (POLLERR | POLLNVAL))) return -1;
  return ready;
}

int CIpcClient::ConnectStateCheck() {
  if (tcp_status_ != en_tcp_sts_connecting) return tcp_status_;
  // A timeout of 0 makes this a glance that does not wait.
  int ready = Wait(POLLIN | POLLOUT, 0);
  int error = 0;
  socklen_t length = sizeof error;
  // A socket that polls as ready may still have failed to connect; SO_ERROR holds the real
  // outcome.
  if (ready > 0 && getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (ready < 0 || error != 0) {
    // Wait's -1 carries no errno, so ECONNREFUSED is logged for it; other negative results are
    // turned back into their errno.
    if (error == 0) error = ready == -1 ? ECONNREFUSED : -ready;
    tcp_status_ = en_tcp_sts_failed;
    IPC_TCP_LOG(Error, "ConnectStateCheck-->Failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)\n", socket_, PeerText(),
                peer_port_, error);
  } else if (ready > 0) {
    tcp_status_ = en_tcp_sts_connected;
    ReadLocalAddress();
    IPC_TCP_LOG(Info, "Connected, FD(%d), PeerHost(%s:%u)\n", socket_, PeerText(), peer_port_);
  }
  return tcp_status_;
}

// May send fewer bytes than asked, and the caller has to send the rest. -1 means not connected, -2
// that the connection has just failed.
int CIpcClient::Send(const uint8_t* bytes, int count) {
  if (tcp_status_ != en_tcp_sts_connected) {
    IPC_TCP_LOG(Warning, "tcp_status_ != en_tcp_sts_connected\n");
    return -1;
  }
  // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
  // ends the process by default.
  ssize_t sent = ::send(socket_, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
  if (sent >= 0) return static_cast<int>(sent);
  if (TryAgain(errno)) {
    IPC_TCP_LOG(Warning, "send() need to try again !!!\n");
    return 0;
  }
  Fail("Send", errno);
  return -2;
}

int CIpcClient::Recv(uint8_t* buffer, int size) {
  if (tcp_status_ != en_tcp_sts_connected) return -1;
  // recv() with a size of 0 returns 0, which would be taken below for the peer closing.
  if (size <= 0) return 0;
  ssize_t received = ::recv(socket_, buffer, static_cast<size_t>(size), 0);
  if (received > 0) return static_cast<int>(received);
  // A read of 0 bytes is the peer closing the connection: a failure, not
  // "nothing yet", or a closed camera would look like a silent one.
  if (received < 0 && TryAgain(errno)) return 0;
  // Error code 0 in the log marks a close by the peer.
  Fail("Recv", received == 0 ? 0 : errno);
  return -2;
}

int CIpcClient::WaitRecv(uint8_t* buffer, int size) {
  if (tcp_status_ != en_tcp_sts_connected) return -1;
  // Waits at most 10 ms, so a caller's loop can still notice a stop request.
  int ready = Wait(POLLIN, 10);
  if (ready < 0) {
    tcp_status_ = en_tcp_sts_failed;
    IPC_TCP_LOG(Error, "Recv_2-->Failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)\n", socket_, PeerText(), peer_port_,
                ready);
    return -2;
  }
  return ready == 0 ? 0 : Recv(buffer, size);
}

int CIpcClient::WaitSend(const uint8_t* bytes, int count) {
  if (tcp_status_ != en_tcp_sts_connected) return -1;
  int ready = Wait(POLLOUT, 20);
  if (ready < 0) {
    tcp_status_ = en_tcp_sts_failed;
    IPC_TCP_LOG(Error, "ConnectStateCheck-->Failed, FD(%d), PeerHost(%s:%u), ErrCode(%d)\n", socket_, PeerText(),
                peer_port_, ready);
    return -2;
  }
  return ready == 0 ? 0 : Send(bytes, count);
}

void CIpcClient::Close() {
  // A second Close does nothing, while a failed connection passes on to have its descriptor
  // released.
  if (tcp_status_ == en_tcp_sts_closed) return;
  tcp_status_ = en_tcp_sts_closed;
  local_addr_ = 0;
  local_port_ = 0;
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}
