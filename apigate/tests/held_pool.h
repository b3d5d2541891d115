#pragma once
// A fixture with the real manager, a recording host, and a way to keep the
// pool's workers busy so that posted messages stay pending for inspection.
#include <gtest/gtest.h>

#include "apigate/apigate.h"
#include "core/main_manager.h"
#include "core/thread_pool.h"
#include "test_host.h"

class BlockingTask : public Runnable {
 public:
  explicit BlockingTask(Gate& gate) : gate_(gate) {}
  void Run() override { gate_.Wait(); }

 private:
  Gate& gate_;
};

// Occupies every worker the pool may have, so that what is posted next
// stays waiting: a task of a kind of its own each (lanes no request has),
// as the pool starts a worker beyond its maximum for each kind that runs
// alone. True once all of them wait on the gate.
inline bool HoldEveryWorker(CThreadPoolExecutor* pool, Gate& gate) {
  constexpr unsigned kAll = CThreadPoolExecutor::kMostWorkers;
  for (uint64_t lane = 1; lane <= kAll; ++lane) {
    if (!pool->Execute(new BlockingTask(gate), lane)) return false;
  }
  return gate.WaitForWaiters(kAll) && pool->WorkerCount() == kAll;
}

class HeldPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = CMainManager::GetInstance();
    ASSERT_NE(manager_, nullptr);
    Sdk_SetNotify(&RecordingHost::Callback);
  }
  void TearDown() override {
    gate_.Open();
    Sdk_Free();
  }
  void HoldWorkers() { ASSERT_TRUE(HoldEveryWorker(manager_->Pool(), gate_)); }
  // Every worker busy and forty waiting tasks: the pool takes nothing more.
  void FillPool() {
    HoldWorkers();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(manager_->Pool()->Execute(new BlockingTask(gate_)));
    ASSERT_EQ(manager_->Pool()->WaitingCount(), 40u);
  }
  // The pending message with this number, taken out of the list.
  SdkRequest Take(int sequence) {
    SdkRequest request{};
    EXPECT_EQ(manager_->TakePendingRequest(sequence, &request), 1) << sequence;
    taken_.push_back(request);
    return request;
  }
  void ReleaseTaken() {
    for (SdkRequest& request : taken_) ReleaseRequestBlocks(request);
    taken_.clear();
  }

  RecordingHost host_;
  Gate gate_;
  CMainManager* manager_ = nullptr;
  std::vector<SdkRequest> taken_;
};

// The pool's workers are held for the whole test and the requests they
// took are let go at its end.
class HeldWorkersTest : public HeldPoolTest {
 protected:
  void SetUp() override {
    HeldPoolTest::SetUp();
    HoldWorkers();
  }
  void TearDown() override {
    ReleaseTaken();
    HeldPoolTest::TearDown();
  }
};
