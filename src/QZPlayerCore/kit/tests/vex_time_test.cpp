/*
 * Checks the tick, sleep and flag-wait functions against a manual clock, and the thread id against
 * the system's. Ticks are the low 32 bits of the clock, so several cases start just below the wrap
 * to show that durations survive it. The id cases compare threads and a forked child.
 */
#include "mediakit/vex_time.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "vexor/base/clock.h"
#include "vexor/testsupport/scoped_clock.h"

namespace {

using namespace VEX_Common_Player;

// Installs a manual clock for one test and restores the system clock after.
class MediaKitTime : public ::testing::Test {
 protected:
  // Replaces the clock of an earlier call, so a loop can install a fresh one per case.
  void Install(uint64_t startMs) { clock_.emplace(startMs); }
  // Install must have run first; before that the optional is empty and must not be dereferenced.
  vexbase::ManualClock& clock() { return **clock_; }

 private:
  std::optional<vextest::ScopedManualClock> clock_;
};

TEST_F(MediaKitTime, TicksFollowTheProcessClockAndWrapAt32Bits) {
  Install(0xFFFFFFF0u);
  EXPECT_EQ(0xFFFFFFF0u, vex_tick_count());
  EXPECT_EQ(0xFFFFFFF0u, vex_time_ms());
  // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the low 32 bits are 0x10.
  clock().AdvanceMs(0x20);
  EXPECT_EQ(0x10u, vex_tick_count());
  EXPECT_EQ(0x10u, vex_time_ms());
}

TEST_F(MediaKitTime, SleepSleepsOnTheProcessClock) {
  Install(5000);
  // With auto-advance a sleep moves the clock itself, so no second thread is needed to wake it.
  clock().SetAutoAdvance(true);
  vex_sleep(250);
  EXPECT_EQ(5250u, vex_tick_count());
}

TEST_F(MediaKitTime, WaitFlagRunsItsFullDurationAcrossTheTickWrap) {
  struct Case {
    uint64_t startMs;
    uint32_t durationMs;
  };
  const Case cases[] = {{1'000'000, 100}, {0xFFFFFFC0u, 100}, {0xFFFFFFFFu, 7}, {0x1FFFFFFF0u, 40}};
  for (const Case& c : cases) {
    Install(c.startMs);
    clock().SetAutoAdvance(true);
    const uint32_t start = vex_tick_count();
    const uint32_t result = vex_wait_flag(c.durationMs, nullptr);
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFC0 a 100 ms wait ends at
    // 0x24, and 0x24 - 0xFFFFFFC0 is 100 again. The wait may overshoot, but by less than 5 ms.
    const uint32_t waited = vex_tick_count() - start;
    EXPECT_GE(waited, c.durationMs) << c.startMs;
    EXPECT_LT(waited, c.durationMs + 5) << c.startMs;
    EXPECT_EQ(vex_tick_count(), result) << c.startMs;
  }
}

TEST_F(MediaKitTime, WaitFlagReturnsOneAtOnceWhenTheFlagIsAlreadySet) {
  Install(1000);
  clock().SetAutoAdvance(true);
  const std::atomic<bool> abort{true};
  EXPECT_EQ(1u, vex_wait_flag(100, &abort));
  EXPECT_EQ(1000u, vex_tick_count());
}

TEST_F(MediaKitTime, WaitFlagSeesTheFlagWithinOnePollTurn) {
  Install(0xFFFFFFFEu);
  std::atomic<bool> abort{false};
  std::atomic<uint32_t> result{0};
  std::thread waiter([&] { result = vex_wait_flag(100, &abort); });
  ASSERT_TRUE(clock().WaitForSleepers(1));
  clock().AdvanceMs(5);
  // The waiter must be asleep again before the flag is set, so that the next 5 ms turn is the one
  // that finds it. Two turns from 0xFFFFFFFE bring the tick to 8.
  ASSERT_TRUE(clock().WaitForSleepers(1));
  abort = true;
  clock().AdvanceMs(5);
  waiter.join();
  EXPECT_EQ(1u, result);
  EXPECT_EQ(8u, vex_tick_count());
}

TEST_F(MediaKitTime, ThreadIdIsTheSystemIdOfTheCallingThread) {
  EXPECT_EQ(static_cast<uint32_t>(gettid()), vex_thread_id());
  uint32_t other = 0;
  std::thread([&] { other = vex_thread_id(); }).join();
  EXPECT_NE(0u, other);
  EXPECT_NE(vex_thread_id(), other);
}

// The id is kept per thread; the child of a fork is a new thread with a
// copy of the forking thread's keeping, which must not answer for it.
TEST_F(MediaKitTime, AForkedChildAnswersItsOwnIdNotTheParentsKeptOne) {
  const uint32_t parent = vex_thread_id();
  ASSERT_EQ(static_cast<uint32_t>(gettid()), parent);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uint32_t seen = vex_thread_id();
    // The child reports through its exit status, since a failed expectation in it would not reach
    // the parent's results. _exit skips the exit handlers and buffered output copied from the
    // parent.
    _exit(seen == static_cast<uint32_t>(gettid()) && seen != parent ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(parent, vex_thread_id());
}

}  // namespace
