/*
 * Blocks a delayed answer until its time runs out or a release moves the counter past the mark it
 * took with Arrival.
 */
#include "cloudsim/held_answers.h"

#include <chrono>

namespace cloudsim {

uint64_t HeldAnswers::Arrival() {
  std::lock_guard lock(mutex_);
  return releases_;
}

void HeldAnswers::Hold(uint64_t arrival, uint32_t ms) {
  if (ms == 0) return;
  std::unique_lock lock(mutex_);
  // A release between Arrival and Hold already makes the counts differ, so the wait ends at once.
  changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return closing_ || releases_ != arrival; });
}

void HeldAnswers::Release(bool closing) {
  {
    std::lock_guard lock(mutex_);
    ++releases_;
    closing_ = closing;
  }
  changed_.notify_all();
}

}  // namespace cloudsim
