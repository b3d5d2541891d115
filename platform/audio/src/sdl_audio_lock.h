#pragma once
// SDL counts the users of its audio subsystem and keeps its driver and
// devices in globals it does not guard: bringing the subsystem up or down,
// or opening or closing a device, from two threads at once can leave one of
// them calling into a driver the other has just shut down (many players
// opening their sound at the same moment crashed the client that way).
// Every such call of this library holds this lock; it is recursive because
// the desktop output holds the subsystem while its SDL output opens.
#include <mutex>

namespace vexaudio {

inline std::recursive_mutex& SdlAudioLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace vexaudio
