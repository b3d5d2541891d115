#pragma once
// Answers a test holds back: each waits its time in real time, and a
// release ends at once every hold of an answer that had arrived before it.
// The web services' delay faults and the record server's held list queries
// both wait here, so one release reaches either.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace cloudsim {

class HeldAnswers {
 public:
  // The mark of an answer arriving now, taken before its hold begins: a
  // release made after it ends the hold, also when it comes before the
  // hold starts to wait.
  uint64_t Arrival();
  // Waits up to `ms` unless a release came after `arrival` or the holder
  // is closing; at once for 0.
  void Hold(uint64_t arrival, uint32_t ms);
  // Ends every hold of an answer that has arrived, now and (while
  // `closing`) every later one too, until a release that is not closing.
  void Release(bool closing = false);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t releases_ = 0;
  bool closing_ = false;
};

}  // namespace cloudsim
