#pragma once
// hublet's worker-thread base: Run is one turn of the derived class's work
// and is called again and again until it returns false or Stop is asked.
// The stop flag is never cleared: a stopped object runs no further turn,
// even when started again.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "hublet/export.h"

class HUBLET_API CThread {
 public:
  CThread() = default;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;
  // Asks the thread to stop and waits for the running turn to end. A
  // derived class whose Run touches its own members calls Stop(true) in its
  // own destructor.
  virtual ~CThread();

  // False when the thread is running; otherwise starts it and returns
  // whether the start succeeded.
  virtual bool Start();
  // Sets the stop flag; with wait, joins a running thread. The thread ends
  // after its current turn either way.
  virtual void Stop(bool wait);
  virtual bool Run() = 0;

  // 0 not started, 1 running, -1 finished.
  int32_t RunState() const { return m_runState.load(); }
  uint32_t ThreadId() const { return m_threadId.load(); }
  bool IsStopping() const { return m_stop.load(); }

 private:
  static void ThreadProc(CThread* self);
  void JoinThread();

  std::atomic<bool> m_stop{false};
  std::atomic<int32_t> m_runState{0};
  std::atomic<uint32_t> m_threadId{0};
  std::mutex m_handleLock;
  std::thread m_thread;
};
