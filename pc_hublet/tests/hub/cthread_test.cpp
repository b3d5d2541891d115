/*
 * Tests the life of a CThread: starting, stopping with and without a wait, and finishing by
 * itself. SteppedThread blocks inside each turn until the test hands it a permit, so a test can
 * hold the worker mid-turn while it calls Start or Stop. The mutex guards the permits, the turn
 * count and the in-turn flag, which both threads use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <vexor/testsupport/temp_dir.h>

#include "hublet/cthread.h"

namespace {

// A worker whose turns the test releases one at a time.
class SteppedThread final : public CThread {
 public:
  explicit SteppedThread(int turnsBeforeDone = 1000) : turnsBeforeDone_(turnsBeforeDone) {}
  ~SteppedThread() override {
    // Permits come first, because a waiting Stop would hang on a blocked turn. Both must happen
    // here, while the members that Run uses still exist.
    Release(1000000);
    Stop(true);
  }
  bool Run() override {
    std::unique_lock lock(mutex_);
    inTurn_ = true;
    changed_.notify_all();
    // Permits are counted, so those released before a turn begins are not lost.
    changed_.wait(lock, [this] { return permits_ > 0; });
    --permits_;
    inTurn_ = false;
    ++turns_;
    // With a limit of 2 the first turn returns true (1 < 2) and the second false.
    return turns_ < turnsBeforeDone_;
  }
  void Release(int count) {
    std::lock_guard lock(mutex_);
    permits_ += count;
    changed_.notify_all();
  }
  bool WaitInTurn() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return inTurn_; });
  }
  int Turns() {
    std::lock_guard lock(mutex_);
    return turns_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int permits_ = 0;
  int turns_ = 0;
  bool inTurn_ = false;
  const int turnsBeforeDone_;
};

TEST(HubletCThread, StartOnARunningThreadIsRefused) {
  SteppedThread thread;
  ASSERT_TRUE(thread.Start());
  EXPECT_FALSE(thread.Start()) << "refused even before the first turn began";
  ASSERT_TRUE(thread.WaitInTurn());
  EXPECT_EQ(thread.RunState(), 1);
  EXPECT_FALSE(thread.Start());
}

TEST(HubletCThread, StopWithoutWaitReturnsAtOnceAndTheThreadEndsAfterItsTurn) {
  SteppedThread thread;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.WaitInTurn());
  thread.Stop(false);  // the turn is blocked: a waiting Stop would hang here
  EXPECT_EQ(thread.RunState(), 1);
  thread.Release(1);
  ASSERT_TRUE(vextest::WaitUntil([&] { return thread.RunState() == -1; }));
  EXPECT_EQ(thread.Turns(), 1) << "no turn after the stop flag was seen";
}

TEST(HubletCThread, RunReturningFalseFinishesAndAStoppedObjectNeverRunsAgain) {
  SteppedThread thread(2);
  ASSERT_TRUE(thread.Start());
  // Five permits for two turns: the thread ends because Run returned false, not for lack of
  // permits. The three left over would let a restarted thread take a third turn.
  thread.Release(5);
  ASSERT_TRUE(vextest::WaitUntil([&] { return thread.RunState() == -1; }));
  EXPECT_EQ(thread.Turns(), 2);
  thread.Stop(true);
  ASSERT_TRUE(thread.Start()) << "a finished thread may be started again";
  ASSERT_TRUE(vextest::WaitUntil([&] { return thread.RunState() == -1; }));
  EXPECT_EQ(thread.Turns(), 2) << "but the stop flag stays set, so it runs no turn";
}

}  // namespace
