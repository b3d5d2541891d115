// The worker base and its stop event, the recursive lock, and the file
// class over real files in a temporary folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "ui/self_file.h"
#include "base/helpers/text_convert.h"
#include "base/helpers/worker_thread.h"

namespace {

// A worker that counts its passes and leaves when WaitForStop says so.
class CountingWorker : public apThread {
 public:
  // The thread runs this class's Run and uses its counters, so it must be joined before they are
  // destroyed; a Stop in the base destructor alone would come too late.
  ~CountingWorker() override { Stop(); }
  std::atomic<int> passes{0};
  std::atomic<int> waits{0};

 protected:
  void Run() override {
    for (;;) {
      // Raised before the wait, so a test that sees waits == 1 knows the worker has reached its
      // first wait without having made a pass.
      ++waits;
      if (WaitForStop()) return;
      ++passes;
    }
  }
};

class OneShotWorker : public apThread {
 public:
  ~OneShotWorker() override { Stop(); }

 protected:
  // Returns at once, so the thread ends by itself but still has to be joined by Stop.
  void Run() override {}
};

TEST(FrontdeskWorkerTest, StopWithoutAThreadOrAfterItEndedReturnsAtOnce) {
  OneShotWorker never;
  EXPECT_TRUE(never.Stop());
  OneShotWorker finished;
  ASSERT_TRUE(finished.Start());
  // HasEnded turns true when Run has returned; the thread object stays joinable, and Start refuses
  // to run again until Stop has joined it.
  ASSERT_TRUE(vextest::WaitUntil([&] { return finished.HasEnded(); }));
  EXPECT_TRUE(finished.Stop());
  EXPECT_TRUE(finished.Start()) << "a stopped worker can run again";
}

TEST(FrontdeskWorkerTest, TheWaitRunsOutAfterItsPeriodAndTheStopEventEndsItAtOnce) {
  // Installed before Start, which computes the first deadline from this clock, and declared before
  // the worker so that it outlives the thread reading it.
  vextest::ScopedManualClock clock;
  CountingWorker worker;
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(vextest::WaitUntil([&] { return worker.waits == 1; }));
  clock->AdvanceMs(apThread::kWaitPeriodMs - 1);
  // These 100 ms are real time. The worker looks at the clock about every 20 ms, so a deadline
  // that came too early would show here.
  EXPECT_FALSE(vextest::WaitUntil([&] { return worker.passes > 0; }, 100));
  // Now the deadline is reached exactly. The next one is set a full period later, so a clock that
  // stands still allows one pass and no more.
  clock->AdvanceMs(1);
  ASSERT_TRUE(vextest::WaitUntil([&] { return worker.passes == 1 && worker.waits == 2; }));
  EXPECT_TRUE(worker.Stop()) << "no clock move: the event alone ends the wait";
  EXPECT_TRUE(worker.HasEnded());
  EXPECT_EQ(worker.passes, 1);
}

TEST(FrontdeskWorkerTest, TheLockIsRecursiveAndExcludesOtherThreads) {
  CBaseCritSec lock;
  apICS& ics = lock;
  ics.Lock();
  // A lock that is not recursive would block its own thread here.
  ics.Lock();
  std::atomic<bool> otherHeld{false};
  std::thread other([&] {
    ics.Lock();
    otherHeld = true;
    ics.Unlock();
  });
  // One of two holds is released, so the other thread must still be kept out; only the second
  // Unlock lets it in.
  ics.Unlock();
  EXPECT_FALSE(vextest::WaitUntil([&] { return otherHeld.load(); }, 100));
  ics.Unlock();
  other.join();
  EXPECT_TRUE(otherHeld);
}

class FrontdeskSelfFileTest : public ::testing::Test {
 protected:
  std::wstring PathOf(const char* name) { return Utf8ToCString((dir_.path() + name).c_str()); }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // a test opens it. The name is appended to path() with no separator added.
  void WriteText(const char* name, const std::string& text) { std::ofstream(dir_.path() + name) << text; }
  std::string ReadText(const char* name) {
    std::ifstream in(dir_.path() + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  vextest::TempDir dir_;
};

TEST_F(FrontdeskSelfFileTest, CreationFlagsTruncateKeepOrRequireTheFile) {
  struct Case {
    unsigned flags;
    bool opens;
    std::string left;
  };
  // Each case starts from a file holding "contents"; left is what must remain after opening and
  // closing without a write. kCreate alone empties an existing file, and kNoTruncate beside it
  // keeps the text.
  const Case cases[] = {
      {CSelfFile::kRead, true, "contents"},
      {CSelfFile::kWrite | CSelfFile::kCreate, true, ""},
      {CSelfFile::kReadWrite | CSelfFile::kCreate | CSelfFile::kNoTruncate, true, "contents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    WriteText("f.bin", "contents");
    CSelfFile file;
    EXPECT_EQ(file.Open(PathOf("f.bin").c_str(), c.flags), c.opens);
    file.Close();
    EXPECT_EQ(ReadText("f.bin"), c.left);
  }
  CSelfFile missing;
  EXPECT_FALSE(missing.Open(PathOf("none.bin").c_str(), CSelfFile::kRead));
  EXPECT_FALSE(missing.IsOpen());
  // A failed open must not leave the path it tried behind.
  EXPECT_TRUE(missing.GetFilePath().empty());
}

TEST_F(FrontdeskSelfFileTest, LengthKeepsThePositionAndAnEmptyReadTouchesNothing) {
  CSelfFile file(PathOf("g.bin").c_str(), CSelfFile::kReadWrite | CSelfFile::kCreate);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetFilePath(), PathOf("g.bin"));
  file.Write("0123456789", 10);
  EXPECT_EQ(file.Seek(3, CSelfFile::kSeekBegin), 3u);
  // Asking for the length must not move the position, which the next line checks is still 3.
  EXPECT_EQ(file.GetLength(), 10u);
  EXPECT_EQ(file.GetPosition(), 3u);
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(file.Read(buffer, 0), 0u);
  EXPECT_EQ(file.GetPosition(), 3u);
  EXPECT_EQ(file.Read(buffer, 4), 4u);
  // Four bytes from position 3 are bytes 3 to 6, which leaves the position at 7.
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // Cuts the file below the current position; one byte before the new end of 5 is then 4.
  file.SetLength(5);
  EXPECT_EQ(file.GetLength(), 5u);
  EXPECT_EQ(file.Seek(-1, CSelfFile::kSeekEnd), 4u);
}

TEST_F(FrontdeskSelfFileTest, TheDescriptorIsNotInheritedAndADuplicateSharesTheFile) {
  CSelfFile file(PathOf("h.bin").c_str(), CSelfFile::kReadWrite | CSelfFile::kCreate | CSelfFile::kNoTruncate);
  ASSERT_TRUE(file.IsOpen());
  // With FD_CLOEXEC set, a program started through exec does not get the descriptor. A duplicate
  // needs the flag checked separately, since a plain dup clears it.
  EXPECT_TRUE(fcntl(file.Descriptor(), F_GETFD) & FD_CLOEXEC);
  CSelfFile* copy = file.Duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(fcntl(copy->Descriptor(), F_GETFD) & FD_CLOEXEC);
  copy->Write("abc", 3);
  EXPECT_EQ(file.GetPosition(), 3u) << "one open file, one position";
  // The caller owns the duplicate; deleting it must leave the first object's descriptor open.
  delete copy;
  EXPECT_EQ(file.GetLength(), 3u);
  CSelfFile closed;
  EXPECT_EQ(closed.Duplicate(), nullptr);
}

TEST_F(FrontdeskSelfFileTest, ALockedRangeHoldsOffAnotherOpenerUntilUnlocked) {
  CSelfFile first(PathOf("l.bin").c_str(), CSelfFile::kReadWrite | CSelfFile::kCreate);
  // Both openers are in one process, so the lock has to belong to the open file: classic POSIX
  // record locks never conflict within a process.
  CSelfFile second(PathOf("l.bin").c_str(), CSelfFile::kReadWrite);
  first.Write("0123456789", 10);
  EXPECT_TRUE(first.LockRange(2, 4));
  // The arguments are offset and length: the first lock covers bytes 2 to 5 and this one asks for
  // 4 and 5, while (6, 4) starts just behind it.
  EXPECT_FALSE(second.LockRange(4, 2)) << "overlapping";
  EXPECT_TRUE(second.LockRange(6, 4)) << "beside it";
  EXPECT_TRUE(first.UnlockRange(2, 4));
  EXPECT_TRUE(second.LockRange(4, 2));
}

TEST_F(FrontdeskSelfFileTest, ADottedNameBecomesItsNormalFullPath) {
  // The test makes no folder "sub", so the name opens only if the dots are resolved in the text
  // before the system sees the path.
  const std::wstring name = PathOf("sub/../n.bin");
  CSelfFile file(name.c_str(), CSelfFile::kWrite | CSelfFile::kCreate);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetFilePath(), PathOf("n.bin"));
  file.Abort();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.GetFilePath().empty());
}

}  // namespace
