#pragma once
// netlet's thread base: Run is one pass of the thread's work, called again
// and again until it returns false or Stop asks the thread to end. The
// thread carries the name its class gives (at most 15 characters).
#include <atomic>
#include <thread>

namespace netlet {

class CThread {
 public:
  explicit CThread(const char* name) : name_(name) {}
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
  // Called once the stop flag is set, before the join: a thread that waits
  // for work without a deadline is woken here to see the flag.
  virtual void WakeToStop() {}

 private:
  void Body();

  const char* name_;
  std::atomic<bool> stop_{false};
  std::atomic<int> runState_{0};  // 0 never run, 1 running, -1 ended
  std::thread thread_;
};

}  // namespace netlet
