/*
 * Keeps one flag under a mutex: Set raises it, and a wait clears it under the same lock. Several
 * Sets before a wait therefore count as one.
 */
#include "mediakit/vex_event.h"

#include <chrono>

#include "mediakit/vex_time.h"
#include "vexor/base/clock.h"

namespace VEX_Common_Player {

int32_t vex_CEvent::Wait() {
  std::unique_lock lock(mutex_);
  signalledChanged_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
  return 0;
}

bool vex_CEvent::SetEndsTimedWaits() { return dynamic_cast<vexbase::SystemClock*>(&vexbase::Clock()) != nullptr; }

bool vex_CEvent::WaitMs(uint32_t ms) {
  if (!SetEndsTimedWaits()) {
    vex_sleep(ms);
  } else {
    std::unique_lock lock(mutex_);
    // The result is not used: the flag is read again below, as another waiter may have taken it in
    // between.
    signalledChanged_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; });
  }
  std::lock_guard lock(mutex_);
  const bool signalled = signalled_;
  signalled_ = false;
  return signalled;
}

int32_t vex_CEvent::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  signalledChanged_.notify_one();
  return 0;
}

int32_t vex_CEvent::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
  return 0;
}

}  // namespace VEX_Common_Player
