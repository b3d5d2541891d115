/*
 * Drives a clock that moves by hand and checks what the code reading it sees: tick wrap, sleeps
 * that end when time is moved, and the process clock that SetClock and ScopedManualClock swap in
 * and put back. The worker class sleeps on whichever clock is installed, so a test installs a
 * manual clock, starts the worker, waits until it sleeps, and only then moves time. Before a
 * worker is joined the clock is set to advance by itself, since the worker's last sleep would
 * otherwise not end.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vexor/base/clock.h"
#include "vexor/testsupport/scoped_clock.h"

using namespace vexbase;

TEST(Clock, TickWrapsAt32Bits) {
  ManualClock clock(0xFFFFFFF0ull);
  EXPECT_EQ(clock.TickCount(), 0xFFFFFFF0u);
  clock.AdvanceMs(0x20);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, whose low 32 bits are 0x10. The unsigned subtraction below
  // still gives the 0x20 ms that passed.
  EXPECT_EQ(clock.TickCount(), 0x10u);
  EXPECT_EQ(static_cast<uint32_t>(clock.TickCount() - 0xFFFFFFF0u), 0x20u);
}

TEST(Clock, SleepWaitsForAdvance) {
  ManualClock clock;
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.SleepMs(100);
    woke = true;
  });
  // Time may move only once the thread is asleep: if the 99 ms passed first, its 100 ms would
  // count from there and the last 1 ms would not wake it.
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.AdvanceMs(99);
  EXPECT_FALSE(woke.load());
  EXPECT_EQ(clock.Sleepers(), 1);
  EXPECT_EQ(clock.FutureSleepers(), 1);
  clock.AdvanceMs(1);
  // Due at once, whether or not the thread has run yet.
  EXPECT_EQ(clock.FutureSleepers(), 0);
  sleeper.join();
  EXPECT_TRUE(woke.load());
}

TEST(Clock, AutoAdvanceAndProcessClock) {
  ManualClock clock(500, 1000);
  clock.SetAutoAdvance(true);
  clock.SleepMs(250);
  EXPECT_EQ(clock.MonotonicMs(), 750u);
  EXPECT_EQ(clock.WallTimeMs(), 1250);
  SetClock(&clock);
  EXPECT_EQ(Clock().MonotonicMs(), 750u);
  SetClock(nullptr);
  EXPECT_NE(&Clock(), static_cast<IClock*>(&clock));
}

// A worker that checks the process clock every 100 ms of it and fires once
// 500 ms have passed since it started.
class FiresAfterHalfASecond {
 public:
  FiresAfterHalfASecond() : start_(Clock().MonotonicMs()), worker_([this] { Run(); }) {}
  ~FiresAfterHalfASecond() {
    // The flag is read only between sleeps, so the join lasts until the current sleep ends; on a
    // manual clock somebody has to move time for that.
    stop_ = true;
    worker_.join();
  }
  bool Fired() const { return fired_.load(); }

 private:
  void Run() {
    while (!stop_.load()) {
      if (Clock().MonotonicMs() - start_ >= 500) fired_ = true;
      Clock().SleepMs(100);
    }
  }
  const uint64_t start_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> fired_{false};
  // Declared last, because members are built in the order of declaration and the thread reads the
  // three above as soon as it starts.
  std::thread worker_;
};

TEST(Clock, StaysQuietForLetsTheWokenThreadsRunBeforeItAsks) {
  vextest::ScopedManualClock clock;
  {
    FiresAfterHalfASecond worker;
    ASSERT_TRUE(clock->WaitForSleepers(1));
    // The worker looks at 0, 100, up to 400 ms and next at 500, so 499 ms pass without the event.
    EXPECT_TRUE(clock->StaysQuietFor(499, [&] { return worker.Fired(); }, 50));
    EXPECT_FALSE(clock->StaysQuietFor(200, [&] { return worker.Fired(); }));
    EXPECT_EQ(clock->MonotonicMs(), 1'000'000u + 499 + 200);
    // Stopping the worker wakes it from its last sleep.
    clock->SetAutoAdvance(true);
  }
}

TEST(Clock, StaysQuietForStopsAtTheFirstStepThatSeesTheEvent) {
  vextest::ScopedManualClock clock;
  FiresAfterHalfASecond worker;
  ASSERT_TRUE(clock->WaitForSleepers(1));
  // Steps of 100 ms keep pace with the worker's sleeps, so the fifth step sees the event and the
  // other 9,500 ms are not used.
  EXPECT_FALSE(clock->StaysQuietFor(10'000, [&] { return worker.Fired(); }, 100));
  EXPECT_EQ(clock->MonotonicMs(), 1'000'500u);
  clock->SetAutoAdvance(true);
}

TEST(ScopedManualClock, InstallsItsClockAndPutsThePreviousOneBack) {
  IClock* const before = &Clock();
  {
    vextest::ScopedManualClock outer(5'000);
    EXPECT_EQ(Clock().MonotonicMs(), 5'000u);
    {
      vextest::ScopedManualClock inner(7'000);
      EXPECT_EQ(Clock().MonotonicMs(), 7'000u);
    }
    EXPECT_EQ(&Clock(), &*outer);
  }
  EXPECT_EQ(&Clock(), before);
}

TEST(ScopedManualClock, LeavingTheScopeWakesTheThreadsThatSleepOnIt) {
  std::thread sleeper;
  {
    vextest::ScopedManualClock clock;
    sleeper = std::thread([] { Clock().SleepMs(3'600'000); });
    // Nothing moves this clock, so the hour-long sleep can end only through the end of the scope.
    ASSERT_TRUE(clock->WaitForSleepers(1));
  }
  sleeper.join();
  EXPECT_EQ(dynamic_cast<ManualClock*>(&Clock()), nullptr);
}

namespace {
void FailsWithAManualClockInstalled() {
  vextest::ScopedManualClock clock;
  // FAIL returns from this function, which still runs the destructor of the clock above.
  FAIL() << "midway";
}
}  // namespace

TEST(ScopedManualClock, PutsThePreviousClockBackWhenATestFailsMidway) {
  static IClock* before;
  before = &Clock();
  EXPECT_FATAL_FAILURE(FailsWithAManualClockInstalled(), "midway");
  EXPECT_EQ(&Clock(), before);
}

// A waiter on the system clock sleeps until its deadline (whoever ends the
// wait early wakes it); on a test's clock, which wakes nobody, it looks
// again after its slice.
TEST(Clock, RealTimeToWaitIsTheTimeLeftOnTheSystemClockAndASliceOnAnother) {
  using std::chrono::milliseconds;
  const uint64_t now = Clock().MonotonicMs();
  const milliseconds systemWait = RealTimeToWait(now + 60000, milliseconds(10));
  EXPECT_GT(systemWait, milliseconds(59000));
  EXPECT_LE(systemWait, milliseconds(60000));
  EXPECT_EQ(RealTimeToWait(now - 1, milliseconds(10)), milliseconds(0));

  vextest::ScopedManualClock manual(5000);
  // 60,000 ms are left here, so the 10 ms slice is the shorter; with 4 ms left the rest is shorter
  // than the slice, and at the deadline nothing is left.
  EXPECT_EQ(RealTimeToWait(65000, milliseconds(10)), milliseconds(10));
  EXPECT_EQ(RealTimeToWait(5004, milliseconds(10)), milliseconds(4));
  EXPECT_EQ(RealTimeToWait(5000, milliseconds(10)), milliseconds(0));
}
