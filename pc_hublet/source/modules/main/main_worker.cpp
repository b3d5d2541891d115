/*
 * Runs queued job ids one at a time on a thread whose state is held by shared_ptr, so a thread
 * that outlives its owner still has valid memory. Push and EndLoop change that state under its
 * lock and wake the loop, which runs each job unlocked. When the loop leaves it sets `exited`, the
 * flag Stop waits for before it joins or detaches the thread.
 */
#include "modules/main/main_worker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "modules/main/main_log.h"

struct CMainWorker::Shared {
  explicit Shared(JobRunner jobRunner) : runner(std::move(jobRunner)) {}
  JobRunner runner;
  mutable std::mutex lock;
  std::condition_variable wake;
  std::condition_variable ended;
  std::deque<int32_t> jobs;
  bool run = false;
  bool exited = true;
};

CMainWorker::CMainWorker(JobRunner runner) : m_shared(std::make_shared<Shared>(std::move(runner))) {}

CMainWorker::~CMainWorker() {
  ClearJobs();
  Stop(kMainWorkerStopBoundMs);
}

void CMainWorker::Start() {
  {
    std::lock_guard<std::mutex> hold(m_shared->lock);
    if (m_shared->run) return;
  }
  // A loop that ended (or was left to end) is not waited for again: a new
  // shared state keeps its late steps apart from the new loop's.
  if (m_thread.joinable()) Stop(kMainWorkerStopBoundMs);
  // Jobs pushed before Start, or left behind by EndLoop, move to the new state in their old order.
  std::deque<int32_t> queued;
  {
    std::lock_guard<std::mutex> hold(m_shared->lock);
    queued.swap(m_shared->jobs);
  }
  m_shared = std::make_shared<Shared>(m_shared->runner);
  m_shared->jobs.swap(queued);
  // Set before the thread exists: a loop that found `run` false would leave at once.
  m_shared->run = true;
  m_shared->exited = false;
  m_thread = std::thread(&CMainWorker::Loop, m_shared);
}

bool CMainWorker::Running() const {
  std::lock_guard<std::mutex> hold(m_shared->lock);
  return m_shared->run;
}

void CMainWorker::Push(int32_t job) {
  {
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->jobs.push_back(job);
  }
  m_shared->wake.notify_one();
}

void CMainWorker::EndLoop() {
  {
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->run = false;
  }
  m_shared->wake.notify_one();
}

bool CMainWorker::Stop(int boundMs) {
  if (!m_thread.joinable()) return true;
  EndLoop();
  bool ended = false;
  {
    std::unique_lock<std::mutex> hold(m_shared->lock);
    ended = m_shared->ended.wait_for(hold, std::chrono::milliseconds(boundMs), [&] { return m_shared->exited; });
  }
  if (ended) {
    m_thread.join();
  } else {
    MAIN_LOG(Error, "[CMainWorker] the worker did not end within %d ms; it ends alone", boundMs);
    m_thread.detach();
  }
  return ended;
}

void CMainWorker::ClearJobs() {
  std::lock_guard<std::mutex> hold(m_shared->lock);
  m_shared->jobs.clear();
}

size_t CMainWorker::QueuedJobs() const {
  std::lock_guard<std::mutex> hold(m_shared->lock);
  return m_shared->jobs.size();
}

void CMainWorker::Loop(std::shared_ptr<Shared> shared) {
  for (;;) {
    int32_t job = 0;
    {
      std::unique_lock<std::mutex> hold(shared->lock);
      // `run` is tested before the queue, so stopping wins over waiting jobs: with 21 running and
      // 23 queued, EndLoop leaves 23 in the queue.
      shared->wake.wait(hold, [&] { return !shared->run || !shared->jobs.empty(); });
      if (!shared->run) break;
      job = shared->jobs.front();
      shared->jobs.pop_front();
    }
    shared->runner(job);
  }
  std::lock_guard<std::mutex> hold(shared->lock);
  shared->exited = true;
  shared->ended.notify_all();
}
