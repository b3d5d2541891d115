#pragma once
// Recursive lock of the media libraries and its scoped guard. The owner and
// depth are bookkeeping for debugging only; nothing decides on them.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace VEX_Common_Player {

class vex_CMutex {
 public:
  vex_CMutex() = default;
  virtual ~vex_CMutex() = default;
  vex_CMutex(const vex_CMutex&) = delete;
  vex_CMutex& operator=(const vex_CMutex&) = delete;

  void Lock();
  void Unlock();
  // Enters without waiting when the lock is free or already ours; a success
  // counts like Lock, so one Unlock balances it.
  bool TryLock();

  // Thread id of the holder, 0 when free.
  uint32_t ownerThreadId() const { return owner_.load(std::memory_order_relaxed); }
  // How many times the holder has entered.
  int32_t depth() const { return depth_.load(std::memory_order_relaxed); }

 private:
  void NoteEntered(uint32_t threadId);

  std::recursive_mutex mutex_;
  std::atomic<uint32_t> owner_{0};
  std::atomic<int32_t> depth_{0};
};

// Holds `mutex` for the guard's lifetime; a null mutex makes it do nothing,
// so optional objects can be guarded without a test.
class vex_AutoMutex {
 public:
  explicit vex_AutoMutex(vex_CMutex* mutex) : mutex_(mutex) {
    if (mutex_) mutex_->Lock();
  }
  ~vex_AutoMutex() {
    if (mutex_) mutex_->Unlock();
  }
  vex_AutoMutex(const vex_AutoMutex&) = delete;
  vex_AutoMutex& operator=(const vex_AutoMutex&) = delete;

 private:
  vex_CMutex* mutex_;
};

}  // namespace VEX_Common_Player
