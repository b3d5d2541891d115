#pragma once
// The wait for a snapshot the player writes: every caller asks the player
// for the picture, then looks on a 50 ms timer whether its file is ready.
#include <cstdint>

// The player's worker converts and encodes the frame on a thread of its
// own: about 100 ms on an idle machine, seconds on a loaded one. A wait
// counted in ticks (550-750 ms) gave up on snapshots the player wrote
// moments later, telling the user it failed and leaving the file behind;
// the wait is counted in time, long enough for a loaded machine.
inline constexpr uint64_t kSnapshotWaitMs = 10000;
// How often the callers' timers look at the file.
inline constexpr unsigned kSnapshotLookMs = 50;

// The pending snapshot's wait, on the monotonic clock of vexbase::Clock().
class SnapshotWait {
 public:
  enum class Tick { kIdle, kWaiting, kTake, kGiveUp };
  // False while one is pending (a caller that allows one snapshot at a
  // time tells the user so).
  bool Begin();
  // A new snapshot in place of a pending one: its wait starts afresh.
  void Restart();
  // One look of the caller's timer, with whether the file is a whole
  // picture yet: a ready file is taken; none by kSnapshotWaitMs after the
  // start gives up. kTake and kGiveUp end the wait: stop the timer.
  Tick OnTick(bool pictureReady);
  bool Pending() const { return pending_; }

 private:
  bool pending_ = false;
  uint64_t startMs_ = 0;
};
