#include "ui/worker_thread.h"

#include <vexor/base/clock.h>

#include <chrono>

namespace {
// The real-time slice in which a waiting worker looks at the process clock
// again; the stop event ends the wait at once.
constexpr auto kWorkerWaitSlice = std::chrono::milliseconds(20);
}  // namespace

apThread::apThread() = default;

apThread::~apThread() { Stop(); }

bool apThread::Start() {
  if (thread_.joinable()) return false;
  ended_ = false;
  waitDeadlineMs_ = vexbase::Clock().MonotonicMs() + kWaitPeriodMs;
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
  vexbase::IClock& clock = vexbase::Clock();
  std::unique_lock<std::mutex> lock(eventMutex_);
  while (!stopEvent_) {
    const uint64_t now = clock.MonotonicMs();
    if (now >= waitDeadlineMs_) {
      waitDeadlineMs_ = now + kWaitPeriodMs;
      return false;
    }
    eventChanged_.wait_for(lock, kWorkerWaitSlice);
  }
  return true;
}
