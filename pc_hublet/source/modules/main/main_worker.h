#pragma once
// The main module's worker: a FIFO of job ids run one after another on its
// own thread by the owner's job runner; the worker holds no lock while a
// job runs.
//
// Stopping is bounded: the thread is told to stop and waited for at most
// the given time; a thread still inside a job then finishes alone, touches
// only the state it shares with this object, and runs nothing more.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

enum MainJob : int32_t {
  JOB_FETCH_STORE_LIST = 21,
  JOB_FETCH_CONTROLLED_STORES = 23,
};

inline constexpr int kMainWorkerStopBoundMs = 200;

class CMainWorker {
 public:
  using JobRunner = std::function<void(int32_t job)>;

  // `runner` runs each job on the worker thread.
  explicit CMainWorker(JobRunner runner);
  ~CMainWorker();
  CMainWorker(const CMainWorker&) = delete;
  CMainWorker& operator=(const CMainWorker&) = delete;

  // Starts the thread unless one runs; a loop that ended is started afresh.
  void Start();
  bool Started() const { return m_thread.joinable(); }
  // True while the loop takes jobs.
  bool Running() const;
  void Push(int32_t job);
  // The loop ends after its current job; queued jobs stay queued.
  void EndLoop();
  // Ends the loop and waits at most `boundMs` for the thread; false when it
  // was still busy (it was left to end alone).
  bool Stop(int boundMs);
  void ClearJobs();
  size_t QueuedJobs() const;

 private:
  struct Shared;
  static void Loop(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> m_shared;
  std::thread m_thread;
};
