/*
 * A lock that also keeps its holder's thread id and how often it was entered. Both change only
 * with m_lock held, so relaxed atomics are enough.
 */
#include "corekit/mutex.h"

#include "thread_id.h"

lMutex::lMutex() = default;

lMutex::~lMutex() = default;

void lMutex::Entered() {
  if (m_nCount.fetch_add(1, std::memory_order_relaxed) == 0)
    m_dwOwner.store(static_cast<uint32_t>(corekit::CurrentThreadId()), std::memory_order_relaxed);
}

void lMutex::Lock() {
  m_lock.lock();
  Entered();
}

void lMutex::Unlock() {
  // Cleared before the release, or it could wipe the next holder's id.
  if (m_nCount.fetch_sub(1, std::memory_order_relaxed) == 1) m_dwOwner.store(0, std::memory_order_relaxed);
  m_lock.unlock();
}

bool lMutex::TryLock() {
  if (!m_lock.try_lock()) return false;
  Entered();
  return true;
}

vex_AutoLock::vex_AutoLock(lMutex* lock) : m_pLock(lock) {
  if (m_pLock) m_pLock->Lock();
}

vex_AutoLock::~vex_AutoLock() {
  if (m_pLock) m_pLock->Unlock();
}
