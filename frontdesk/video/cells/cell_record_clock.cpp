/*
 * Counts a recording's seconds on a window timer and keeps badge, animation and label in step.
 * `seconds_` is also the running flag: Start sets it to 0, Stop to -1, and Tick does nothing while
 * it is negative. Bind comes first, since null controls are skipped.
 */
#include "video/cells/cell_record_clock.h"

#include <hublet/hublet.h>
#include <vexor/directui/animation.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include "video/cells/video_cell_tools.h"
#include "video/cells/video_wnd_imp.h"

namespace {

constexpr UINT kRecordClockMs = 1000;
constexpr int kRecordBadgeMinWidth = 200;

}  // namespace

void CellRecordClock::Bind(DirectUICore::CControlUI* badge, DirectUICore::CAnimationUI* animation,
                           DirectUICore::CLabelUI* time) {
  badge_ = badge;
  animation_ = animation;
  time_ = time;
}

void CellRecordClock::Start(HWND cell) {
  RECT rc{};
  GetWindowRect(cell, &rc);
  ShowCellTool(badge_, rc.right - rc.left >= kRecordBadgeMinWidth);
  if (animation_) {
    animation_->SetElapse(500);
    animation_->PlayAnimation();
  }
  seconds_ = 0;
  if (time_) time_->SetText(CellClockText(0));
  // Starting again with the same window and timer id replaces the timer, so a restart counts from
  // 0 with one timer.
  SetTimer(cell, kCellRecordTimer, kRecordClockMs, nullptr);
}

void CellRecordClock::Stop(HWND cell) {
  if (seconds_ < 0) return;
  KillTimer(cell, kCellRecordTimer);
  seconds_ = -1;
  ShowCellTool(badge_, false);
  if (animation_) animation_->StopAnimation();
}

void CellRecordClock::Tick(HWND cell) {
  if (seconds_ < 0) return;
  ++seconds_;
  if (time_) time_->SetText(CellClockText(seconds_));
  // Second 1800 is still shown; the tick that reaches 1801 stops everything.
  if (seconds_ <= kCellRecordLimitSeconds) return;
  Stop(cell);
  // The player module stops the one recording it runs.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopRecordMp4(reinterpret_cast<void*>(1));
}
