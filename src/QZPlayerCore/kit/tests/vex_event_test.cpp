/*
 * Exercises an event that resets itself: one Set lets one Wait through, and a Set made before the
 * wait is kept for it. Blocking is observed from a second thread, which bumps a flag or counter
 * after its wait returns. Timed waits are run both against real time and against a manually
 * advanced clock.
 */
#include "mediakit/vex_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "vexor/base/clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using VEX_Common_Player::vex_CEvent;

TEST(MediaKitEvent, WaitConsumesAnEarlierSet) {
  vex_CEvent event;
  EXPECT_EQ(0, event.Set());
  EXPECT_EQ(0, event.Wait());
}

TEST(MediaKitEvent, WaitBlocksUntilSetAndTheEventResetsItself) {
  vex_CEvent event;
  event.Set();
  event.Wait();  // consumes the signal
  std::atomic<int> woken{0};
  std::thread waiter([&] {
    event.Wait();
    ++woken;
  });
  // A sleep cannot prove that the waiter is blocked, but it gives a wait that returns too early
  // time to show itself in the counter.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(0, woken);
  event.Set();
  waiter.join();
  EXPECT_EQ(1, woken);
}

TEST(MediaKitEvent, ResetClearsAPendingSignal) {
  vex_CEvent event;
  event.Set();
  EXPECT_EQ(0, event.Reset());
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    event.Wait();
    woken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woken);
  event.Set();
  waiter.join();
  EXPECT_TRUE(woken);
}

// The time-out is ten minutes and the bound one minute, so finishing in time shows that the Set
// ended the wait. It holds whether Set runs before or after the thread begins to wait.
TEST(MediaKitEvent, TimedWaitEndsAtTheSetNotAtItsTimeOut) {
  vex_CEvent event;
  std::atomic<bool> signalled{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread waiter([&] { signalled = event.WaitMs(600000); });
  event.Set();
  waiter.join();
  EXPECT_TRUE(signalled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
  EXPECT_FALSE(event.WaitMs(0)) << "the wait consumed the signal";
}

TEST(MediaKitEvent, TimedWaitOnATestClockSleepsOnThatClock) {
  vexbase::ManualClock clock;
  vexbase::SetClock(&clock);
  vex_CEvent event;
  std::atomic<int> answer{-1};
  std::thread waiter([&] { answer = event.WaitMs(50) ? 1 : 0; });
  // Advancing before the waiter sleeps could move the clock past its start and leave it short of
  // its 50 ms.
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(-1, answer.load());
  clock.AdvanceMs(50);
  waiter.join();
  EXPECT_EQ(0, answer.load());
  event.Set();
  // A wait on the manual clock is expected to sleep even with a signal pending, hence the same
  // wait-for-sleeper and advance steps; the signal then turns the answer into 1.
  std::thread second([&] { answer = event.WaitMs(50) ? 1 : 0; });
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.AdvanceMs(50);
  second.join();
  EXPECT_EQ(1, answer.load()) << "a signal set before the wait is still seen";
  vexbase::SetClock(nullptr);
}

}  // namespace
