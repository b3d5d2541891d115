// The facade's report queue: its drain sleeps until a line comes or the
// queue stops.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "ReportQueue.h"

namespace {

TEST(ReportQueue, DrainWakesForALineAndDropsIt) {
  qznative::ReportQueue queue;
  // The promise shows only that the task's thread has begun; the push may land before or after its
  // wait starts, and the test passes either way.
  std::promise<void> entered;
  std::future<bool> turn = std::async(std::launch::async, [&] {
    entered.set_value();
    return queue.WaitAndDrain();
  });
  entered.get_future().wait();
  // A pushed line, not a stop, ends the wait, so the drain's result has to be true.
  queue.Push("first line");
  EXPECT_TRUE(turn.get()) << "a line ends the wait, and the queue still runs";
  EXPECT_EQ(queue.Size(), 0u) << "the line was dropped";
}

TEST(ReportQueue, LinesQueuedBeforeTheDrainAreTakenAtOnce) {
  qznative::ReportQueue queue;
  queue.Push("a");
  queue.Push("b");
  EXPECT_EQ(queue.Size(), 2u);
  EXPECT_TRUE(queue.WaitAndDrain());
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(ReportQueue, StopEndsAWaitingDrainForGood) {
  qznative::ReportQueue queue;
  std::thread drain([&] {
    while (queue.WaitAndDrain()) {
    }
  });
  // Push and Stop may both run before the drain thread first looks at the queue; join returns only
  // once WaitAndDrain has given false.
  queue.Push("line");
  queue.Stop();
  drain.join();
  EXPECT_FALSE(queue.WaitAndDrain()) << "a stopped queue waits no more";
  queue.Push("late line");
  EXPECT_FALSE(queue.WaitAndDrain());
  EXPECT_EQ(queue.Size(), 0u) << "what came after the stop is dropped all the same";
}

}  // namespace
