#include "core/thread_pool.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_host.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

struct Counters {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<int> destroyed{0};
};

class CountingTask : public Runnable {
 public:
  CountingTask(Counters& counters, Gate* gate) : counters_(counters), gate_(gate) {}
  ~CountingTask() override { ++counters_.destroyed; }
  void Run() override {
    ++counters_.started;
    if (gate_ != nullptr) gate_->Wait();
    ++counters_.finished;
  }

 private:
  Counters& counters_;
  Gate* gate_;
};

std::set<std::string> ThreadsOfThisProcess() {
  std::set<std::string> threads;
  for (const pid_t thread : vextest::ThreadsOf()) threads.insert(std::to_string(thread));
  return threads;
}

// The times the threads went to sleep of their own accord, each wake-up
// that found nothing to do among them.
long VoluntarySwitchesOf(const std::set<std::string>& threads) {
  long total = 0;
  for (const std::string& thread : threads) {
    const std::optional<vextest::ContextSwitches> switches =
        vextest::ReadContextSwitches(vextest::ThreadFolder(std::stoi(thread)));
    if (switches) total += switches->voluntary;
  }
  return total;
}

// Whether the thread sleeps in a futex wait (a condition's or a mutex's):
// state "S" and the futex call as the one it is in.
bool AsleepInAFutexWait(const std::string& thread) {
  const std::string folder = vextest::ThreadFolder(std::stoi(thread));
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(folder);
  if (!stat || stat->state != 'S') return false;
  const std::optional<vextest::SystemCall> call = vextest::ReadSystemCall(folder);
  return call && call->number == SYS_futex;
}

// The workers' count of voluntary switches once every worker has gone to
// sleep in its wait for work. A worker asleep on the lock another one holds
// is woken as that one moves on, which changes the count, so all asleep
// with the count unchanged around the look means all wait for work. -1 when
// that does not happen within the wait.
long SwitchesOnceAllWaitForWork(const std::set<std::string>& workers) {
  long settled = -1;
  const bool waiting = vextest::WaitUntil([&] {
    const long first = VoluntarySwitchesOf(workers);
    for (const std::string& worker : workers) {
      if (!AsleepInAFutexWait(worker)) return false;
    }
    settled = VoluntarySwitchesOf(workers);
    return settled == first;
  }, 30000);
  return waiting ? settled : -1;
}

TEST(ApigatePool, InitRefusesImpossibleNumbers) {
  struct Case {
    unsigned core, maximum, waiting;
  };
  for (const Case& c : {Case{0, 6, 40}, Case{5, 4, 40}}) {
    CThreadPoolExecutor pool;
    EXPECT_FALSE(pool.Init(c.core, c.maximum, c.waiting)) << c.core << "/" << c.maximum;
    EXPECT_EQ(pool.WorkerCount(), 0u);
  }
}

TEST(ApigatePool, GrowsAsSoonAsWorkWaitsForABusyPoolAndRefusesBeyondTheMaximum) {
  Counters counters;
  Gate gate;
  CThreadPoolExecutor pool;
  ASSERT_TRUE(pool.Init(4, 6, 40));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pool.Execute(new CountingTask(counters, &gate)));
  ASSERT_TRUE(gate.WaitForWaiters(4));
  EXPECT_EQ(pool.WorkerCount(), 4u) << "four free workers took four tasks";

  // With every worker busy, the fifth and sixth tasks start a worker each
  // and run at once, long before forty wait.
  ASSERT_TRUE(pool.Execute(new CountingTask(counters, &gate)));
  ASSERT_TRUE(gate.WaitForWaiters(5));
  ASSERT_TRUE(pool.Execute(new CountingTask(counters, &gate)));
  ASSERT_TRUE(gate.WaitForWaiters(6));
  EXPECT_EQ(pool.WorkerCount(), 6u);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(pool.Execute(new CountingTask(counters, &gate)));
  EXPECT_EQ(pool.WaitingCount(), 40u);
  EXPECT_EQ(pool.WorkerCount(), 6u);

  Counters refusedCounters;
  auto* refused = new CountingTask(refusedCounters, nullptr);
  EXPECT_FALSE(pool.Execute(refused));
  EXPECT_EQ(refusedCounters.destroyed.load(), 0) << "a refused task still belongs to the caller";
  delete refused;
  EXPECT_EQ(refusedCounters.started.load(), 0);

  gate.Open();
  ASSERT_TRUE(vextest::WaitUntil([&] { return counters.destroyed.load() == 46; }));
  EXPECT_EQ(counters.finished.load(), 46);
  pool.Shutdown();
}

// Tasks of one to eight lanes (slow kinds of request, posted
// one kind after the other) leave room for an unrelated task: a task of
// another lane, or of none, runs at once while they all still wait on their
// gate. One or two slow kinds leave a worker of the six free; from the
// fourth kind on, the first task of each starts a worker beyond the six.
TEST(ApigatePool, SlowLanesLeaveAWorkerForAnUnrelatedTask) {
  struct Case {
    std::vector<uint64_t> slowLanes;
    int perLane;
    int startedWhileHeld;  // the first lane takes four, each later one one
    size_t workers;
  };
  for (const Case& c : {Case{{7}, 12, 4, 6}, Case{{7, 9}, 12, 5, 6}, Case{{7, 9, 11}, 12, 6, 6},
                        Case{{7, 9, 11, 13, 15, 17, 19, 21}, 4, 11, 11}}) {
    constexpr uint64_t kOtherLane = 8;
    Counters slow;
    Gate gate;
    CThreadPoolExecutor pool;
    ASSERT_TRUE(pool.Init(4, 6, 40));
    for (const uint64_t lane : c.slowLanes) {
      for (int i = 0; i < c.perLane; ++i) ASSERT_TRUE(pool.Execute(new CountingTask(slow, &gate), lane));
    }
    const int posted = c.perLane * static_cast<int>(c.slowLanes.size());
    SCOPED_TRACE(std::to_string(c.slowLanes.size()) + " slow lanes");
    ASSERT_TRUE(gate.WaitForWaiters(c.startedWhileHeld));
    EXPECT_EQ(pool.WorkerCount(), c.workers);
    EXPECT_EQ(pool.WaitingCount(), static_cast<size_t>(posted - c.startedWhileHeld));

    for (const uint64_t lane : {kOtherLane, CThreadPoolExecutor::kNoLane}) {
      Counters other;
      ASSERT_TRUE(pool.Execute(new CountingTask(other, nullptr), lane));
      const bool ranAtOnce = vextest::WaitUntil([&] { return other.destroyed.load() == 1; });
      if (!ranAtOnce) gate.Open();  // so that the pool can end
      ASSERT_TRUE(ranAtOnce) << "lane " << lane;
    }
    EXPECT_EQ(slow.started.load(), c.startedWhileHeld) << "the last worker is kept from the slow lanes";

    gate.Open();
    ASSERT_TRUE(vextest::WaitUntil([&] { return slow.destroyed.load() == posted; }));
    EXPECT_EQ(slow.finished.load(), posted);
    pool.Shutdown();
  }
}

TEST(ApigatePool, ShutdownDropsWaitingTasksUnrunAndWaitsForRunningOnes) {
  Counters counters;
  Gate gate;
  CThreadPoolExecutor pool;
  ASSERT_TRUE(pool.Init(2, 2, 10));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(pool.Execute(new CountingTask(counters, &gate)));
  ASSERT_TRUE(gate.WaitForWaiters(2));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.Execute(new CountingTask(counters, &gate)));

  std::atomic<bool> shutDown{false};
  std::thread stopper([&] {
    pool.Shutdown();
    shutDown = true;
  });
  ASSERT_TRUE(vextest::WaitUntil([&] { return counters.destroyed.load() == 3; }));
  EXPECT_EQ(counters.started.load(), 2) << "waiting tasks never run";
  EXPECT_FALSE(shutDown.load()) << "shutdown waits for the running tasks";
  gate.Open();
  stopper.join();
  EXPECT_EQ(counters.finished.load(), 2);
  EXPECT_EQ(counters.destroyed.load(), 5);
  EXPECT_EQ(pool.WorkerCount(), 0u);

  Counters lateCounters;
  auto* late = new CountingTask(lateCounters, nullptr);
  EXPECT_FALSE(pool.Execute(late));
  delete late;
  pool.Shutdown();
}

// A task that posts more work while the pool shuts down must not hang it.
TEST(ApigatePool, TaskPostingDuringShutdownIsRefused) {
  Counters counters;
  Gate gate;
  CThreadPoolExecutor pool;
  ASSERT_TRUE(pool.Init(1, 2, 0));
  std::atomic<int> postResult{-1};
  class PostingTask : public Runnable {
   public:
    PostingTask(CThreadPoolExecutor& pool, Gate& gate, Counters& counters, std::atomic<int>& result)
        : pool_(pool), gate_(gate), counters_(counters), result_(result) {}
    void Run() override {
      gate_.Wait();
      auto* next = new CountingTask(counters_, nullptr);
      const bool accepted = pool_.Execute(next);
      if (!accepted) delete next;
      result_ = accepted ? 1 : 0;
    }

   private:
    CThreadPoolExecutor& pool_;
    Gate& gate_;
    Counters& counters_;
    std::atomic<int>& result_;
  };
  // With no waiting slots the task starts the second worker at once.
  ASSERT_TRUE(pool.Execute(new PostingTask(pool, gate, counters, postResult)));
  ASSERT_TRUE(gate.WaitForWaiters(1));
  std::thread stopper([&] { pool.Shutdown(); });
  ASSERT_TRUE(vextest::WaitUntil([&] { return pool.WorkerCount() == 0; }));
  gate.Open();
  stopper.join();
  EXPECT_EQ(postResult.load(), 0);
  EXPECT_EQ(counters.started.load(), 0);
}

// An idle worker sleeps until work comes instead of waking to look: the
// pool of a client that plays video and asks nothing costs no wake-ups.
TEST(ApigatePool, IdleWorkersSleepUntilATaskComes) {
  const std::set<std::string> before = ThreadsOfThisProcess();
  CThreadPoolExecutor pool;
  ASSERT_TRUE(pool.Init(3, 3, 10));
  std::set<std::string> workers;
  for (const std::string& thread : ThreadsOfThisProcess()) {
    if (before.count(thread) == 0) workers.insert(thread);
  }
  ASSERT_EQ(workers.size(), 3u);
  // Counted from when the workers wait for work: a worker still starting
  // (late on a loaded machine) goes to sleep in the time looked at below.
  const long settled = SwitchesOnceAllWaitForWork(workers);
  ASSERT_GE(settled, 0) << "the workers went to sleep in their wait for work";
  // A look every 30 ms would have woken the three workers about 30 times.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(VoluntarySwitchesOf(workers) - settled, 2);

  Counters counters;
  ASSERT_TRUE(pool.Execute(new CountingTask(counters, nullptr)));
  EXPECT_TRUE(vextest::WaitUntil([&] { return counters.destroyed.load() == 1; }));
}

// The idle wait is no sleep on the process clock: a test that stops the
// clock must neither stall the pool's tasks nor its shutdown.
TEST(ApigatePool, RunsAndStopsWhileTheProcessClockStandsStill) {
  vextest::ScopedManualClock stopped;
  Counters counters;
  {
    CThreadPoolExecutor pool;
    ASSERT_TRUE(pool.Init(2, 2, 10));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pool.Execute(new CountingTask(counters, nullptr)));
    EXPECT_TRUE(vextest::WaitUntil([&] { return counters.destroyed.load() == 5; }));
    pool.Shutdown();
  }
  EXPECT_EQ(counters.finished.load(), 5);
}

}  // namespace
