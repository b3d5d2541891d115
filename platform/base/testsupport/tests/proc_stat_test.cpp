// The test kit's reading of /proc: a thread's state under a name that looks
// like fields, a child's parent and its zombie state, the processor time a
// busy thread gathers, the waits of a waiting one.
#include "vexor/testsupport/proc_stat.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr int kWaitMs = 30000;

double SecondsSinceBoot() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(ProcStat, AThreadNamedLikeFieldsShowsItsOwnNameAndState) {
  std::promise<void> go;
  std::atomic<pid_t> thread{0};
  std::thread sleeper([&, waited = go.get_future()]() mutable {
    pthread_setname_np(pthread_self(), "a) R 1 (b");
    thread = gettid();
    waited.wait();
  });
  ASSERT_TRUE(vextest::WaitUntil([&] { return thread.load() != 0; }, kWaitMs));
  std::optional<vextest::ProcStat> stat;
  const bool asleep = vextest::WaitUntil(
      [&] {
        stat = vextest::ReadProcStat(vextest::ThreadFolder(thread));
        return stat && stat->name == "a) R 1 (b" && stat->state == 'S';
      },
      kWaitMs);
  go.set_value();
  sleeper.join();
  ASSERT_TRUE(stat);
  EXPECT_TRUE(asleep) << stat->name << " in state " << stat->state;
  EXPECT_EQ(stat->parent, getppid()) << "a thread's parent is its process's";
}

TEST(ProcStat, AChildNamesThisProcessItsParentAndIsAZombieUntilReaped) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  std::optional<vextest::ProcStat> stat;
  EXPECT_TRUE(vextest::WaitUntil(
      [&] { return (stat = vextest::ReadProcStat(vextest::ProcFolder(child))) && stat->state == 'Z'; }, kWaitMs));
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->parent, getpid());
  const std::optional<vextest::ProcStat> self = vextest::ReadProcStat(vextest::ProcFolder(0));
  ASSERT_TRUE(self);
  EXPECT_GE(stat->startedAtSeconds, self->startedAtSeconds) << "started after this process";
  EXPECT_LE(stat->startedAtSeconds, SecondsSinceBoot());
  EXPECT_GT(stat->startedAtSeconds, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(vextest::ReadProcStat(vextest::ProcFolder(child))) << "a process gone";
}

// The thread's and the process's time each pass a twentieth of a second
// more than the thread had (the process's sum may lag the thread's by a
// clock tick, so each is waited for).
TEST(ProcStat, ABusyThreadGathersProcessorTime) {
  const std::string folder = vextest::ThreadFolder(gettid());
  const std::optional<vextest::ProcStat> before = vextest::ReadProcStat(folder);
  ASSERT_TRUE(before);
  volatile unsigned spins = 0;
  double thread = 0;
  double process = 0;
  EXPECT_TRUE(vextest::WaitUntil(
      [&] {
        for (int step = 0; step < 1000000; ++step) spins = spins + 1;
        const std::optional<vextest::ProcStat> own = vextest::ReadProcStat(folder);
        const std::optional<vextest::ProcStat> all = vextest::ReadProcStat(vextest::ProcFolder(0));
        thread = own ? own->cpuSeconds : 0;
        process = all ? all->cpuSeconds : 0;
        return std::min(thread, process) >= before->cpuSeconds + 0.05;
      },
      kWaitMs))
      << "from " << before->cpuSeconds << " s the thread has " << thread << " s, the process " << process << " s";
}

// Each wait is let go only once the waiting thread was seen asleep in it:
// each is a switch of its own accord (one taken off its processor first
// still goes to sleep, as nothing has woken it yet).
TEST(ProcStat, EachWaitForAnotherThreadIsAVoluntarySwitch) {
  const std::string folder = vextest::ThreadFolder(gettid());
  const std::optional<vextest::ContextSwitches> before = vextest::ReadContextSwitches(folder);
  ASSERT_TRUE(before);
  constexpr int kWaits = 5;
  std::mutex lock;
  std::condition_variable woken;
  int waiting = 0;
  int released = 0;
  std::thread waker([&] {
    for (int wait = 1; wait <= kWaits; ++wait) {
      vextest::WaitUntil(
          [&] {
            {
              std::lock_guard<std::mutex> hold(lock);
              if (waiting != wait) return false;
            }
            const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(folder);
            return stat && stat->state == 'S';
          },
          kWaitMs);
      std::lock_guard<std::mutex> hold(lock);
      released = wait;
      woken.notify_one();
    }
  });
  for (int wait = 1; wait <= kWaits; ++wait) {
    std::unique_lock<std::mutex> hold(lock);
    waiting = wait;
    woken.wait(hold, [&] { return released >= wait; });
  }
  waker.join();
  const std::optional<vextest::ContextSwitches> after = vextest::ReadContextSwitches(folder);
  ASSERT_TRUE(after);
  EXPECT_GE(after->voluntary - before->voluntary, kWaits);
  EXPECT_GE(after->involuntary, before->involuntary);
  EXPECT_FALSE(vextest::ReadContextSwitches(vextest::ProcFolder(0) + "/task/0")) << "no such thread";
}

}  // namespace
