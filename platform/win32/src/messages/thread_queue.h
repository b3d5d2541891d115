#pragma once
// One message queue per thread: messages sent to the thread's windows by
// other threads (run before anything else), posted messages in order, the
// quit request and the thread's timers. Waiting is a poll() on an eventfd, so
// a wait can include another descriptor (a socket, a display connection).
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "vexor/win32/win_types.h"

namespace vexwin32 {

class ThreadQueue;

struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  std::shared_ptr<ThreadQueue> sender;  // null: nobody waits (notify)
  DWORD senderPid = 0;                  // the process that sent it
  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT periodMs = 0;
  uint64_t dueMs = 0;
  TIMERPROC proc = nullptr;
  uint64_t order = 0;
};

class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD threadId);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  DWORD ThreadId() const { return threadId_; }
  void Wake();
  // Waits up to timeoutMs (real time; negative: no limit) for a wake-up or
  // for `extraFd` to become readable; returns true when extraFd is readable.
  bool Wait(int timeoutMs, int extraFd = -1);

  std::mutex mutex;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<MSG> posted;
  std::vector<Timer> timers;
  bool quitPosted = false;
  int quitCode = 0;
  bool dead = false;
  std::atomic<bool> abandonWaits{false};
  int sendDepth = 0;  // number of sent messages being run on this thread

 private:
  DWORD threadId_;
  int eventFd_;
  std::mutex wakeLock_;  // the wake-up descriptor's writes, reads and close
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The queue of a live thread; null when it has none.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
void WakeAllQueues();
DWORD CurrentThreadId();

// Completes a sent message with its result and wakes its sender.
void CompleteSent(SentMessage& message, LRESULT result);
// The process whose sent message this thread is handling (0: none, as for
// a posted message), and the peer process whose request the IPC server
// serves on this thread (0: none).
DWORD& CurrentSenderPid();
DWORD& ServedPeerPid();
// The sender a send from this thread carries: the served peer, else this process.
DWORD OutgoingSenderPid();

// Runs every message sent to the current thread; true when one ran.
bool RunSentMessages(ThreadQueue& queue);

}  // namespace vexwin32
