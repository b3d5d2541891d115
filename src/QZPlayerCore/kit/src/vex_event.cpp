#include "mediakit/vex_event.h"

namespace VEX_Common_Player {

int32_t vex_CEvent::Wait() {
  std::unique_lock lock(mutex_);
  signalledChanged_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
  return 0;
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
