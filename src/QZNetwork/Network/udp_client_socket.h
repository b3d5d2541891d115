#pragma once
// The datagram socket of the entry session: non-blocking, bound to any local
// address on a port of the system's choosing. A hard send or receive error
// reopens it on a new port. Not thread-safe.
#include <cstddef>
#include <cstdint>

namespace qznet {

class CUDPClientSocket {
 public:
  static constexpr int kReceiveBufferBytes = 65536;

  CUDPClientSocket() = default;
  ~CUDPClientSocket();
  CUDPClientSocket(const CUDPClientSocket&) = delete;
  CUDPClientSocket& operator=(const CUDPClientSocket&) = delete;

  // 0 or the socket error number.
  int Open(bool broadcast);
  void Close();
  int Reopen();

  // address in network byte order, port in host order. Bytes sent; -1 for no
  // data; 0 would block; -2 failed (the socket was reopened).
  int SendTo(const void* data, size_t length, uint32_t address, uint16_t port);
  // Bytes received, with the sender; -1 for no buffer; 0 nothing waiting;
  // -2 failed (the socket was reopened).
  int RecvFrom(void* buffer, size_t size, uint32_t* address, uint16_t* port);

  bool IsOpen() const { return open_; }
  uint16_t LocalPort() const { return localPort_; }

 private:
  int SetSockOpt(bool broadcast);

  int fd_ = -1;
  bool open_ = false;
  uint16_t localPort_ = 0;
  bool broadcast_ = false;
};

}  // namespace qznet
