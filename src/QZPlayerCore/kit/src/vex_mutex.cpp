/*
 * Wraps a recursive mutex and notes its holder and depth. Both change only while the mutex is
 * held, so relaxed atomics are enough.
 */
#include "mediakit/vex_mutex.h"

#include "mediakit/vex_time.h"

namespace VEX_Common_Player {

void vex_CMutex::Lock() {
  const uint32_t self = vex_thread_id();
  mutex_.lock();
  NoteEntered(self);
}

void vex_CMutex::Unlock() {
  // Must come before the unlock, or it could wipe the next holder's id.
  if (depth_.fetch_sub(1, std::memory_order_relaxed) == 1) owner_.store(0, std::memory_order_relaxed);
  mutex_.unlock();
}

bool vex_CMutex::TryLock() {
  const uint32_t self = vex_thread_id();
  if (!mutex_.try_lock()) return false;
  NoteEntered(self);
  return true;
}

void vex_CMutex::NoteEntered(uint32_t threadId) {
  if (depth_.fetch_add(1, std::memory_order_relaxed) == 0) owner_.store(threadId, std::memory_order_relaxed);
}

}  // namespace VEX_Common_Player
