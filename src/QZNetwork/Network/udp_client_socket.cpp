/*
 * Owns one non-blocking IPv4 datagram socket. Open creates, configures and binds it; SendTo and
 * RecvFrom then move one datagram per call. Transient errors come back as 0, while hard ones go
 * through Reopen, which repeats Open with the remembered broadcast setting. The local port can
 * change there, so LocalPort has to be read again after a -2.
 */
#include "Network/udp_client_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Network/socket_text.h"
#include "mediakit/vex_log.h"

namespace qznet {

CUDPClientSocket::~CUDPClientSocket() { Close(); }

int CUDPClientSocket::Open(bool broadcast) {
  // Releases any earlier socket, so calling Open twice does not leak a descriptor.
  Close();
  broadcast_ = broadcast;
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    const int error = errno;
    std::perror("socket:");
    return error;
  }
  if (const int error = SetSockOpt(broadcast); error != 0) {
    Close();
    return error;
  }
  // Address 0 and port 0 mean every local interface and a port the system picks, which getsockname
  // then reads back.
  const sockaddr_in any = MakeSocketAddress(0, 0);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof(any)) != 0) {
    // Kept now, because the log call and Close can change errno.
    const int error = errno;
    VEX_ERROR("CUDPClientSocket::Open-->Bind failed, FD(%d), ErrorCode(%d)", fd_, error);
    Close();
    return error;
  }
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0) localPort_ = ntohs(local.sin_port);
  // Set last, so IsOpen is true only for a socket that is configured and bound.
  open_ = true;
  VEX_INFO("CUDPClientSocket::Open-->Success, FD(%d), Broadcast(%d)", fd_, broadcast ? 1 : 0);
  return 0;
}

int CUDPClientSocket::SetSockOpt(bool broadcast) {
  const int flags = fcntl(fd_, F_GETFL, 0);
  if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
    VEX_ERROR("CUDPClientSocket::SetSockOpt-->ioctlsocket() for FIONBIO failed, Fd(%d), err(%d)", fd_, errno);
    return errno;
  }
  const int on = 1;
  // Without SO_BROADCAST the system refuses to send to a broadcast address.
  if (broadcast && setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
    VEX_ERROR("CUDPClientSocket::SetSockOpt-->setsockopt() for broadcast failed, Fd(%d), err(%d)", fd_, errno);
    return errno;
  }
  const int bytes = kReceiveBufferBytes;
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) != 0) {
    VEX_ERROR("CUDPClientSocket::SetSockOpt-->setsockopt() for SO_RCVBUF failed, Fd(%d), err(%d)", fd_, errno);
    return errno;
  }
  return 0;
}

void CUDPClientSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  open_ = false;
  localPort_ = 0;
}

int CUDPClientSocket::Reopen() {
  Close();
  return Open(broadcast_);
}

int CUDPClientSocket::SendTo(const void* data, size_t length, uint32_t address, uint16_t port) {
  if (!data || length == 0) return -1;
  const sockaddr_in peer = MakeSocketAddress(address, port);
  const ssize_t sent =
      sendto(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer));
  if (sent >= 0) return static_cast<int>(sent);
  if (IsTransientSocketError(errno)) return 0;
  VEX_ERROR("CUDPClientSocket::SendTo-->Fail, PeerHost(%s:%u), DataLen(%u), ErrCode(%d)",
            DottedAddress(address).c_str(), port, static_cast<unsigned>(length), errno);
  // The datagram is not sent again. If the reopen fails too, IsOpen turns false and LocalPort
  // gives 0.
  Reopen();
  return -2;
}

// Both address and port may be null, and they are written only when data came. A datagram longer
// than size is cut, and its rest is lost.
int CUDPClientSocket::RecvFrom(void* buffer, size_t size, uint32_t* address, uint16_t* port) {
  if (!buffer || size == 0) return -1;
  // Zeroed so that the error log below has defined values to print when no sender was filled in.
  sockaddr_in peer{};
  socklen_t length = sizeof(peer);
  const ssize_t received = recvfrom(fd_, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &length);
  if (received > 0) {
    if (address) *address = peer.sin_addr.s_addr;
    if (port) *port = ntohs(peer.sin_port);
    return static_cast<int>(received);
  }
  // An empty datagram carries nothing to handle.
  if (received == 0 || IsTransientSocketError(errno)) return 0;
  VEX_ERROR("CUDPClientSocket::RecvFrom-->Fail, SockFD(%d), PeerHost(%s:%u), ErrCode(%d)", fd_,
            DottedAddress(peer.sin_addr.s_addr).c_str(), ntohs(peer.sin_port), errno);
  Reopen();
  return -2;
}

}  // namespace qznet
