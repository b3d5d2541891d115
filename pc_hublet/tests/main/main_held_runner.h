#pragma once
// A job runner for the main module's worker that records its jobs and can
// be held inside one, so a test sees the worker busy.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace maintest {

class HeldRunner {
 public:
  void Run(int32_t job) {
    std::unique_lock<std::mutex> hold(lock_);
    jobs_.push_back(job);
    changed_.notify_all();
    changed_.wait(hold, [&] { return !holding_ || job != heldJob_; });
  }
  void HoldAt(int32_t job) {
    std::lock_guard<std::mutex> hold(lock_);
    holding_ = true;
    heldJob_ = job;
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    holding_ = false;
    changed_.notify_all();
  }
  // Waits (bounded) until `count` jobs started.
  bool WaitForJobs(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return jobs_.size() >= count; });
  }
  std::vector<int32_t> Jobs() {
    std::lock_guard<std::mutex> hold(lock_);
    return jobs_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int32_t> jobs_;
  bool holding_ = false;
  int32_t heldJob_ = 0;
};

}  // namespace maintest
