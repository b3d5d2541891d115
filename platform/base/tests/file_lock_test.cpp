#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "vexor/base/file_lock.h"
#include "vexor/testsupport/proc_stat.h"
#include "vexor/testsupport/temp_dir.h"

using vexbase::FileLock;

namespace {

constexpr int kLongWaitMs = 60000;

// Whether the task (a process, or a thread of this one) sits in flock(),
// as the kernel tells of it.
bool InFlock(const std::string& procTask) {
  const std::optional<vextest::SystemCall> call = vextest::ReadSystemCall(procTask);
  return call && call->number == SYS_flock;
}

// What a child process found when it took the lock.
enum Found : char { kHeld = 'H', kHeldElsewhere = 'E', kFailed = 'F' };

// A child process, another user of the file, that takes the lock of `path`
// and writes what it found into the pipe it returns the reading end of; it
// ends at once after, so the lock it took goes with it.
pid_t TakeInChild(const std::string& path, FileLock::Kind kind, int* readEnd) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    // Only its own descriptor on the file: one inherited from this process
    // would be this process's lock, held on in the child.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != ends[1]) close(fd);
    }
    const FileLock lock(path, kind);
    const char found = lock.Held() ? kHeld : lock.HeldElsewhere() ? kHeldElsewhere : kFailed;
    _exit(write(ends[1], &found, 1) == 1 ? 0 : 1);
  }
  close(ends[1]);
  *readEnd = ends[0];
  return child;
}

// The child's answer, or kFailed when none comes within `timeoutMs`.
char AnswerOf(int readEnd, int timeoutMs) {
  pollfd ready{readEnd, POLLIN, 0};
  char found = kFailed;
  if (poll(&ready, 1, timeoutMs) == 1 && read(readEnd, &found, 1) != 1) found = kFailed;
  return found;
}

struct KindCase {
  const char* what;
  FileLock::Kind held;
  FileLock::Kind asked;
  bool waits;     // the second waits until the first lets go
  char answer;    // what the second finds (after the wait, if any)
};

TEST(FileLock, ASecondProcessWaitsOrIsRefusedWhileTheFirstHoldsTheLock) {
  const KindCase cases[] = {
      {"exclusive, then exclusive", FileLock::Kind::kExclusive, FileLock::Kind::kExclusive, true, kHeld},
      {"exclusive, then shared", FileLock::Kind::kExclusive, FileLock::Kind::kShared, true, kHeld},
      {"shared, then exclusive", FileLock::Kind::kShared, FileLock::Kind::kExclusive, true, kHeld},
      {"shared, then shared", FileLock::Kind::kShared, FileLock::Kind::kShared, false, kHeld},
      {"exclusive, then a try", FileLock::Kind::kExclusive, FileLock::Kind::kTryExclusive, false, kHeldElsewhere},
      {"shared, then a try", FileLock::Kind::kShared, FileLock::Kind::kTryExclusive, false, kHeldElsewhere},
  };
  vextest::TempDir folder;
  const std::string path = folder.File("list.lock");
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto first = std::make_unique<FileLock>(path, c.held);
    ASSERT_TRUE(first->Held());
    int answer = -1;
    const pid_t child = TakeInChild(path, c.asked, &answer);
    ASSERT_GT(child, 0);
    if (c.waits) {
      const std::string task = "/proc/" + std::to_string(child);
      EXPECT_TRUE(vextest::WaitUntil([&] { return InFlock(task); }, kLongWaitMs));
      EXPECT_EQ(AnswerOf(answer, 0), kFailed) << "took the lock while the first held it";
      first.reset();
    }
    EXPECT_EQ(AnswerOf(answer, kLongWaitMs), c.answer);
    close(answer);
    first.reset();  // a child still waiting ends too
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
}

TEST(FileLock, TheLockGoesWithTheObjectUnlessKeptUntilExit) {
  vextest::TempDir folder;
  const std::string path = folder.File("client.lock");
  { const FileLock passing(path, FileLock::Kind::kTryExclusive); }
  FileLock kept(path, FileLock::Kind::kTryExclusive);
  ASSERT_TRUE(kept.Held());
  kept.KeepUntilExit();
  {
    const FileLock again(path, FileLock::Kind::kTryExclusive);
    EXPECT_FALSE(again.Held());
    EXPECT_TRUE(again.HeldElsewhere());
  }
  int answer = -1;
  const pid_t child = TakeInChild(path, FileLock::Kind::kTryExclusive, &answer);
  ASSERT_GT(child, 0);
  EXPECT_EQ(AnswerOf(answer, kLongWaitMs), kHeldElsewhere);
  close(answer);
  waitpid(child, nullptr, 0);
}

TEST(FileLock, AFileThatCannotBeOpenedHoldsNothingAndIsNotHeldElsewhere) {
  const FileLock lock("/nonexistent-folder/registry.lock", FileLock::Kind::kExclusive);
  EXPECT_FALSE(lock.Opened());
  EXPECT_FALSE(lock.Held());
  EXPECT_FALSE(lock.HeldElsewhere());
}

std::atomic<int> signalsTaken{0};
void CountSignal(int) { ++signalsTaken; }

TEST(FileLock, ASignalDuringTheWaitDoesNotEndIt) {
  // No SA_RESTART: the signal breaks the waiting flock() with EINTR.
  struct sigaction counting {};
  counting.sa_handler = CountSignal;
  sigemptyset(&counting.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &counting, &previous), 0);

  vextest::TempDir folder;
  const std::string path = folder.File("registry.lock");
  auto first = std::make_unique<FileLock>(path, FileLock::Kind::kExclusive);
  std::atomic<pid_t> waiterTask{0};
  std::atomic<bool> held{false};
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    waiterTask = static_cast<pid_t>(syscall(SYS_gettid));
    const FileLock second(path, FileLock::Kind::kExclusive);
    held = second.Held();
    done = true;
  });
  ASSERT_TRUE(vextest::WaitUntil([&] { return waiterTask != 0; }, kLongWaitMs));
  const std::string task = "/proc/self/task/" + std::to_string(waiterTask.load());
  EXPECT_TRUE(vextest::WaitUntil([&] { return InFlock(task); }, kLongWaitMs));
  pthread_kill(waiter.native_handle(), SIGUSR1);
  EXPECT_TRUE(vextest::WaitUntil([&] { return signalsTaken > 0; }, kLongWaitMs));
  // The wait is taken up again: the waiter is back in flock(), not done.
  EXPECT_TRUE(vextest::WaitUntil([&] { return InFlock(task) || done; }, kLongWaitMs));
  EXPECT_FALSE(done) << "the signal ended the wait";
  first.reset();
  waiter.join();
  EXPECT_TRUE(held);
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
