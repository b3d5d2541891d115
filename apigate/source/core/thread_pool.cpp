#include "core/thread_pool.h"

#include <atomic>
#include <new>

namespace {
// An idle worker looks at the list at least this often; a new task or the
// shutdown wakes it at once.
constexpr auto kIdlePoll = std::chrono::milliseconds(30);
}

CThread::CThread(Runnable* target) : target_(target) {}

CThread::~CThread() {
  if (thread_.joinable()) thread_.join();
}

bool CThread::Start() {
  if (started_) return true;
  try {
    thread_ = std::thread([this] { Entry(); });
    started_ = true;
  } catch (const std::system_error&) {
    started_ = false;
  }
  return started_;
}

bool CThread::Wait(int milliseconds) {
  if (!thread_.joinable()) return !started_ || finished_;
  std::unique_lock<std::mutex> lock(endMutex_);
  if (milliseconds <= 0) {
    ended_.wait(lock, [this] { return finished_; });
  } else if (!ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return finished_; })) {
    return false;
  }
  lock.unlock();
  thread_.join();
  return true;
}

void CThread::Run() {
  if (target_ != nullptr) target_->Run();
}

void CThread::Entry() {
  Run();
  std::lock_guard<std::mutex> lock(endMutex_);
  finished_ = true;
  ended_.notify_all();
}

class CThreadPoolExecutor::CWorker : public CThread {
 public:
  CWorker(CThreadPoolExecutor* pool, Runnable* firstTask) : pool_(pool), firstTask_(firstTask) {}
  // A first task that never ran (the thread did not start) goes with it.
  ~CWorker() override { delete firstTask_; }
  void Stop() { running_ = false; }
  void ReleaseFirstTask() { firstTask_ = nullptr; }
  void Run() override {
    while (running_) {
      Runnable* task = firstTask_;
      firstTask_ = nullptr;
      if (task == nullptr) task = pool_->TakeWaitingTask(running_);
      if (task == nullptr) continue;
      task->Run();
      delete task;
    }
  }

 private:
  CThreadPoolExecutor* pool_;
  Runnable* firstTask_;
  std::atomic<bool> running_{true};
};

CThreadPoolExecutor::CThreadPoolExecutor() = default;

CThreadPoolExecutor::~CThreadPoolExecutor() { Shutdown(); }

bool CThreadPoolExecutor::Init(unsigned core, unsigned maximum, unsigned maxWaiting) {
  if (core == 0 || maximum < core) return false;
  core_ = core;
  maximum_ = maximum;
  maxWaiting_ = maxWaiting;
  {
    std::lock_guard<std::mutex> lock(workerLock_);
    stopping_ = false;
  }
  while (WorkerCount() < core) {
    if (!AddWorker(nullptr)) return false;
  }
  running_ = true;
  accepting_ = true;
  return true;
}

bool CThreadPoolExecutor::Execute(Runnable* task) {
  if (task == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(taskLock_);
    if (!accepting_) return false;
    if (tasks_.size() < maxWaiting_) {
      tasks_.push_back(task);
      taskAdded_.notify_one();
      return true;
    }
  }
  return AddWorker(task);
}

void CThreadPoolExecutor::Shutdown() {
  std::list<Runnable*> unrun;
  {
    std::lock_guard<std::mutex> lock(taskLock_);
    accepting_ = false;
    unrun.swap(tasks_);
    running_ = false;
    core_ = maximum_ = maxWaiting_ = 0;
  }
  for (Runnable* task : unrun) delete task;

  // The set is taken out under the lock and joined outside it: a task that
  // is finishing may still call Execute, which must find the lock free.
  std::set<CWorker*> stopping;
  {
    std::lock_guard<std::mutex> lock(workerLock_);
    stopping_ = true;
    stopping.swap(workers_);
  }
  {
    std::lock_guard<std::mutex> lock(taskLock_);
    for (CWorker* worker : stopping) worker->Stop();
    taskAdded_.notify_all();
  }
  for (CWorker* worker : stopping) {
    worker->Wait(0);
    delete worker;
  }
}

size_t CThreadPoolExecutor::WorkerCount() {
  std::lock_guard<std::mutex> lock(workerLock_);
  return workers_.size();
}

size_t CThreadPoolExecutor::WaitingCount() {
  std::lock_guard<std::mutex> lock(taskLock_);
  return tasks_.size();
}

Runnable* CThreadPoolExecutor::TakeWaitingTask(const std::atomic<bool>& workerRunning) {
  std::unique_lock<std::mutex> lock(taskLock_);
  if (tasks_.empty()) {
    taskAdded_.wait_for(lock, kIdlePoll, [&] { return !tasks_.empty() || !workerRunning; });
  }
  if (tasks_.empty() || !workerRunning) return nullptr;
  Runnable* task = tasks_.front();
  tasks_.pop_front();
  return task;
}

bool CThreadPoolExecutor::AddWorker(Runnable* firstTask) {
  std::lock_guard<std::mutex> lock(workerLock_);
  if (stopping_ || workers_.size() >= maximum_) return false;
  auto* worker = new (std::nothrow) CWorker(this, firstTask);
  if (worker == nullptr) return false;
  workers_.insert(worker);
  if (worker->Start()) return true;
  // A worker whose thread cannot start stays in the set and runs nothing;
  // the task it was given goes back to the caller as refused.
  worker->ReleaseFirstTask();
  return false;
}
