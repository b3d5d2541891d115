#pragma once
// The request pool: core workers that grow, up to the maximum, as soon as a
// task waits while no worker is free, and refuse work beyond the maximum and
// the waiting list's bound. A task may name a lane (its kind of request); a
// lane that already runs a task takes another worker only while two stay
// free, and the first task of a lane with nothing running that finds no
// free worker starts one beyond the maximum (up to kMostWorkers), so no
// number of slow kinds of request keeps an unrelated one waiting behind
// them. Workers, also those beyond the maximum, live until the shutdown
// (a slow request is bounded by its transport's time-outs, so the extra
// ones soon idle again). An idle worker sleeps on the
// list's condition until a task it may take or the shutdown comes, so a
// queued task starts at once and an idle pool costs nothing.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// A task. The pool runs it once and then destroys it.
class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual void Run() = 0;
};

// One operating-system thread running a target (or its own Run).
class CThread : public Runnable {
 public:
  explicit CThread(Runnable* target = nullptr);
  ~CThread() override;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts the thread once; true when it runs (also when it already ran).
  bool Start();
  // Waits at most `milliseconds` (without limit when 0 or less) for the
  // thread to end; true when it has ended and was joined.
  bool Wait(int milliseconds);
  void Run() override;

 private:
  void Entry();

  std::thread thread_;
  Runnable* target_;
  std::string name_;
  bool started_ = false;
  std::mutex endMutex_;
  std::condition_variable ended_;
  bool finished_ = false;
};

class CThreadPoolExecutor {
 public:
  CThreadPoolExecutor();
  ~CThreadPoolExecutor();
  CThreadPoolExecutor(const CThreadPoolExecutor&) = delete;
  CThreadPoolExecutor& operator=(const CThreadPoolExecutor&) = delete;

  // Starts `core` workers; false for impossible numbers (core 0, maximum
  // below core) or when a worker cannot be made.
  bool Init(unsigned core, unsigned maximum, unsigned maxWaiting);
  // Tasks of no lane run on any worker.
  static constexpr uint64_t kNoLane = 0;
  // The workers there may be at most, those started beyond the maximum
  // for kinds of request that run alone included.
  static constexpr unsigned kMostWorkers = 64;

  // True when the pool took the task (and now owns it); false when refused,
  // in which case the caller still owns it. A lane other than kNoLane that
  // already runs a task starts another only while two workers stay free.
  bool Execute(Runnable* task, uint64_t lane = kNoLane);
  // Refuses new work, destroys waiting tasks unrun, and joins every worker
  // after it has finished the task it runs. Safe to call more than once.
  void Shutdown();

  size_t WorkerCount();
  size_t WaitingCount();

 private:
  class CWorker;
  struct Waiting {
    Runnable* task;
    uint64_t lane;
  };
  // The oldest waiting task whose lane may take another worker (counted as
  // running in it); waits for one when there is none. Null task when the
  // worker is asked to stop.
  Waiting TakeWaitingTask(const std::atomic<bool>& workerRunning);
  // The task of `lane` has ended on its worker.
  void FinishTask(uint64_t lane);
  bool LaneHasRoom(uint64_t lane) const;  // taskLock_ held
  bool LaneHasRoomWith(uint64_t lane, unsigned busy, const std::map<uint64_t, unsigned>& running) const;
  // Whether one of `workers`, the busy ones aside, takes `task` before the
  // waiting tasks ahead of it use them up (taskLock_ held).
  bool FreeWorkerTakesLocked(const Runnable* task, size_t workers) const;
  // Nothing of `lane` runs and `waitingOfIt` of its tasks wait (taskLock_ held).
  bool AloneInItsLaneLocked(uint64_t lane, size_t waitingOfIt) const;
  // Starts a worker (with its first task, or none) while the set holds
  // fewer than `most`.
  bool AddWorker(Runnable* firstTask, uint64_t lane, unsigned most);

  std::set<CWorker*> workers_;
  std::list<Waiting> tasks_;
  std::map<uint64_t, unsigned> runningInLane_;  // kNoLane too; guarded by taskLock_
  unsigned busy_ = 0;                           // workers running a task; taskLock_
  std::mutex taskLock_;
  std::condition_variable taskAdded_;
  std::mutex workerLock_;
  bool running_ = false;
  bool accepting_ = false;
  bool stopping_ = false;  // guarded by workerLock_
  unsigned core_ = 0;
  unsigned maximum_ = 0;
  unsigned maxWaiting_ = 0;
};
