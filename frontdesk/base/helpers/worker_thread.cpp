#include "base/helpers/worker_thread.h"

#include <vexor/base/clock.h>

#include <chrono>

namespace {
// The real-time slice in which a worker waiting on a test's clock looks at
// it again; the stop event ends the wait at once.
constexpr auto kWorkerWaitSlice = std::chrono::milliseconds(20);
}  // namespace

apThread::apThread() = default;

apThread::apThread(uint32_t waitPeriodMs) : waitPeriodMs_(waitPeriodMs) {}

apThread::~apThread() { Stop(); }

bool apThread::Start() {
  if (thread_.joinable()) return false;
  ended_ = false;
  waitDeadlineMs_ = vexbase::Clock().MonotonicMs() + waitPeriodMs_;
  thread_ = std::thread([this] { Entry(); });
  return true;
}

void apThread::Entry() {
  Run();
  ended_ = true;
}

bool apThread::Stop() {
  if (!thread_.joinable()) return true;
  {
    std::lock_guard<std::mutex> lock(eventMutex_);
    stopEvent_ = true;
  }
  eventChanged_.notify_all();
  thread_.join();
  std::lock_guard<std::mutex> lock(eventMutex_);
  stopEvent_ = false;
  return true;
}

bool apThread::WaitForStop() {
  std::unique_lock<std::mutex> lock(eventMutex_);
  while (!stopEvent_) {
    // The clock in force is read on every slice: a worker that outlives a
    // test's manual clock must not keep reading the clock that went.
    const uint64_t now = vexbase::Clock().MonotonicMs();
    if (now >= waitDeadlineMs_) {
      waitDeadlineMs_ = now + waitPeriodMs_;
      return false;
    }
    eventChanged_.wait_for(lock, vexbase::RealTimeToWait(waitDeadlineMs_, kWorkerWaitSlice));
  }
  return true;
}
