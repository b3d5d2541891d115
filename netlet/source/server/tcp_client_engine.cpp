#include "tcp_client_engine.h"

#include <poll.h>

#include <vexor/base/clock.h>

namespace netlet {
namespace {

constexpr int kPollMs = 20;

}  // namespace

CTCPClientSocketEngine& CTCPClientSocketEngine::Instance() {
  static CTCPClientSocketEngine* engine = [] {
    auto* created = new CTCPClientSocketEngine();
    created->Start();
    return created;
  }();
  return *engine;
}

CTCPClientSocketEngine::CTCPClientSocketEngine() : CThread("netlet sockets") {}

CTCPClientSocketEngine::~CTCPClientSocketEngine() { StopAndJoin(); }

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
  {
    std::lock_guard<std::mutex> guard(connectsLock_);
    ++connects_;
  }
  connectStarted_.notify_all();
  return true;
}

bool CTCPClientSocketEngine::SendToServer(const ServerKey& key, int tag, const void* bytes, size_t length) {
  CTCPClientSocket* socket = nullptr;
  {
    std::lock_guard<std::mutex> guard(tableLock_);
    socket = FindLocked(key, false);
  }
  return socket && socket->Send(tag, bytes, length);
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
  if (socket) socket->Close();
}

void CTCPClientSocketEngine::WakeToStop() {
  { std::lock_guard<std::mutex> guard(connectsLock_); }
  connectStarted_.notify_all();
}

bool CTCPClientSocketEngine::Run() {
  uint64_t connectsBefore = 0;
  {
    std::lock_guard<std::mutex> guard(connectsLock_);
    connectsBefore = connects_;
  }
  std::vector<CTCPClientSocket*> sockets;
  {
    std::lock_guard<std::mutex> guard(tableLock_);
    for (const auto& socket : table_) sockets.push_back(socket.get());
  }
  std::vector<pollfd> fds;
  std::vector<std::pair<CTCPClientSocket*, uint64_t>> owners;
  for (CTCPClientSocket* socket : sockets) {
    int fd = -1;
    uint64_t generation = 0;
    const int events = socket->PollEvents(&fd, &generation);
    if (!events) continue;
    fds.push_back({fd, static_cast<short>(events), 0});
    owners.emplace_back(socket, generation);
  }
  if (fds.empty()) {
    // No socket is connecting or connected: nothing can come in, time out or
    // go out until a session starts a connect.
    std::unique_lock<std::mutex> lock(connectsLock_);
    connectStarted_.wait(lock, [&] { return connects_ != connectsBefore || StopRequested(); });
  } else if (poll(fds.data(), fds.size(), kPollMs) > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents) owners[i].first->OnPoll(fds[i].fd, owners[i].second, fds[i].revents);
    }
  }
  const uint64_t now = vexbase::Clock().MonotonicMs();
  for (CTCPClientSocket* socket : sockets) socket->CheckConnectTimeout(now);
  return true;
}

}  // namespace netlet
