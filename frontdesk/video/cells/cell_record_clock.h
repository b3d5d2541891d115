#pragma once
// The recording badge both cells show while the player module records the
// cell's video: the badge's tool window (shown only on a cell at least 200
// px wide), its animation and the clock label counting the seconds. The
// cell's timer `kCellRecordTimer` ticks it once a second; past the limit the
// clock stops and so does the recording. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstdint>

namespace DirectUICore {
class CAnimationUI;
class CControlUI;
class CLabelUI;
}  // namespace DirectUICore

inline constexpr int kCellRecordLimitSeconds = 1800;

class CellRecordClock {
 public:
  void Bind(DirectUICore::CControlUI* badge, DirectUICore::CAnimationUI* animation, DirectUICore::CLabelUI* time);
  void Start(HWND cell);
  // Nothing when the clock does not run.
  void Stop(HWND cell);
  void Tick(HWND cell);
  bool Running() const { return seconds_ >= 0; }
  // -1 while the clock does not run.
  int32_t Seconds() const { return seconds_; }

 private:
  DirectUICore::CControlUI* badge_ = nullptr;
  DirectUICore::CAnimationUI* animation_ = nullptr;
  DirectUICore::CLabelUI* time_ = nullptr;
  int32_t seconds_ = -1;
};
