#pragma once
// A wait with its time-out on the process clock. On the system clock it
// sleeps until Wake, the time-out or the moment its owner says the condition
// may change by itself (`quietMs`), so a waiting feeder costs no wake-ups.
// On any other clock (a test's) it sleeps in short real-time slices and
// looks at its condition after each, so a condition that depends on that
// clock is seen as soon as the clock moves, and a frozen test clock never
// keeps a waiter past Wake.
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
  // `quietMs` (may be empty; run with `lock` held) tells how long the
  // condition stays as it is unless Wake is called.
  bool Wait(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, const std::function<WaitVerdict()>& check,
            const std::function<uint64_t()>& quietMs = {});
  // Makes waiters look at their condition now.
  void Wake() { changed_.notify_all(); }

 private:
  std::condition_variable changed_;
};

}  // namespace vexaudio
