#include "thread_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "window/window_table.h"

namespace vexwin32 {
namespace {

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<DWORD, std::weak_ptr<ThreadQueue>>& Registry() {
  static auto* registry = new std::map<DWORD, std::weak_ptr<ThreadQueue>>();
  return *registry;
}

// Marks the queue dead when its thread ends: waiting senders get 0 and the
// thread's windows disappear.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
      std::lock_guard lock(queue->mutex);
      queue->dead = true;
      pending.swap(queue->sent);
      queue->timers.clear();
      queue->posted.clear();
    }
    for (auto& message : pending) CompleteSent(*message, 0);
    DropWindowsOfThread(queue->ThreadId());
    std::lock_guard lock(RegistryMutex());
    Registry().erase(queue->ThreadId());
  }
};

thread_local QueueHolder t_holder;

}  // namespace

ThreadQueue::ThreadQueue(DWORD threadId) : threadId_(threadId), eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The last reference may go on another thread than the queue's own (a
// sender's queue that a sent message still names when the sender's thread
// has ended). The reference count orders that, but this layer is built
// without the race detector's instrumentation, which then sees the queue's
// lock and descriptor freed on one thread after another used them with no
// order between. Taking both locks first makes the hand-over one it sees:
// what the last user did under them is complete before the queue goes.
// Nobody else holds a reference then, so neither lock is ever waited for.
ThreadQueue::~ThreadQueue() {
  std::scoped_lock quiet(mutex, wakeLock_);
  if (eventFd_ >= 0) close(eventFd_);
}

void ThreadQueue::Wake() {
  const uint64_t one = 1;
  std::lock_guard hold(wakeLock_);
  if (eventFd_ >= 0) {
    ssize_t written = write(eventFd_, &one, sizeof(one));
    (void)written;
  }
}

bool ThreadQueue::Wait(int timeoutMs, int extraFd) {
  pollfd fds[2] = {{eventFd_, POLLIN, 0}, {extraFd, POLLIN, 0}};
  const nfds_t count = extraFd >= 0 ? 2 : 1;
  int ready;
  do {
    ready = poll(fds, count, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    uint64_t value;
    std::lock_guard hold(wakeLock_);
    ssize_t got = read(eventFd_, &value, sizeof(value));
    (void)got;
  }
  return count == 2 && ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
}

DWORD& CurrentSenderPid() {
  thread_local DWORD pid = 0;
  return pid;
}

DWORD& ServedPeerPid() {
  thread_local DWORD pid = 0;
  return pid;
}

DWORD OutgoingSenderPid() { return ServedPeerPid() ? ServedPeerPid() : static_cast<DWORD>(getpid()); }

DWORD CurrentThreadId() {
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  if (!t_holder.queue) {
    t_holder.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
    std::lock_guard lock(RegistryMutex());
    Registry()[t_holder.queue->ThreadId()] = t_holder.queue;
  }
  return t_holder.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  std::lock_guard lock(RegistryMutex());
  auto found = Registry().find(threadId);
  if (found == Registry().end()) return nullptr;
  return found->second.lock();
}

void WakeAllQueues() {
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    std::lock_guard lock(RegistryMutex());
    for (auto& [id, weak] : Registry()) {
      if (auto queue = weak.lock()) queues.push_back(queue);
    }
  }
  for (auto& queue : queues) queue->Wake();
}

void CompleteSent(SentMessage& message, LRESULT result) {
  message.result = result;
  message.done = true;
  if (message.sender) message.sender->Wake();
}

bool RunSentMessages(ThreadQueue& queue) {
  bool ranAny = false;
  for (;;) {
    std::shared_ptr<SentMessage> message;
    {
      std::lock_guard lock(queue.mutex);
      if (queue.sent.empty()) return ranAny;
      message = queue.sent.front();
      queue.sent.pop_front();
    }
    ranAny = true;
    if (message->cancelled) continue;
    {
      std::lock_guard lock(queue.mutex);
      ++queue.sendDepth;
    }
    const DWORD outerSender = CurrentSenderPid();
    CurrentSenderPid() = message->senderPid;
    const LRESULT result = CallWindowProcedure(message->hwnd, message->msg, message->wParam, message->lParam);
    CurrentSenderPid() = outerSender;
    {
      std::lock_guard lock(queue.mutex);
      --queue.sendDepth;
    }
    CompleteSent(*message, result);
  }
}

}  // namespace vexwin32
