/*
 * Keeps a table of client sockets and runs the one thread that polls them. Callers find a socket
 * by key under tableLock_, drop the lock, act on the socket, then write to an eventfd, which ends
 * the thread's poll so that the next pass sees the change. Each pass asks the sockets anew for
 * their descriptors, polls them beside the eventfd, hands the events back and checks connect
 * deadlines. Sockets stay in table_ once made, so a pointer remains valid after tableLock_ is
 * released.
 */
#include "tcp_client_engine.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include <vexor/base/clock.h>

namespace netlet {
namespace {

constexpr int kPollMs = 20;

}  // namespace

CTCPClientSocketEngine& CTCPClientSocketEngine::Instance() {
  // The pointer is never deleted, so static destruction at exit does not tear down the engine or
  // its thread.
  static CTCPClientSocketEngine* engine = [] {
    auto* created = new CTCPClientSocketEngine();
    created->Start();
    return created;
  }();
  return *engine;
}

CTCPClientSocketEngine::CTCPClientSocketEngine()
    : CThread("netlet sockets"), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CTCPClientSocketEngine::~CTCPClientSocketEngine() {
  // The thread must be gone before the close: it polls wake_, and WakeToStop writes to it.
  StopAndJoin();
  if (wake_ >= 0) close(wake_);
}

// The caller holds tableLock_. With create, an unknown key takes the socket that was closed
// longest ago before a new one is made.
CTCPClientSocket* CTCPClientSocketEngine::FindLocked(const ServerKey& key, bool create) {
  for (const InUse& entry : inUse_) {
    if (SameSocketKey(entry.key, key)) return entry.socket;
  }
  if (!create) return nullptr;
  CTCPClientSocket* socket = nullptr;
  if (!free_.empty()) {
    socket = free_.front();
    free_.pop_front();
  } else if (table_.size() < kMaxSockets) {
    // The id is the table size before the push, so ids run from 0 to 63 and match the index in
    // table_.
    table_.push_back(std::make_unique<CTCPClientSocket>(static_cast<int>(table_.size()), &receiver_));
    socket = table_.back().get();
  } else {
    return nullptr;
  }
  socket->SetKey(key);
  inUse_.push_back({key, socket});
  return socket;
}

bool CTCPClientSocketEngine::ConnectServer(const ServerKey& key, uint32_t address, uint16_t port) {
  CTCPClientSocket* socket = nullptr;
  {
    std::lock_guard<std::mutex> guard(tableLock_);
    socket = FindLocked(key, true);
  }
  if (!socket || !socket->Connect(address, port)) return false;
  Wake();
  return true;
}

bool CTCPClientSocketEngine::SendToServer(const ServerKey& key, int tag, const void* bytes, size_t length) {
  CTCPClientSocket* socket = nullptr;
  {
    std::lock_guard<std::mutex> guard(tableLock_);
    socket = FindLocked(key, false);
  }
  if (!socket || !socket->Send(tag, bytes, length)) return false;
  Wake();
  return true;
}

void CTCPClientSocketEngine::CloseServer(const ServerKey& key) {
  CTCPClientSocket* socket = nullptr;
  {
    std::lock_guard<std::mutex> guard(tableLock_);
    for (auto it = inUse_.begin(); it != inUse_.end(); ++it) {
      if (SameSocketKey(it->key, key)) {
        socket = it->socket;
        inUse_.erase(it);
        free_.push_back(socket);
        break;
      }
    }
  }
  if (!socket) return;
  socket->Close();
  // The closed socket leaves the thread's poll.
  Wake();
}

void CTCPClientSocketEngine::Wake() {
  const uint64_t one = 1;
  if (write(wake_, &one, sizeof one) < 0) {
    // The counter is full (EAGAIN): a wake is pending already.
  }
}

void CTCPClientSocketEngine::TakeWakes() {
  uint64_t count = 0;
  // One read resets the counter to 0, so several wakes before a pass cost a single pass.
  if (read(wake_, &count, sizeof count) < 0) {
    // Nothing to take (EAGAIN).
  }
}

void CTCPClientSocketEngine::WakeToStop() { Wake(); }

bool CTCPClientSocketEngine::Run() {
  std::vector<CTCPClientSocket*> sockets;
  {
    std::lock_guard<std::mutex> guard(tableLock_);
    for (const auto& socket : table_) sockets.push_back(socket.get());
  }
  // Slot 0 is the eventfd and has no owner; fds and owners stay parallel, so the event loop below
  // starts at 1.
  std::vector<pollfd> fds{{wake_, POLLIN, 0}};
  std::vector<std::pair<CTCPClientSocket*, uint64_t>> owners{{nullptr, 0}};
  bool connecting = false;
  for (CTCPClientSocket* socket : sockets) {
    int fd = -1;
    uint64_t generation = 0;
    const int events = socket->PollEvents(&fd, &generation);
    if (!events) continue;
    fds.push_back({fd, static_cast<short>(events), 0});
    owners.emplace_back(socket, generation);
    // Only a connect has a deadline the passes must look at.
    connecting = connecting || (events & POLLIN) == 0;
  }
  if (StopRequested()) return true;
  // Without its wake the thread keeps the pace it would have had.
  if (poll(fds.data(), fds.size(), connecting || wake_ < 0 ? kPollMs : -1) > 0) {
    if (fds[0].revents) TakeWakes();
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents) owners[i].first->OnPoll(fds[i].fd, owners[i].second, fds[i].revents);
    }
  }
  const uint64_t now = vexbase::Clock().MonotonicMs();
  for (CTCPClientSocket* socket : sockets) socket->CheckConnectTimeout(now);
  return true;
}

}  // namespace netlet
