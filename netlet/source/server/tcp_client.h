#pragma once
// One TCP client connection of the socket engine: a non-blocking connect
// that completes only when SO_ERROR reads 0, a bounded send queue, a
// bounded receive buffer cut into frames, and the RTP depacketiser.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "wire/rtp_depacketizer.h"
#include "socket_event.h"

namespace netlet {

// A receive buffer holds at most this much of what the peer sent; a frame
// that cannot fit ends the connection.
constexpr size_t kReceiveBufferBytes = 65536;
// A single send is at most this long.
constexpr size_t kMaxSendBytes = 65535;
// Bytes a connection holds that the peer has not taken yet; a send beyond
// it is refused, so a peer that stops reading cannot make the queue grow.
constexpr size_t kSendQueueBytes = 256 * 1024;
constexpr uint32_t kConnectTimeoutMs = 10000;

class CTCPClientSocket {
 public:
  CTCPClientSocket(int id, std::atomic<ISocketEventReceiver*>* receiver);
  ~CTCPClientSocket();

  int GetId() const { return id_; }
  void SetKey(const ServerKey& key);
  // False when the connect could not be started (a failure of the connect
  // itself is reported later as kSocketConnectFailed).
  bool Connect(uint32_t address, uint16_t port);
  bool Send(int tag, const void* bytes, size_t length);
  void Close();

  // Engine side: the descriptor and poll events wanted (0 when none).
  int PollEvents(int* fd, uint64_t* generation);
  void OnPoll(int fd, uint64_t generation, short revents);
  // Fails a connect that has waited past its deadline on the process clock.
  void CheckConnectTimeout(uint64_t nowMs);

 private:
  struct SendItem {
    int tag = 0;
    std::string bytes;
  };
  void ConnectDoneLocked(bool timedOut);
  void WriteLocked();
  // Sends what the kernel takes now; false when the connection failed.
  bool SendQueuedLocked();
  void ReadLocked();
  void TakeFramesLocked();
  void HandTextLocked(const struct FrameStep& step);
  void LoseLocked(const char* why);
  void CloseLocked();
  void Emit(const SocketEvent& event, const void* data);
  void OnFrame(const RtpFrame& frame);

  const int id_;
  std::atomic<ISocketEventReceiver*>* receiver_;
  std::recursive_mutex lock_;
  ServerKey key_{};
  int fd_ = -1;
  uint64_t generation_ = 0;
  bool idle_ = true;
  bool connecting_ = false;
  bool connected_ = false;
  uint64_t connectDeadlineMs_ = 0;
  uint32_t localIp_ = 0;
  uint16_t localPort_ = 0;
  std::deque<SendItem> queue_;
  size_t sentOfFront_ = 0;
  size_t queuedBytes_ = 0;
  std::unique_ptr<uint8_t[]> receive_;
  size_t held_ = 0;
  bool rtpOn_ = false;
  RtpDepacketizer rtp_;
};

}  // namespace netlet
