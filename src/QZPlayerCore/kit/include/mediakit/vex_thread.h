#pragma once
// Worker thread base of the media libraries. A worker is asked to stop (its
// body polls the owner's keep-running flag) and joined; it is never killed.
//
// A derived worker must call stop() in its own destructor, after clearing the
// flag its body polls: the base destructor also joins, but by then the
// derived members the body may still read are already gone.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace VEX_Common_Player {

class vex_thread {
 public:
  static constexpr size_t kNameBytes = 256;

  vex_thread();
  // Joins a thread that is still attached.
  virtual ~vex_thread();
  vex_thread(const vex_thread&) = delete;
  vex_thread& operator=(const vex_thread&) = delete;

  // Joins any attached thread first, keeps `name` (null: none; at most 255
  // characters) and starts a new thread running ut_thread_function.
  // `reserved` has no effect. Returns 1 when a thread was created, else 0.
  virtual int start(int reserved, const char* name);
  // Waits without limit for an attached thread to end and drops it. Called
  // from another thread than the worker's own.
  virtual void stop();
  // Drops the thread without waiting; it runs on unattended.
  virtual void detach();
  // The thread body; the thread ends when it returns.
  virtual void ut_thread_function() = 0;

  // True only while ut_thread_function runs.
  bool isRunning() const { return running_->load(); }
  bool isAttached() const { return thread_.joinable(); }
  // The kept name, NUL-terminated; all zero when none was given.
  const char* name() const { return name_; }

 private:
  using RunningFlag = std::shared_ptr<std::atomic<uint8_t>>;
  void KeepName(const char* name);

  std::thread thread_;
  char name_[kNameBytes];
  // Shared with the thread, so a detached thread that outlives this object
  // still has somewhere to clear it.
  RunningFlag running_;
};

// A bare thread for callers that are not vex_thread workers.
struct vex_thread_handle_t;
using vex_thread_handle = vex_thread_handle_t*;
using vex_thread_entry = uint32_t (*)(void* argument);

// Starts `entry(argument)` on a new thread. Returns 1 (nothing created) when
// an out pointer is null; else zeroes both outputs, stores the handle and the
// thread's system id, and returns 0, or -1 when creation failed. The two
// trailing integers have no effect.
int vex_create_thread(vex_thread_handle* handle, uint32_t* threadId, vex_thread_entry entry, void* argument,
                      int reservedA, int reservedB);
// Waits without limit for the thread to end and frees the handle; null does
// nothing.
void vex_join_thread(vex_thread_handle handle);

}  // namespace VEX_Common_Player
