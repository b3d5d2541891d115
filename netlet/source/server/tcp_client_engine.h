#pragma once
// The process-wide socket engine: up to kMaxSockets client sockets, one
// thread that polls them (20 ms a pass, real time) and fails connects that
// pass their deadline on the process clock. With no socket connecting or
// connected the thread waits for the next connect instead. Sockets are
// found by their session's key; a closed socket is kept and reused, with
// its id, for the next key.
#include <atomic>
#include <condition_variable>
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
  // Connects started so far: a pass that found no socket to poll waits for
  // the count to move.
  std::mutex connectsLock_;
  std::condition_variable connectStarted_;
  uint64_t connects_ = 0;
};

}  // namespace netlet
