#pragma once
// The process clock. Every component with time-outs, retries or periodic
// work reads time and sleeps through Clock(), so a test can install a
// ManualClock and move time itself instead of waiting.
#include "vexor/base/export.h"
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vexbase {

class VEXBASE_API IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds of a monotonic clock with an arbitrary origin.
  virtual uint64_t MonotonicMs() = 0;
  // Milliseconds since 1970 (UTC).
  virtual int64_t WallTimeMs() = 0;
  // Returns once `ms` of this clock have passed.
  virtual void SleepMs(uint32_t ms) = 0;
  // The Windows-style millisecond tick: the monotonic time cut to 32 bits, so
  // it wraps after about 49.7 days exactly as the original's did.
  uint32_t TickCount() { return static_cast<uint32_t>(MonotonicMs()); }
};

class VEXBASE_API SystemClock final : public IClock {
 public:
  uint64_t MonotonicMs() override;
  int64_t WallTimeMs() override;
  void SleepMs(uint32_t ms) override;
};

// A clock that only moves when told. SleepMs blocks until another thread has
// advanced the clock past the sleeper's deadline; with auto-advance on, a
// sleep instead moves the clock forward itself (single-threaded retry loops).
class VEXBASE_API ManualClock final : public IClock {
 public:
  explicit ManualClock(uint64_t startMonotonicMs = 1'000'000,
                       int64_t startWallMs = 1'700'000'000'000);
  uint64_t MonotonicMs() override;
  int64_t WallTimeMs() override;
  void SleepMs(uint32_t ms) override;

  void AdvanceMs(uint64_t ms);
  void SetAutoAdvance(bool on);
  // Number of threads blocked in SleepMs right now.
  int Sleepers();
  // The length of every sleep asked for so far, in the order asked.
  std::vector<uint32_t> SleepsAsked();
  // Of those, the ones whose wake-up time is still ahead: a sleeper already
  // due may not have run yet on a loaded machine, and moving the clock for it
  // again would count time nobody waited for.
  int FutureSleepers();
  // Blocks (in real time, bounded) until `count` threads sleep on this clock.
  bool WaitForSleepers(int count, uint32_t realTimeoutMs = 5000);
  // Wakes every sleeper for good (auto-advance on) and waits, bounded in real
  // time, until none is left inside SleepMs, so the clock can go.
  void ReleaseSleepers(uint32_t realTimeoutMs = 5000);

  // Moves the clock `ms` forward in steps of `stepMs` (at most); after each
  // step the threads it woke may run until as many sleep on it as before
  // (bounded in real time), then `happened` is asked. True when it never
  // held: what the test waits for stayed away for `ms` of this clock. Use it
  // instead of sleeping in real time before asserting that nothing came.
  template <typename Happened>
  bool StaysQuietFor(uint64_t ms, Happened happened, uint64_t stepMs = UINT64_MAX) {
    return StaysQuietForImpl(ms, stepMs, [](void* h) { return static_cast<bool>((*static_cast<Happened*>(h))()); },
                             &happened);
  }

 private:
  bool StaysQuietForImpl(uint64_t ms, uint64_t stepMs, bool (*happened)(void*), void* context);
  int FutureSleepersLocked() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t monotonicMs_;
  int64_t wallMs_;
  bool autoAdvance_ = false;
  int sleepers_ = 0;
  // The deadline of every thread inside SleepMs.
  std::vector<uint64_t> deadlines_;
  std::vector<uint32_t> sleepsAsked_;
};

// The clock in force for the process; SystemClock unless a test set another.
VEXBASE_API IClock& Clock();
// Installs `clock` (not owned) for the process; nullptr restores the system
// clock. Tests set it before starting the components that read it.
VEXBASE_API void SetClock(IClock* clock);

// How long a thread that waits on a condition until the clock in force
// reaches `deadlineMs` waits in real time before it reads the clock again:
// the time left on the system clock (whoever ends the wait early wakes the
// condition), at most `slice` on any other, since a test's manual clock
// moves without waking anyone. Zero once the deadline has passed.
VEXBASE_API std::chrono::milliseconds RealTimeToWait(uint64_t deadlineMs, std::chrono::milliseconds slice);

}  // namespace vexbase
