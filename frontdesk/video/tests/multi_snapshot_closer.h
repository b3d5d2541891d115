#pragma once
// Ends the multi-window snapshot dialog when a test that opens it ends: its
// worker, which may still pace on the test's manual clock, is let go first.
#include <vexor/base/clock.h>

#include "video/snapshots/multi_snap_shot_dlg.h"

struct MultiSnapshotCloser {
  explicit MultiSnapshotCloser(vexbase::ManualClock& clock) : clock_(clock) {}
  ~MultiSnapshotCloser() {
    clock_.ReleaseSleepers();
    CMultiSnapShotDlg::Destroy();
  }
  vexbase::ManualClock& clock_;
};
