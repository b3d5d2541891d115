#pragma once
// A wait with its time-out on the process clock. It sleeps in short
// real-time slices and looks at its condition after each, so a condition that
// depends on the process clock is seen as soon as the clock moves, and a
// frozen test clock never keeps a waiter past Wake.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vexaudio {

enum class WaitVerdict { KeepWaiting, Ready, GiveUp };

class ClockWait {
 public:
  // True when `check` (run with `lock` held) answers Ready before the
  // process clock has moved `timeoutMs`; false on GiveUp or time-out.
  bool Wait(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, const std::function<WaitVerdict()>& check);
  // Makes waiters look at their condition now.
  void Wake() { changed_.notify_all(); }

 private:
  std::condition_variable changed_;
};

}  // namespace vexaudio
