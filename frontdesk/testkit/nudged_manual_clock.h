#pragma once
// A manual process clock for end-to-end tests whose workers (media players,
// web requests) sleep on the process clock: while anything sleeps on it,
// the clock is nudged forward 5 ms every 20 ms of real time, so no worker
// waits for the test's own steps (which keep margins far beyond what the
// nudges add). Leaving the scope stops the nudging, then puts the previous
// clock back and wakes every sleeper.
#include <vexor/testsupport/scoped_clock.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class NudgedManualClock {
 public:
  NudgedManualClock(uint64_t monotonicMs, int64_t wallMs) : clock_(monotonicMs, wallMs) {
    vexbase::ManualClock* manual = &*clock_;
    nudger_ = std::thread([this, manual] {
      while (nudging_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (nudging_ && manual->Sleepers() > 0) manual->AdvanceMs(5);
      }
    });
  }
  ~NudgedManualClock() { Stop(); }
  NudgedManualClock(const NudgedManualClock&) = delete;
  NudgedManualClock& operator=(const NudgedManualClock&) = delete;

  void Stop() {
    nudging_ = false;
    if (nudger_.joinable()) nudger_.join();
  }
  vexbase::ManualClock& operator*() { return *clock_; }
  vexbase::ManualClock* operator->() { return &*clock_; }

 private:
  vextest::ScopedManualClock clock_;
  std::atomic<bool> nudging_{true};
  std::thread nudger_;
};
