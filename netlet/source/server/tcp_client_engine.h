#pragma once
// The process-wide socket engine: up to kMaxSockets client sockets, one
// thread that polls them and fails connects that pass their deadline on the
// process clock (20 ms a pass, real time, while a connect is pending). With
// no connect pending the thread sleeps until a socket has something to
// read, takes what is queued to send, or a connect, send or close wakes it:
// a connected socket has no time-out of its own, so a timed pass would find
// nothing. Sockets are found by their session's key; a closed socket is
// kept and reused, with its id, for the next key.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "cthread.h"
#include "tcp_client.h"

namespace netlet {

constexpr int kMaxSockets = 64;

class CTCPClientSocketEngine final : public CThread {
 public:
  // Created, with its thread, on first use; lives until the process ends.
  static CTCPClientSocketEngine& Instance();
  ~CTCPClientSocketEngine() override;

  void SetReceiver(ISocketEventReceiver* receiver) { receiver_ = receiver; }
  bool ConnectServer(const ServerKey& key, uint32_t address, uint16_t port);
  bool SendToServer(const ServerKey& key, int tag, const void* bytes, size_t length);
  void CloseServer(const ServerKey& key);

  bool Run() override;

 private:
  CTCPClientSocketEngine();
  CTCPClientSocket* FindLocked(const ServerKey& key, bool create);
  // Ends the thread's poll (or the next one, if it is not in one).
  void Wake();
  void TakeWakes();
  void WakeToStop() override;

  std::atomic<ISocketEventReceiver*> receiver_{nullptr};
  std::mutex tableLock_;
  std::vector<std::unique_ptr<CTCPClientSocket>> table_;
  std::deque<CTCPClientSocket*> free_;
  struct InUse {
    ServerKey key;
    CTCPClientSocket* socket;
  };
  std::vector<InUse> inUse_;
  // Polled with the sockets in every pass; written to wake the thread.
  int wake_ = -1;
};

}  // namespace netlet
