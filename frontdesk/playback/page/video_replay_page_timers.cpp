// The page's one-shot timers on the grid, a cell expanded over the grid and
// back, and the timeline column following the selected cell.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>

#include "playback/page/video_replay_page.h"
#include "video/cells/replay_wnd_ui.h"

void CVideoReplayPage::StartTimer(UINT id, UINT periodMs) {
  if (m_pPaintManager && pLayout) m_pPaintManager->SetTimer(pLayout, id, periodMs);
}

void CVideoReplayPage::StopTimer(UINT id) {
  if (m_pPaintManager && pLayout) m_pPaintManager->KillTimer(pLayout, id);
}

// Each timer runs once per setting: it is stopped before it acts. What
// follows a stop and the waiting play requests belong to the playback
// modes, which act on their own messages.
void CVideoReplayPage::OnLayoutTimer(DirectUICore::TNotifyUI& msg) {
  const UINT id = static_cast<UINT>(msg.wParam);
  if (id != kTimerCellSelected && id != kTimerAfterStop && id != kTimerListenBar && id != kTimerPendingPlay) return;
  StopTimer(id);
  if (id == kTimerCellSelected) {
    OnCellSelectedTimer();
  } else if (id == kTimerPendingPlay) {
    OnPendingPlayTimer();
  } else if (id == kTimerAfterStop) {
    OnAfterStopTimer();
  } else if (id == kTimerListenBar && pListenBar) {
    pListenBar->SetVisible(false);
  }
}

void CVideoReplayPage::OnCellSelectedTimer() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && pCurCell) player->NotifySpeakerState(pCurCell->GetHWND(), 1);
  if (Synchronous()) {
    UpdateFullFrameRateBox();
  } else if (player && PlayState(pCurCell) == em_Playback) {
    UpdatePlayControls(true, player->GetPausePlay(pCurCell->GetHWND()) != 0);
  } else {
    UpdatePlayControls(false, false);
  }
}

void CVideoReplayPage::ExpandCell() {
  if (!pLayout || !pExpandedCell) return;
  pLayout->SetColumns(1);
  pExpandedCell->SetFixedHeight(pLayout->GetHeight());
  for (int n = 1; n <= kCells; ++n) {
    CReplayWndUI* cell = Cell(n);
    if (!cell) continue;
    cell->SetVisible(cell == pExpandedCell);
    if (cell != pExpandedCell) continue;
    if (pCurSplitButton) pCurSplitButton->SetEnabled(true);
    if (pBtnOneScreen) pBtnOneScreen->SetEnabled(false);
    pCurSplitButton = pBtnOneScreen;
  }
  pLayout->NeedUpdate();
}

void CVideoReplayPage::RestoreExpandedCell() {
  if (pCurSplitButton) pCurSplitButton->SetEnabled(true);
  SetSplitForCount(nSplitCount);
}

void CVideoReplayPage::ScrollScaleIntoView() {
  if (nSplitCount < 5 || !pScaleBody || !pCurCell) return;
  const SIZE range = pScaleBody->GetScrollRange();
  const int rowHeight = range.cy / (nSplitCount - 4);
  // Before the column was laid out it has no range to scroll in.
  if (rowHeight <= 0) return;
  const SIZE position = pScaleBody->GetScrollPos();
  const int topRow = position.cy / rowHeight;
  const int current = pCurCell->cellIndex;
  if (topRow > current - 5 && topRow < current - 1) return;
  pScaleBody->SetScrollPos(SIZE{position.cx, (current - 1) * rowHeight});
}
