#pragma once
// A TCP client connection over a POSIX socket. Connect is non-blocking (the
// stream sessions poll ConnectStateCheck); Connect2 blocks for at most a
// bounded wait, for the entry session's one-shot queries. Not thread-safe:
// one thread owns each object.
#include <cstddef>
#include <cstdint>

namespace qznet {

enum TcpState : uint16_t {
  en_tcp_sts_idle = 0,
  en_tcp_sts_connecting = 1,
  en_tcp_sts_connected = 2,
  en_tcp_sts_failed = 4,
  en_tcp_sts_closed = 8,
};

class CTCPClientSocket {
 public:
  // How long Connect2 waits for the connection before it gives up.
  static constexpr int kBoundedConnectMs = 3000;

  CTCPClientSocket() = default;
  ~CTCPClientSocket();
  CTCPClientSocket(const CTCPClientSocket&) = delete;
  CTCPClientSocket& operator=(const CTCPClientSocket&) = delete;

  // address in network byte order, port in host order; both return the state.
  uint16_t Connect(uint32_t address, uint16_t port);
  uint16_t ConnectStateCheck();
  uint16_t Connect2(uint32_t address, uint16_t port);

  // Bytes sent; 0 would block; -1 not connected; -2 failed.
  int Send(const void* data, size_t length);
  // Bytes received; 0 nothing now; -1 not connected; -2 failed or closed by
  // the peer.
  int Recv(void* buffer, size_t size);
  // Waits up to waitMicros for data first; a time-out returns 0.
  int Recv(void* buffer, size_t size, uint32_t waitMicros);
  // The same, but a write to the event descriptor `wakeFd` (an eventfd, or
  // -1 for none) also ends the wait, and is taken; 0 when no data came.
  int Recv(void* buffer, size_t size, uint32_t waitMicros, int wakeFd);
  int Close();

  uint16_t State() const { return state_; }
  int Handle() const { return fd_; }
  uint32_t LocalAddress() const { return localAddress_; }
  uint16_t LocalPort() const { return localPort_; }

 private:
  bool OpenSocket();
  bool SetSockOpt(bool nonBlocking);
  void RecordLocalAddress();
  void Fail();
  void CloseHandle();

  int fd_ = -1;
  uint16_t state_ = en_tcp_sts_idle;
  uint32_t localAddress_ = 0;
  uint16_t localPort_ = 0;
  uint32_t peerAddress_ = 0;
  uint16_t peerPort_ = 0;
};

}  // namespace qznet
