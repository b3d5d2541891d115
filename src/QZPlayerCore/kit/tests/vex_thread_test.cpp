/*
 * Covers the life of a worker thread: start, restart, stop, detach and destruction, plus the plain
 * create and join functions beneath. Worker bodies are held at gates or in polling loops so that a
 * test decides when they end, and an EventLog shows the order in which runs began and finished.
 * WaitUntil bridges the gap between start returning and the body being under way.
 */
#include "mediakit/vex_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mediakit/vex_time.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using VEX_Common_Player::vex_thread;

// A one-shot gate the test opens to let a worker body finish.
class Gate {
 public:
  // Once open the gate stays open, so it does not matter whether Open or Pass comes first.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and an Open that happened before the wait began.
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Records the order in which bodies begin and end.
class EventLog {
 public:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Returns a copy made under the lock, so the caller can compare it while a worker is still
  // adding.
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

// Each run waits at the gate of its own run number.
class GatedWorker : public vex_thread {
 public:
  GatedWorker(EventLog& log, std::vector<Gate>& gates) : log_(log), gates_(gates) {}
  // Stops here and not in the base class, because the body uses members of this class that are
  // gone by the time the base destructor runs. The gate must be open by then, or stop waits for a
  // body that cannot end.
  ~GatedWorker() override { stop(); }
  void ut_thread_function() override {
    // Runs count from 1 and gates from 0, so run 2 waits at gates_[1]. A test must supply one gate
    // per start, and must size the vector up front, since a Gate holds a mutex and cannot be
    // moved.
    const int run = ++runs_;
    log_.Add("begin " + std::to_string(run));
    sawRunning_ = isRunning();
    gates_[run - 1].Pass();
    log_.Add("end " + std::to_string(run));
  }
  bool sawRunning() const { return sawRunning_; }

 private:
  EventLog& log_;
  std::vector<Gate>& gates_;
  std::atomic<int> runs_{0};
  std::atomic<bool> sawRunning_{false};
};

// A worker whose body polls its owner's keep-running flag, as every media
// worker does.
class PollingWorker : public vex_thread {
 public:
  explicit PollingWorker(std::atomic<bool>& ended) : ended_(ended) {}
  ~PollingWorker() override {
    // The flag has to fall before stop, which waits for the body; the other way round the loop
    // would keep spinning and stop would not return.
    keepRunning_ = false;
    stop();
  }
  void ut_thread_function() override {
    while (keepRunning_) std::this_thread::yield();
    ended_ = true;
  }

 private:
  std::atomic<bool> keepRunning_{true};
  std::atomic<bool>& ended_;
};

TEST(MediaKitThread, RunsTheBodyWithTheRunningFlagSetOnlyWhileItRuns) {
  EventLog log;
  std::vector<Gate> gates(1);
  GatedWorker worker(log, gates);
  EXPECT_FALSE(worker.isRunning());
  ASSERT_EQ(1, worker.start(0x20000, "video"));
  // Opening the gate before the body is seen running could let it finish first, and the wait for
  // isRunning would then miss it.
  ASSERT_TRUE(vextest::WaitUntil([&] { return worker.isRunning(); }));
  gates[0].Open();
  worker.stop();
  EXPECT_TRUE(worker.sawRunning());
  EXPECT_FALSE(worker.isRunning());
  EXPECT_FALSE(worker.isAttached());
  EXPECT_EQ((std::vector<std::string>{"begin 1", "end 1"}), log.Events());
}

// The restart runs on its own thread because it is expected to block while run 1 is held at its
// gate. Opening gate 0 ends run 1 and lets the restart return, while run 2 still waits at gate 1.
// The log order then proves that the two bodies did not overlap.
TEST(MediaKitThread, StartJoinsAThreadThatStillRunsBeforeStartingAnother) {
  EventLog log;
  std::vector<Gate> gates(2);
  GatedWorker worker(log, gates);
  ASSERT_EQ(1, worker.start(0, nullptr));
  ASSERT_TRUE(vextest::WaitUntil([&] { return worker.isRunning(); }));

  std::atomic<bool> restartReturned{false};
  std::thread restarter([&] {
    worker.start(0, nullptr);
    restartReturned = true;
  });
  // Give a start that did not join the chance to run its second body early.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(restartReturned);
  gates[0].Open();
  restarter.join();
  gates[1].Open();
  worker.stop();
  EXPECT_EQ((std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2"}), log.Events());
}

TEST(MediaKitThread, KeepsTheNameWithinItsField) {
  struct Case {
    const char* name;
    std::string expected;
  };
  // The name is cut to 255 characters, which leaves room for a terminator.
  const std::string longName(300, 'n');
  const Case cases[] = {
      {nullptr, ""},
      {"audio", "audio"},
      {longName.c_str(), std::string(255, 'n')},
  };
  for (const Case& c : cases) {
    EventLog log;
    std::vector<Gate> gates(1);
    // Opened before the start, so the body passes straight through and stop has nothing to wait
    // for.
    gates[0].Open();
    GatedWorker worker(log, gates);
    ASSERT_EQ(1, worker.start(0, c.name));
    worker.stop();
    EXPECT_EQ(c.expected, std::string(worker.name()));
    const char* field = worker.name();
    // The rest of the field must be zero up to its end, not just terminated; a null name gives a
    // field of zeros. The name is still readable after stop.
    for (size_t i = c.expected.size(); i < vex_thread::kNameBytes; ++i) ASSERT_EQ('\0', field[i]) << i;
  }
}

TEST(MediaKitThread, DestroyingAWorkerWaitsForItsBodyToEnd) {
  std::atomic<bool> ended{false};
  auto* worker = new PollingWorker(ended);
  ASSERT_EQ(1, worker->start(0, "poller"));
  ASSERT_TRUE(vextest::WaitUntil([&] { return worker->isRunning(); }));
  delete worker;
  EXPECT_TRUE(ended);
}

// Neither call may block or fail on a worker that was not started, and the body must not have run.
TEST(MediaKitThread, StopWithoutAThreadDoesNothing) {
  std::atomic<bool> ended{false};
  PollingWorker worker(ended);
  worker.stop();
  worker.detach();
  EXPECT_FALSE(worker.isAttached());
  EXPECT_FALSE(ended);
}

// Reads everything it needs before reporting that it started, so the object
// may go while the detached body still runs.
class DetachedWorker : public vex_thread {
 public:
  DetachedWorker(Gate& gate, std::atomic<bool>& started, std::atomic<bool>& done)
      : gate_(gate), started_(started), done_(done) {}
  void ut_thread_function() override {
    // The references are copied to locals before started_ is set. From that store on the test may
    // delete the object, so the body must not touch a member again.
    Gate& gate = gate_;
    std::atomic<bool>& done = done_;
    started_ = true;
    gate.Pass();
    done = true;
  }

 private:
  Gate& gate_;
  std::atomic<bool>& started_;
  std::atomic<bool>& done_;
};

TEST(MediaKitThread, DetachThenDestructionDoesNotWait) {
  Gate gate;
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  auto* worker = new DetachedWorker(gate, started, done);
  ASSERT_EQ(1, worker->start(0, nullptr));
  ASSERT_TRUE(vextest::WaitUntil([&] { return started.load(); }));
  worker->detach();
  EXPECT_FALSE(worker->isAttached());
  delete worker;  // returns although the body is still at the gate
  EXPECT_FALSE(done);
  gate.Open();
  // Waiting for done lets the detached body finish with gate and done, which are locals of this
  // test.
  EXPECT_TRUE(vextest::WaitUntil([&] { return done.load(); }));
}

struct BareThreadArgument {
  std::atomic<uint32_t> seenId{0};
  std::atomic<bool> finished{false};
};

// Stores the id before the finished flag, so a reader that sees the flag also sees the id.
uint32_t BareThreadBody(void* argument) {
  auto* state = static_cast<BareThreadArgument*>(argument);
  state->seenId = VEX_Common_Player::vex_thread_id();
  state->finished = true;
  return 0;
}

TEST(MediaKitThread, CreateThreadReportsItsIdAndJoinWaitsForIt) {
  BareThreadArgument state;
  VEX_Common_Player::vex_thread_handle handle = nullptr;
  uint32_t threadId = 0;
  ASSERT_EQ(0, VEX_Common_Player::vex_create_thread(&handle, &threadId, BareThreadBody, &state, 0, 0));
  ASSERT_NE(nullptr, handle);
  VEX_Common_Player::vex_join_thread(handle);
  EXPECT_TRUE(state.finished);
  // The id handed out at creation must equal the one the new thread reads for itself, and differ
  // from the caller's.
  EXPECT_EQ(state.seenId.load(), threadId);
  EXPECT_NE(VEX_Common_Player::vex_thread_id(), threadId);
}

// A missing handle or id output is refused with 1 before anything is started: the other output
// keeps its initial value and the body does not run. Joining a null handle is a no-op.
TEST(MediaKitThread, CreateThreadWithoutOutputsCreatesNothing) {
  BareThreadArgument state;
  VEX_Common_Player::vex_thread_handle handle = nullptr;
  uint32_t threadId = 0;
  EXPECT_EQ(1, VEX_Common_Player::vex_create_thread(nullptr, &threadId, BareThreadBody, &state, 0, 0));
  EXPECT_EQ(1, VEX_Common_Player::vex_create_thread(&handle, nullptr, BareThreadBody, &state, 0, 0));
  EXPECT_EQ(nullptr, handle);
  EXPECT_EQ(0u, threadId);
  VEX_Common_Player::vex_join_thread(nullptr);
  EXPECT_FALSE(state.finished);
}

}  // namespace
