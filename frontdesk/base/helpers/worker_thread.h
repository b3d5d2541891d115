#pragma once
// The base of the client's long-lived workers and the lock they embed.
//
// apThread: Start runs Run on a thread of its own; Stop (GUI thread) sets
// the stop event, joins the thread and clears the event, so a worker must
// reach WaitForStop (or leave Run) promptly. A worker loops: WaitForStop,
// leave when it returns true, else do one pass. The wait is measured on the
// process clock (vexbase::Clock), so tests move it with a manual clock; the
// stop event wakes it at once. A derived class calls Stop in its own
// destructor, before its members go; the base's destructor stops too, as a
// last guard.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class apThread {
 public:
  apThread();
  // A worker whose WaitForStop period is `waitPeriodMs`.
  explicit apThread(uint32_t waitPeriodMs);
  virtual ~apThread();
  apThread(const apThread&) = delete;
  apThread& operator=(const apThread&) = delete;

  // True when a thread was created (false while one is already held).
  bool Start();
  // Ends the thread cooperatively; true also when none ran or it had ended.
  bool Stop();
  // True once the thread has left Run.
  bool HasEnded() const { return ended_.load(); }

  // Period of WaitForStop.
  static constexpr uint32_t kWaitPeriodMs = 300000;

 protected:
  virtual void Run() = 0;
  // Blocks the worker until the stop event is set (true) or kWaitPeriodMs of
  // the process clock have passed (false) since Start or the previous
  // time-out, so the period does not depend on when the thread got going.
  bool WaitForStop();

 private:
  void Entry();

  std::thread thread_;
  std::mutex eventMutex_;
  std::condition_variable eventChanged_;
  bool stopEvent_ = false;
  uint64_t waitDeadlineMs_ = 0;
  uint32_t waitPeriodMs_ = kWaitPeriodMs;
  std::atomic<bool> ended_{false};
};

// The lock interface the workers' queues are guarded by.
class apICS {
 public:
  virtual ~apICS() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A recursive lock: the thread that holds it may lock it again.
class CBaseCritSec final : public apICS {
 public:
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};
