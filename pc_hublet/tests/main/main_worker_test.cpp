// The main module's worker on its own: the order of its jobs, and a stop
// while a job hangs. Also built under ThreadSanitizer.
#include <gtest/gtest.h>

#include <vexor/testsupport/temp_dir.h>

#include <memory>
#include <vector>

#include "main_held_runner.h"
#include "modules/main/main_worker.h"

namespace {

using maintest::HeldRunner;

TEST(MainModuleWorker, JobsQueuedBeforeTheStartRunInOrderOnTheWorker) {
  auto runner = std::make_shared<HeldRunner>();
  CMainWorker worker([runner](int32_t job) { runner->Run(job); });
  worker.Push(JOB_FETCH_STORE_LIST);
  worker.Push(99);
  worker.Push(JOB_FETCH_CONTROLLED_STORES);
  EXPECT_EQ(worker.QueuedJobs(), 3u) << "nothing runs before the start";
  worker.Start();
  ASSERT_TRUE(runner->WaitForJobs(3));
  EXPECT_EQ(runner->Jobs(), (std::vector<int32_t>{21, 99, 23}));
  EXPECT_TRUE(worker.Stop(kMainWorkerStopBoundMs));
}

TEST(MainModuleWorker, AStopWhileAJobHangsReturnsAndTheWorkerRunsNothingMore) {
  auto runner = std::make_shared<HeldRunner>();
  runner->HoldAt(JOB_FETCH_STORE_LIST);
  {
    CMainWorker worker([runner](int32_t job) { runner->Run(job); });
    worker.Start();
    worker.Push(JOB_FETCH_STORE_LIST);
    ASSERT_TRUE(runner->WaitForJobs(1));
    worker.Push(JOB_FETCH_CONTROLLED_STORES);
    EXPECT_FALSE(worker.Stop(kMainWorkerStopBoundMs)) << "the busy worker is not waited for without bound";
  }
  // The job that hung ends after its owner went; the queued one is dropped.
  runner->Release();
  // The worker's state (and its copy of the runner) goes when its thread ends.
  ASSERT_TRUE(vextest::WaitUntil([&] { return runner.use_count() == 1; }, 10000));
  EXPECT_EQ(runner->Jobs(), (std::vector<int32_t>{JOB_FETCH_STORE_LIST}));
}

TEST(MainModuleWorker, AnEndedLoopStartsAgainWithTheJobsStillQueued) {
  auto runner = std::make_shared<HeldRunner>();
  CMainWorker worker([runner](int32_t job) { runner->Run(job); });
  worker.Start();
  worker.Push(JOB_FETCH_STORE_LIST);
  ASSERT_TRUE(runner->WaitForJobs(1));
  worker.EndLoop();
  EXPECT_FALSE(worker.Running());
  worker.Push(JOB_FETCH_CONTROLLED_STORES);
  worker.Start();
  ASSERT_TRUE(runner->WaitForJobs(2));
  EXPECT_EQ(runner->Jobs(), (std::vector<int32_t>{JOB_FETCH_STORE_LIST, JOB_FETCH_CONTROLLED_STORES}));
}

}  // namespace
