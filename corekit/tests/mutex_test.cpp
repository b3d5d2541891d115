/*
 * Checks that lMutex lets its owning thread in again, counts the entries and shuts other threads
 * out until the last one is left, and that vex_AutoLock holds an entry for its scope. Exclusion is
 * probed through TryLockElsewhere, since TryLock on the owning thread succeeds.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "corekit/common_func.h"
#include "corekit/mutex.h"

namespace {

// std::launch::async runs the probe on another thread and get() waits for its answer. An entry it
// wins is left on that same thread, so the probe leaves the lock free.
bool TryLockElsewhere(lMutex& lock) {
  return std::async(std::launch::async, [&lock] {
           const bool entered = lock.TryLock();
           if (entered) lock.Unlock();
           return entered;
         })
      .get();
}

}  // namespace

TEST(corekitMutex, NestedEntriesTrackOwnerAndCount) {
  lMutex lock;
  const auto self = static_cast<uint32_t>(CommonFunc::GetInstance()->GetCurrentThreadID());
  lock.Lock();
  lock.Lock();
  EXPECT_EQ(lock.GetCount(), 2);
  EXPECT_EQ(lock.GetOwner(), self);
  lock.Unlock();
  EXPECT_EQ(lock.GetCount(), 1);
  EXPECT_EQ(lock.GetOwner(), self);
  lock.Unlock();
  EXPECT_EQ(lock.GetCount(), 0);
  EXPECT_EQ(lock.GetOwner(), 0u);
  EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(corekitMutex, TryLockFailsOnlyOnOtherThreads) {
  lMutex lock;
  lock.Lock();
  EXPECT_FALSE(TryLockElsewhere(lock));
  EXPECT_TRUE(lock.TryLock());
  EXPECT_EQ(lock.GetCount(), 2);
  lock.Unlock();
  // One of the two entries is still held.
  EXPECT_FALSE(TryLockElsewhere(lock));
  lock.Unlock();
  EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(corekitMutex, GuardHoldsForItsScopeAndIgnoresNull) {
  lMutex lock;
  {
    vex_AutoLock outer(&lock);
    vex_AutoLock inner(&lock);
    EXPECT_EQ(lock.GetCount(), 2);
    EXPECT_FALSE(TryLockElsewhere(lock));
  }
  EXPECT_EQ(lock.GetCount(), 0);
  EXPECT_TRUE(TryLockElsewhere(lock));
  vex_AutoLock none(nullptr);
}

TEST(corekitMutex, SerialisesThreads) {
  lMutex lock;
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        vex_AutoLock guard(&lock);
        vex_AutoLock again(&lock);
        ++counter;
      }
    });
  for (auto& thread : threads) thread.join();
  // 4 threads x 10000 rounds; an increment lost to a race would leave less.
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(lock.GetCount(), 0);
}
