/*
 * Runs threads that sleep in poll on two descriptors, a netlink socket reporting IPv4 and IPv6
 * address changes and an eventfd that ends the wait, and has the login module refresh its session
 * after a change. A process-wide registry owns the watchers and numbers them upward from 0x1000.
 * Starting adds a watcher under the registry's lock; stopping takes it out under that lock and
 * joins its thread after releasing it.
 */
#include "hub/addr_change_watcher.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <corekit/log_file.h>
#include <vexor/win32/win_system.h>

#include "hub/module_set.h"

namespace {

constexpr int kMainChannel = 0;
constexpr int kFirstHandle = 0x1000;

int OpenAddressSocket() {
  // Non-blocking, so that ReadAddressChanges can read until nothing is left without sleeping in
  // recv, where the stop event could not wake the thread.
  int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd < 0) return -1;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True when the read brought at least one address message.
bool ReadAddressChanges(int fd) {
  bool changed = false;
  alignas(nlmsghdr) char buffer[8192];
  // Messages already waiting are read in one go, so an address removed and another added together
  // lead to one session refresh, not two.
  for (;;) {
    ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    if (got <= 0) return changed;
    int remaining = static_cast<int>(got);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
      if (header->nlmsg_type == RTM_NEWADDR || header->nlmsg_type == RTM_DELADDR) changed = true;
    }
  }
}

// Only a login module that exists is asked: creating one here would build
// and register a module on this thread instead of the GUI thread. Without
// one nobody is signed in, so there is no session to refresh.
void RefreshSession() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules ? modules->LoginIfAny() : nullptr;
  if (login) login->LoginActive();
}

class Watcher {
 public:
  explicit Watcher(int handle) : handle_(handle), stopFd_(eventfd(0, EFD_CLOEXEC)) {}
  ~Watcher() {
    Stop();
    if (stopFd_ >= 0) close(stopFd_);
  }
  bool Start() {
    if (stopFd_ < 0) return false;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      return false;
    }
    std::unique_lock lock(mutex_);
    // ThreadId must be valid as soon as Start returns. The predicate also covers a thread that
    // stored its id and notified before this wait began.
    started_.wait(lock, [this] { return threadId_ != 0; });
    return true;
  }
  void Stop() {
    if (!thread_.joinable()) return;
    uint64_t one = 1;
    // The eventfd's counter goes from 0 to 1 and is not read back, so the descriptor stays
    // readable and a thread busy in a refresh still sees the stop at its next poll.
    if (write(stopFd_, &one, sizeof(one)) != sizeof(one)) {
      LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kMainChannel, "[AddrChangeWatcher] stop failed");
    }
    thread_.join();
  }
  int Handle() const { return handle_; }
  uint32_t ThreadId() {
    std::lock_guard lock(mutex_);
    return threadId_;
  }

 private:
  void Run() {
    {
      std::lock_guard lock(mutex_);
      threadId_ = GetCurrentThreadId();
    }
    started_.notify_all();
    int netlinkFd = OpenAddressSocket();
    if (netlinkFd < 0) {
      LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kMainChannel,
                                            "[AddrChangeWatcher] address notifications unavailable");
    }
    for (;;) {
      pollfd fds[2] = {{stopFd_, POLLIN, 0}, {netlinkFd, POLLIN, 0}};
      // Without a netlink socket only the stop event is polled: the count is 1, fds[1].revents
      // keeps its initial 0, and the thread sleeps until Stop.
      int ready = poll(fds, netlinkFd >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      // The stop is tested before the netlink socket, so a change that arrives together with it
      // starts no further refresh.
      if (ready < 0 || (fds[0].revents & POLLIN)) break;
      if ((fds[1].revents & POLLIN) && ReadAddressChanges(netlinkFd)) RefreshSession();
    }
    if (netlinkFd >= 0) close(netlinkFd);
  }

  const int handle_;
  const int stopFd_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable started_;
  uint32_t threadId_ = 0;
};

// Stops and joins every watcher when the process exits.
struct WatcherRegistry {
  std::mutex lock;
  std::list<std::unique_ptr<Watcher>> watchers;
  AddrChangeRecord latest;
  int nextHandle = kFirstHandle;
  ~WatcherRegistry() {
    std::list<std::unique_ptr<Watcher>> stopping;
    {
      std::lock_guard hold(lock);
      stopping.swap(watchers);
      latest = {};
    }
    stopping.clear();
  }
};

WatcherRegistry& Registry() {
  static WatcherRegistry registry;
  return registry;
}

}  // namespace

int StartAddrChangeWatcher() {
  WatcherRegistry& registry = Registry();
  std::lock_guard hold(registry.lock);
  auto watcher = std::make_unique<Watcher>(registry.nextHandle);
  // A failed start uses up no handle: the next attempt gets the same number, and the local watcher
  // closes its eventfd on return.
  if (!watcher->Start()) return 0;
  ++registry.nextHandle;
  registry.latest = {watcher->Handle(), watcher->ThreadId()};
  registry.watchers.push_back(std::move(watcher));
  return registry.latest.handle;
}

bool StopAddrChangeWatcher(int handle) {
  WatcherRegistry& registry = Registry();
  std::unique_ptr<Watcher> stopping;
  {
    std::lock_guard hold(registry.lock);
    for (auto it = registry.watchers.begin(); it != registry.watchers.end(); ++it) {
      if ((*it)->Handle() != handle) continue;
      stopping = std::move(*it);
      registry.watchers.erase(it);
      break;
    }
    // The record does not fall back to an older watcher: with 0x1000 and 0x1001 running, stopping
    // 0x1001 leaves handle 0, while stopping 0x1000 leaves 0x1001 recorded.
    if (stopping && registry.latest.handle == handle) registry.latest = {};
  }
  // Joined outside the registry's lock: the thread may be inside a refresh.
  return stopping != nullptr;
}

AddrChangeRecord LatestAddrChangeWatcher() {
  WatcherRegistry& registry = Registry();
  std::lock_guard hold(registry.lock);
  return registry.latest;
}

int RunningAddrChangeWatchers() {
  WatcherRegistry& registry = Registry();
  std::lock_guard hold(registry.lock);
  return static_cast<int>(registry.watchers.size());
}
