// Multimedia timers: one thread of the process runs every callback when its
// time on the process clock has come.
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "vexor/base/clock.h"
#include "vexor/win32/win_system.h"

namespace {

constexpr int kTimerManualClockPollMs = 2;

struct MmTimer {
  UINT periodMs;
  bool periodic;
  LPTIMECALLBACK proc;
  DWORD_PTR user;
  uint64_t dueMs;
};

// One mutex guards all state. `changed_` serves both directions: it wakes the worker for new
// timers or the stop, and wakes Kill when a callback has ended.
class MmTimers {
 public:
  UINT Add(UINT delayMs, LPTIMECALLBACK proc, DWORD_PTR user, bool periodic) {
    std::lock_guard lock(mutex_);
    // The worker starts with the first timer. It needs the mutex held here, so it first looks at
    // the timers after this one is stored.
    if (!worker_.joinable()) {
      worker_ = std::thread([this] { Run(); });
      atexit([] { Instance().Stop(); });
    }
    const UINT id = nextId_++;
    timers_[id] = MmTimer{delayMs, periodic, proc, user, vexbase::Clock().MonotonicMs() + delayMs};
    changed_.notify_all();
    return id;
  }

  bool Kill(UINT id) {
    std::unique_lock lock(mutex_);
    if (!timers_.erase(id)) return false;
    // Waits out a running callback, so the caller may free what `user` points to once Kill
    // returns. On the worker thread this is skipped, as a callback killing its own timer would
    // wait for itself.
    if (std::this_thread::get_id() != worker_.get_id()) {
      changed_.wait(lock, [&] { return running_ != id; });
    }
    return true;
  }

  static MmTimers& Instance() {
    // Never deleted, so it outlives static destruction and remains valid for the exit handler.
    static auto* timers = new MmTimers();
    return *timers;
  }

 private:
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      const uint64_t now = vexbase::Clock().MonotonicMs();
      auto due = timers_.end();
      uint64_t nextDue = UINT64_MAX;
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // The earliest deadline wins; on a tie the strict comparison keeps the lower id, which the
        // map visits first.
        if (it->second.dueMs <= now && (due == timers_.end() || it->second.dueMs < due->second.dueMs)) due = it;
        if (it->second.dueMs > now) nextDue = std::min(nextDue, it->second.dueMs);
      }
      if (due == timers_.end()) {
        const bool realClock = dynamic_cast<vexbase::SystemClock*>(&vexbase::Clock()) != nullptr;
        if (nextDue == UINT64_MAX) {
          changed_.wait(lock);
        } else {
          const uint64_t waitMs = realClock ? nextDue - now : kTimerManualClockPollMs;
          changed_.wait_for(lock, std::chrono::milliseconds(waitMs));
        }
        continue;
      }
      const UINT id = due->first;
      // A copy, because the entry may be erased while the lock is released for the callback.
      const MmTimer timer = due->second;
      if (timer.periodic) {
        // Counted from the planned time, so delays don't add up: due at 100 with period 20 and run
        // at 107, it is next due at 120. Missed periods are made up one after another.
        due->second.dueMs += timer.periodMs;
      } else {
        timers_.erase(due);
      }
      // Set before unlocking, so Kill can't miss a callback about to start.
      running_ = id;
      lock.unlock();
      timer.proc(id, 0, timer.user, 0, 0);
      lock.lock();
      running_ = 0;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<UINT, MmTimer> timers_;
  std::thread worker_;
  UINT nextId_ = 1;
  UINT running_ = 0;
  bool stopping_ = false;
};

}  // namespace

UINT timeSetEvent(UINT delayMs, UINT, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags) {
  // A periodic timer with delay 0 would be due forever, so it is refused; 0 is the failure value,
  // and ids start at 1.
  if (!proc || delayMs == 0) return 0;
  return MmTimers::Instance().Add(delayMs, proc, user, (flags & TIME_PERIODIC) != 0);
}

UINT timeKillEvent(UINT timerId) { return MmTimers::Instance().Kill(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM; }
