/*
 * Supplies the time through a replaceable clock, either the system's or a manual one that moves
 * only through its own methods. Callers reach the current one through Clock(), and SetClock swaps
 * it. In the manual clock one mutex guards the times, the sleeper count and the deadlines, and one
 * condition variable announces their changes. Sleepers wait on it for their deadline, and the
 * helpers that watch other threads wait on it for those to fall asleep or leave.
 */
#include "vexor/base/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace vexbase {

uint64_t SystemClock::MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t SystemClock::WallTimeMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::chrono::milliseconds RealTimeToWait(uint64_t deadlineMs, std::chrono::milliseconds slice) {
  IClock& clock = Clock();
  const uint64_t now = clock.MonotonicMs();
  // Tested before the subtraction, which is unsigned and would wrap to a huge wait once the
  // deadline has passed.
  if (now >= deadlineMs) return std::chrono::milliseconds(0);
  const auto left = std::chrono::milliseconds(deadlineMs - now);
  // Another clock can jump ahead without real time passing, so the caller must look again after at
  // most one slice. With 3000 ms left and a slice of 50 ms, the system clock gives 3000 and a
  // manual one 50.
  return dynamic_cast<SystemClock*>(&clock) != nullptr ? left : std::min(left, slice);
}

ManualClock::ManualClock(uint64_t startMonotonicMs, int64_t startWallMs)
    : monotonicMs_(startMonotonicMs), wallMs_(startWallMs) {}

uint64_t ManualClock::MonotonicMs() {
  std::lock_guard lock(mutex_);
  return monotonicMs_;
}

int64_t ManualClock::WallTimeMs() {
  std::lock_guard lock(mutex_);
  return wallMs_;
}

void ManualClock::SleepMs(uint32_t ms) {
  std::unique_lock lock(mutex_);
  sleepsAsked_.push_back(ms);
  if (autoAdvance_) {
    monotonicMs_ += ms;
    wallMs_ += ms;
    changed_.notify_all();
    return;
  }
  // Fixed before the wait, so small advances add up: a 100 ms sleep begun at 1000 ends once the
  // clock reads 1100.
  const uint64_t deadline = monotonicMs_ + ms;
  ++sleepers_;
  deadlines_.push_back(deadline);
  changed_.notify_all();
  changed_.wait(lock, [&] { return monotonicMs_ >= deadline || autoAdvance_; });
  --sleepers_;
  deadlines_.erase(std::find(deadlines_.begin(), deadlines_.end(), deadline));
  changed_.notify_all();
}

void ManualClock::AdvanceMs(uint64_t ms) {
  std::lock_guard lock(mutex_);
  monotonicMs_ += ms;
  wallMs_ += static_cast<int64_t>(ms);
  changed_.notify_all();
}

void ManualClock::SetAutoAdvance(bool on) {
  std::lock_guard lock(mutex_);
  autoAdvance_ = on;
  changed_.notify_all();
}

int ManualClock::Sleepers() {
  std::lock_guard lock(mutex_);
  return sleepers_;
}

std::vector<uint32_t> ManualClock::SleepsAsked() {
  std::lock_guard lock(mutex_);
  return sleepsAsked_;
}

int ManualClock::FutureSleepers() {
  std::lock_guard lock(mutex_);
  return FutureSleepersLocked();
}

bool ManualClock::WaitForSleepers(int count, uint32_t realTimeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] { return sleepers_ >= count; });
}

int ManualClock::FutureSleepersLocked() const {
  // A woken thread that has not run yet still counts in sleepers_, but its deadline is no longer
  // ahead, so it is left out here.
  return static_cast<int>(
      std::count_if(deadlines_.begin(), deadlines_.end(), [&](uint64_t deadline) { return deadline > monotonicMs_; }));
}

void ManualClock::ReleaseSleepers(uint32_t realTimeoutMs) {
  std::unique_lock lock(mutex_);
  autoAdvance_ = true;
  changed_.notify_all();
  changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] { return sleepers_ == 0; });
}

bool ManualClock::StaysQuietForImpl(uint64_t ms, uint64_t stepMs, bool (*happened)(void*), void* context) {
  // Long enough for a woken thread to do one round of work on a loaded
  // machine; a thread that does not go back to sleep costs this per step.
  constexpr uint32_t kSettleRealMs = 1000;
  // Called without the lock, so the callback may itself ask this clock.
  if (happened(context)) return false;
  uint64_t left = ms;
  while (left > 0) {
    // A zero step counts as 1 ms, or the loop would never end. For 250 ms in steps of 100 the
    // clock moves by 100, 100 and 50.
    const uint64_t step = std::min(left, std::max<uint64_t>(stepMs, 1));
    {
      std::unique_lock lock(mutex_);
      const int before = sleepers_;
      monotonicMs_ += step;
      wallMs_ += static_cast<int64_t>(step);
      changed_.notify_all();
      // Every sleeper the step woke has run and sleeps towards a later
      // deadline again.
      changed_.wait_for(lock, std::chrono::milliseconds(kSettleRealMs),
                        [&] { return FutureSleepersLocked() >= before; });
    }
    left -= step;
    if (happened(context)) return false;
  }
  return true;
}

namespace {
SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};
}  // namespace

IClock& Clock() { return *g_clock.load(std::memory_order_acquire); }

// The clock is borrowed, so it must outlive its use here; null brings the system clock back.
void SetClock(IClock* clock) { g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release); }

}  // namespace vexbase
