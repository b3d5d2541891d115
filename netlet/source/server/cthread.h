#pragma once
// netlet's thread base: Run is one pass of the thread's work, called again
// and again until it returns false or Stop asks the thread to end.
#include <atomic>
#include <thread>

namespace netlet {

class CThread {
 public:
  virtual ~CThread();
  // False when the thread is running already.
  virtual bool Start();
  virtual void Stop(bool wait);
  virtual bool Run() = 0;

  bool StopRequested() const { return stop_; }
  bool Running() const { return runState_ == 1; }
  bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 protected:
  // Derived classes call this first in their destructor, so no pass runs on
  // a half-destroyed object.
  void StopAndJoin() { Stop(true); }

 private:
  void Body();

  std::atomic<bool> stop_{false};
  std::atomic<int> runState_{0};  // 0 never run, 1 running, -1 ended
  std::thread thread_;
};

}  // namespace netlet
