#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vexor/base/clock.h"

using namespace vexbase;

TEST(Clock, TickWrapsAt32Bits) {
  ManualClock clock(0xFFFFFFF0ull);
  EXPECT_EQ(clock.TickCount(), 0xFFFFFFF0u);
  clock.AdvanceMs(0x20);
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
  ASSERT_TRUE(clock.WaitForSleepers(1));
  clock.AdvanceMs(99);
  EXPECT_FALSE(woke.load());
  EXPECT_EQ(clock.Sleepers(), 1);
  clock.AdvanceMs(1);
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
