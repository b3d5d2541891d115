#pragma once
// netlet's lock: a recursive critical section, held through a scoped guard
// for the span of one operation.
#include <mutex>

namespace netlet {

class CNetCritSec {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class CNetAutoLock {
 public:
  explicit CNetAutoLock(CNetCritSec& lock) : lock_(lock) { lock_.Lock(); }
  ~CNetAutoLock() { lock_.Unlock(); }
  CNetAutoLock(const CNetAutoLock&) = delete;
  CNetAutoLock& operator=(const CNetAutoLock&) = delete;

 private:
  CNetCritSec& lock_;
};

}  // namespace netlet
