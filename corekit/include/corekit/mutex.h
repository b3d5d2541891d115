#pragma once
// The library's recursive lock and its scoped guard. The thread that holds
// an lMutex may take it again; it is free once every entry was released.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "corekit/export.h"

class COREKIT_API lMutex {
 public:
  lMutex();
  // Must not be held when destroyed.
  virtual ~lMutex();
  lMutex(const lMutex&) = delete;
  lMutex& operator=(const lMutex&) = delete;

  // Waits until free or already held by the caller, then enters.
  void Lock();
  // Leaves one entry; called on the thread that entered.
  void Unlock();
  // Enters without waiting when free or held by the caller; a successful
  // try counts as an entry (owner and count updated) and needs an Unlock.
  bool TryLock();

  // Thread id of the holder (0 when free) and the nesting depth.
  uint32_t GetOwner() const { return m_dwOwner.load(std::memory_order_relaxed); }
  int32_t GetCount() const { return m_nCount.load(std::memory_order_relaxed); }

 private:
  void Entered();

  std::recursive_mutex m_lock;
  std::atomic<uint32_t> m_dwOwner{0};
  std::atomic<int32_t> m_nCount{0};
};

// Holds `lock` (which may be null, then it does nothing) for its lifetime.
class COREKIT_API vex_AutoLock {
 public:
  explicit vex_AutoLock(lMutex* lock);
  ~vex_AutoLock();
  vex_AutoLock(const vex_AutoLock&) = delete;
  vex_AutoLock& operator=(const vex_AutoLock&) = delete;

 private:
  lMutex* m_pLock;
};
