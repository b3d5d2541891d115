#include "core/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <new>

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
  CWorker(CThreadPoolExecutor* pool, Runnable* firstTask, uint64_t firstLane)
      : pool_(pool), firstTask_(firstTask), firstLane_(firstLane) {}
  // A first task that never ran (the thread did not start) goes with it.
  ~CWorker() override { delete firstTask_; }
  void Stop() { running_ = false; }
  void ReleaseFirstTask() { firstTask_ = nullptr; }
  void Run() override {
    while (running_) {
      Waiting next{firstTask_, firstLane_};
      firstTask_ = nullptr;
      if (next.task == nullptr) next = pool_->TakeWaitingTask(running_);
      if (next.task == nullptr) continue;
      next.task->Run();
      delete next.task;
      pool_->FinishTask(next.lane);
    }
  }

 private:
  CThreadPoolExecutor* pool_;
  Runnable* firstTask_;
  uint64_t firstLane_;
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
    if (!AddWorker(nullptr, kNoLane, maximum_)) return false;
  }
  running_ = true;
  accepting_ = true;
  return true;
}

bool CThreadPoolExecutor::Execute(Runnable* task, uint64_t lane) {
  if (task == nullptr) return false;
  bool needsWorker = false;
  bool firstOfItsKind = false;
  {
    std::lock_guard<std::mutex> lock(taskLock_);
    if (!accepting_) return false;
    if (tasks_.size() < maxWaiting_) {
      tasks_.push_back({task, lane});
      taskAdded_.notify_one();
      needsWorker = true;
    } else {
      firstOfItsKind = AloneInItsLaneLocked(lane, 0);
    }
  }
  if (!needsWorker) return AddWorker(task, lane, firstOfItsKind ? kMostWorkers : maximum_);
  // A waiting task that no free worker will take starts a new one at once
  // (while the set is below its maximum) instead of waiting for the list to
  // fill: one kind of slow request must not hold the others back. The
  // first task of a kind that has nothing running may start one beyond the
  // maximum: however many kinds are slow at once, each further kind starts
  // at once instead of waiting for one of them to end.
  const size_t workers = WorkerCount();
  size_t waiting = 0;
  size_t busy = 0;
  bool kindAlone = false;
  bool takenAtOnce = false;
  {
    std::lock_guard<std::mutex> lock(taskLock_);
    waiting = tasks_.size();
    busy = busy_;
    kindAlone = AloneInItsLaneLocked(lane, 1);
    takenAtOnce = FreeWorkerTakesLocked(task, workers);
  }
  if (kindAlone && !takenAtOnce) {
    AddWorker(nullptr, kNoLane, kMostWorkers);
  } else if (waiting > 0 && waiting + busy > workers) {
    AddWorker(nullptr, kNoLane, maximum_);
  }
  return true;
}

void CThreadPoolExecutor::Shutdown() {
  std::list<Waiting> unrun;
  {
    std::lock_guard<std::mutex> lock(taskLock_);
    accepting_ = false;
    unrun.swap(tasks_);
    running_ = false;
    core_ = maximum_ = maxWaiting_ = 0;
  }
  for (const Waiting& waiting : unrun) delete waiting.task;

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

bool CThreadPoolExecutor::LaneHasRoom(uint64_t lane) const { return LaneHasRoomWith(lane, busy_, runningInLane_); }

bool CThreadPoolExecutor::LaneHasRoomWith(uint64_t lane, unsigned busy,
                                          const std::map<uint64_t, unsigned>& running) const {
  if (lane == kNoLane) return true;
  // A kind of request with nothing running may take any free worker. One
  // that already runs takes a further worker only while that leaves two
  // free: so a second slow kind still finds one, and a third, unrelated
  // request finds the last instead of waiting behind both.
  constexpr unsigned kWorkersLeftForOtherKinds = 2;
  if (running.find(lane) == running.end()) return true;
  return busy + 1 + kWorkersLeftForOtherKinds <= maximum_;
}

// The free workers take the waiting tasks oldest first, each one its lane
// has room for: played through on a copy of the counts, so that tasks of a
// lane whose first task no worker has taken yet are not all counted.
bool CThreadPoolExecutor::FreeWorkerTakesLocked(const Runnable* task, size_t workers) const {
  unsigned busy = busy_;
  std::map<uint64_t, unsigned> running = runningInLane_;
  for (const Waiting& waiting : tasks_) {
    if (busy >= workers) return false;
    if (!LaneHasRoomWith(waiting.lane, busy, running)) continue;
    if (waiting.task == task) return true;
    ++busy;
    ++running[waiting.lane];
  }
  return false;
}

bool CThreadPoolExecutor::AloneInItsLaneLocked(uint64_t lane, size_t waitingOfIt) const {
  if (runningInLane_.count(lane) != 0) return false;
  const auto ofIt = std::count_if(tasks_.begin(), tasks_.end(), [lane](const Waiting& w) { return w.lane == lane; });
  return static_cast<size_t>(ofIt) == waitingOfIt;
}

CThreadPoolExecutor::Waiting CThreadPoolExecutor::TakeWaitingTask(const std::atomic<bool>& workerRunning) {
  std::unique_lock<std::mutex> lock(taskLock_);
  const auto takeable = [this] {
    return std::find_if(tasks_.begin(), tasks_.end(), [this](const Waiting& w) { return LaneHasRoom(w.lane); });
  };
  // Every change that can make a task takeable or end the worker (a task
  // added, a task finished, the shutdown) notifies the condition under the
  // lock, so an idle worker sleeps until then rather than waking to look.
  taskAdded_.wait(lock, [&] { return takeable() != tasks_.end() || !workerRunning; });
  const auto next = takeable();
  if (next == tasks_.end() || !workerRunning) return {nullptr, kNoLane};
  const Waiting taken = *next;
  tasks_.erase(next);
  ++busy_;
  ++runningInLane_[taken.lane];
  return taken;
}

void CThreadPoolExecutor::FinishTask(uint64_t lane) {
  std::lock_guard<std::mutex> lock(taskLock_);
  if (busy_ > 0) --busy_;
  const auto running = runningInLane_.find(lane);
  if (running != runningInLane_.end() && --running->second == 0) runningInLane_.erase(running);
  // A task held back by its lane's share may run now.
  taskAdded_.notify_all();
}

bool CThreadPoolExecutor::AddWorker(Runnable* firstTask, uint64_t lane, unsigned most) {
  // A first task counts as running before its worker exists, so Execute's
  // look at the busy workers never sees it as waiting work.
  const auto count = [&](bool running) {
    if (firstTask == nullptr) return;
    std::lock_guard<std::mutex> lock(taskLock_);
    if (running) {
      ++busy_;
      ++runningInLane_[lane];
    } else {
      --busy_;
      if (--runningInLane_[lane] == 0) runningInLane_.erase(lane);
    }
  };
  count(true);
  {
    std::lock_guard<std::mutex> lock(workerLock_);
    if (!stopping_ && workers_.size() < most) {
      auto* worker = new (std::nothrow) CWorker(this, firstTask, lane);
      if (worker != nullptr) {
        workers_.insert(worker);
        if (worker->Start()) return true;
        // A worker whose thread cannot start stays in the set and runs
        // nothing; the task it was given goes back to the caller as refused.
        worker->ReleaseFirstTask();
      }
    }
  }
  count(false);
  return false;
}
