// The address-change watcher's stop: its wait is cancelled and its thread
// joined, whether it was the latest watcher or an earlier one.
#include <gtest/gtest.h>

#include "hub/addr_change_watcher.h"

namespace {

TEST(HubletAddrChangeWatcher, AStopCancelsTheWaitAndJoinsTheThread) {
  const int runningBefore = RunningAddrChangeWatchers();
  const int first = StartAddrChangeWatcher();
  const int second = StartAddrChangeWatcher();
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  ASSERT_EQ(RunningAddrChangeWatchers(), runningBefore + 2);

  EXPECT_TRUE(StopAddrChangeWatcher(first));
  EXPECT_EQ(RunningAddrChangeWatchers(), runningBefore + 1);
  EXPECT_EQ(LatestAddrChangeWatcher().handle, second) << "an earlier watcher's stop leaves the record";
  EXPECT_FALSE(StopAddrChangeWatcher(first)) << "stopped once";

  EXPECT_TRUE(StopAddrChangeWatcher(second));
  EXPECT_EQ(RunningAddrChangeWatchers(), runningBefore);
  EXPECT_EQ(LatestAddrChangeWatcher().handle, 0);
  EXPECT_EQ(LatestAddrChangeWatcher().threadId, 0u);
}

}  // namespace
