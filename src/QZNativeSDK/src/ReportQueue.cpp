/*
 * Keeps report lines behind one mutex; Push and Stop change state under it but notify after
 * releasing it, so a woken drain does not block on the notifier's guard.
 */
#include "ReportQueue.h"

namespace qznative {

void ReportQueue::Push(const std::string& text) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(text);
  }
  queued_.notify_one();
}

bool ReportQueue::WaitAndDrain() {
  std::deque<std::string> taken;
  bool stopped;
  {
    std::unique_lock<std::mutex> guard(lock_);
    queued_.wait(guard, [this] { return stopped_ || !lines_.empty(); });
    // Swapping keeps the locked section short: the strings are freed when taken leaves scope,
    // after the guard is gone.
    taken.swap(lines_);
    stopped = stopped_;
  }
  return !stopped;
}

void ReportQueue::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopped_ = true;
  }
  queued_.notify_all();
}

size_t ReportQueue::Size() {
  std::lock_guard<std::mutex> guard(lock_);
  return lines_.size();
}

void ReportQueue::SetInfo(const QZReportInfo& info) {
  std::lock_guard<std::mutex> guard(lock_);
  info_ = info;
}

}  // namespace qznative
