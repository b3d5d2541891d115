// The snapshot wait on the manual clock: a picture the player writes late
// on a loaded machine is still taken, one that never comes is given up
// once the wait's time has passed, whatever the number of looks.
#include <gtest/gtest.h>

#include "testkit/fake_fixture.h"
#include "ui/pictures/snapshot_wait.h"

namespace {

using FrontdeskSnapshotWaitTest = FrontdeskUiTest;
using Tick = SnapshotWait::Tick;

TEST_F(FrontdeskSnapshotWaitTest, APictureReadyWithinTheWaitIsTakenAndNoneByItsEndIsGivenUp) {
  const struct {
    uint64_t readyAtMs;  // 0: never
    uint64_t lookMs;
  } cases[] = {{kSnapshotLookMs, kSnapshotLookMs},
               {1250, kSnapshotLookMs},  // a loaded machine's writer, past a few ticks' wait
               {kSnapshotWaitMs - kSnapshotLookMs, kSnapshotLookMs},
               {0, kSnapshotLookMs},
               {0, 400}};  // timers that fire late give up no sooner and no later in time
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readyAtMs << " ms, a look every " << c.lookMs << " ms");
    SnapshotWait wait;
    ASSERT_TRUE(wait.Begin());
    EXPECT_FALSE(wait.Begin()) << "one snapshot at a time";
    Tick last = Tick::kWaiting;
    uint64_t waitedMs = 0;
    while (last == Tick::kWaiting && waitedMs <= 2 * kSnapshotWaitMs) {
      clock().AdvanceMs(c.lookMs);
      waitedMs += c.lookMs;
      last = wait.OnTick(c.readyAtMs != 0 && waitedMs >= c.readyAtMs);
    }
    EXPECT_EQ(last, c.readyAtMs != 0 ? Tick::kTake : Tick::kGiveUp);
    EXPECT_EQ(waitedMs, c.readyAtMs != 0 ? c.readyAtMs : kSnapshotWaitMs);
    EXPECT_FALSE(wait.Pending());
    EXPECT_EQ(wait.OnTick(true), Tick::kIdle) << "an ended wait takes nothing";
  }
}

TEST_F(FrontdeskSnapshotWaitTest, ARestartedWaitCountsItsTimeAfresh) {
  SnapshotWait wait;
  wait.Restart();
  clock().AdvanceMs(kSnapshotWaitMs - kSnapshotLookMs);
  EXPECT_EQ(wait.OnTick(false), Tick::kWaiting);
  wait.Restart();  // a second snapshot in place of the first
  clock().AdvanceMs(kSnapshotWaitMs - kSnapshotLookMs);
  EXPECT_EQ(wait.OnTick(false), Tick::kWaiting);
  clock().AdvanceMs(kSnapshotLookMs);
  EXPECT_EQ(wait.OnTick(false), Tick::kGiveUp);
}

}  // namespace
