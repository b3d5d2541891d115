#pragma once
// The direct camera's TCP connection: a non-blocking socket to port 7940 of
// the camera with its connection state. Every socket failure is logged with
// the descriptor, the peer and the system error and turns the state to
// en_tcp_sts_failed.
#include <cstdint>

enum ipc_tcp_status : uint16_t {
  en_tcp_sts_idle = 0,
  en_tcp_sts_connecting = 1,
  en_tcp_sts_connected = 2,
  en_tcp_sts_failed = 4,
  en_tcp_sts_closed = 8,
};

class CIpcClient {
 public:
  static constexpr uint16_t kCameraPort = 7940;
  static constexpr int kReceiveBufferBytes = 262144;

  CIpcClient() = default;
  ~CIpcClient();
  CIpcClient(const CIpcClient&) = delete;
  CIpcClient& operator=(const CIpcClient&) = delete;

  // Non-blocking mode and the receive buffer size: 0, -2 or -3.
  int SetSockOpt(int socket);
  // `ipv4` in network byte order. Returns the new state: 1 connecting,
  // 2 connected, 4 failed.
  int Connect(uint32_t ipv4);
  // Dotted IPv4 text; anything else fails as an unreachable address does.
  int Connect2(const char* host);
  // While connecting: checks whether the connection is up. Returns the state.
  int ConnectStateCheck();
  // Bytes sent (>= 0, 0 when the socket would block), -1 not connected,
  // -2 failed.
  int Send(const uint8_t* bytes, int count);
  // Bytes received (> 0), 0 nothing yet, -1 not connected, -2 failed (also
  // when the peer closed the connection).
  int Recv(uint8_t* buffer, int size);
  // Send and Recv after waiting up to 20 ms / 10 ms for the socket.
  int WaitSend(const uint8_t* bytes, int count);
  int WaitRecv(uint8_t* buffer, int size);
  void Close();
  bool IsConnected() const { return tcp_status_ == en_tcp_sts_connected; }

  uint16_t status() const { return tcp_status_; }
  uint16_t localPort() const { return local_port_; }

 private:
  // Waits up to `timeoutMs` for `events`: >0 ready, 0 not yet, <0 error.
  int Wait(short events, int timeoutMs);
  void ReadLocalAddress();
  void Fail(const char* what, int error);
  const char* PeerText();

  int socket_ = -1;
  uint16_t tcp_status_ = en_tcp_sts_idle;
  uint32_t local_addr_ = 0;
  uint16_t local_port_ = 0;
  uint32_t peer_addr_ = 0;
  uint16_t peer_port_ = 0;
  char peer_text_[16] = {};
};
