/*
 * Measures the wait by elapsed time, so late timer ticks do not lengthen the limit.
 */
#include "ui/pictures/snapshot_wait.h"

#include <vexor/base/clock.h>

bool SnapshotWait::Begin() {
  if (pending_) return false;
  Restart();
  return true;
}

void SnapshotWait::Restart() {
  pending_ = true;
  startMs_ = vexbase::Clock().MonotonicMs();
}

SnapshotWait::Tick SnapshotWait::OnTick(bool pictureReady) {
  if (!pending_) return Tick::kIdle;
  // Checked before the time, so a picture first seen after 10000 ms is still taken.
  if (pictureReady) {
    pending_ = false;
    return Tick::kTake;
  }
  if (vexbase::Clock().MonotonicMs() - startMs_ >= kSnapshotWaitMs) {
    pending_ = false;
    return Tick::kGiveUp;
  }
  return Tick::kWaiting;
}
