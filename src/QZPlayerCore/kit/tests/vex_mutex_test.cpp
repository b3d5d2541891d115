/*
 * Checks that the mutex is recursive for its owner, keeps a matching owner id and depth, and
 * becomes free when locks and unlocks balance. State is checked from inside through ownerThreadId
 * and depth, and from outside by a try-lock on a second thread.
 */
#include "mediakit/vex_mutex.h"

#include <gtest/gtest.h>

#include <thread>

#include "mediakit/vex_time.h"

namespace {

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_CMutex;

// The try has to come from another thread because the owner's own would succeed by recursion. A
// successful try is undone on that same thread, so the mutex is left as it was found.
bool TryLockFromAnotherThread(vex_CMutex& mutex) {
  bool entered = false;
  std::thread other([&] {
    entered = mutex.TryLock();
    if (entered) mutex.Unlock();
  });
  other.join();
  return entered;
}

TEST(MediaKitMutex, NestedLocksCountDepthAndFreeTheMutexWhenBalanced) {
  vex_CMutex mutex;
  mutex.Lock();
  mutex.Lock();
  EXPECT_EQ(VEX_Common_Player::vex_thread_id(), mutex.ownerThreadId());
  EXPECT_EQ(2, mutex.depth());
  EXPECT_FALSE(TryLockFromAnotherThread(mutex));
  mutex.Unlock();
  EXPECT_EQ(1, mutex.depth());
  EXPECT_EQ(VEX_Common_Player::vex_thread_id(), mutex.ownerThreadId());
  mutex.Unlock();
  // An owner id of 0 stands for a free mutex; it is reset at depth 0, not at the first Unlock.
  EXPECT_EQ(0u, mutex.ownerThreadId());
  EXPECT_EQ(0, mutex.depth());
  EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(MediaKitMutex, SuccessfulTryLockCountsLikeLock) {
  vex_CMutex mutex;
  ASSERT_TRUE(mutex.TryLock());
  EXPECT_EQ(1, mutex.depth());
  EXPECT_EQ(VEX_Common_Player::vex_thread_id(), mutex.ownerThreadId());
  // The second success adds a level, so two Unlocks are needed before another thread can enter.
  EXPECT_TRUE(mutex.TryLock());  // recursive for its owner
  mutex.Unlock();
  mutex.Unlock();
  EXPECT_EQ(0u, mutex.ownerThreadId());
  EXPECT_EQ(0, mutex.depth());
  EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(MediaKitMutex, AutoMutexHoldsForItsScope) {
  vex_CMutex mutex;
  {
    vex_AutoMutex guard(&mutex);
    EXPECT_EQ(1, mutex.depth());
    EXPECT_FALSE(TryLockFromAnotherThread(mutex));
  }
  EXPECT_EQ(0, mutex.depth());
  EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(MediaKitMutex, AutoMutexOnNullDoesNothing) {
  vex_CMutex unrelated;
  { vex_AutoMutex guard(nullptr); }
  EXPECT_EQ(0, unrelated.depth());
  EXPECT_TRUE(TryLockFromAnotherThread(unrelated));
}

}  // namespace
