// A playback cell sent to a time that none of its records holds (a day the
// camera recorded nothing) would wait for pictures for ever: once the
// record lists of its source have answered, the page stops its player and
// the cell says there is no record, keeping its camera, so that another day
// of the calendar plays it again.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/win32/windows.h>

#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "video/cells/replay_wnd_ui.h"

namespace {

constexpr int kAudioListKind = 0;
constexpr int kCloudListKind = 2;

bool NoRecordEndsPlay(int code) {
  return code == kCellClosedQuiet || code == kCellClosed || code == kCellTimedOut;
}

}  // namespace

void CVideoReplayPage::AwaitRecordLists(CReplayWndUI* cell, uint8_t lists) {
  if (cell && cell->cellIndex >= 1 && cell->cellIndex <= kCells) awaitedLists[cell->cellIndex] |= lists;
}

// Once the last list the cell asked for has answered: a playback at a time
// that none holds is stopped.
LRESULT CVideoReplayPage::OnRecordsKnown(WPARAM wParam, LPARAM lParam, bool& handled) {
  CReplayWndUI* cell = CellOfWindow(VexHandleFromValue(static_cast<uintptr_t>(wParam)));
  if (!cell) return 0;
  handled = true;
  uint8_t& awaited = awaitedLists[cell->cellIndex];
  if (awaited != 0 && lParam != kAudioListKind) {
    awaited &= static_cast<uint8_t>(~(lParam == kCloudListKind ? kAwaitCloudList : kAwaitDeviceList));
    if (awaited == 0 && !Synchronous() && PlaysWithoutRecord(cell)) {
      StopForNoRecord(cell);
      return 0;
    }
  }
  TakeUpAwaitedClip(cell);
  return 0;
}

// The cell plays back at a time the lists it last asked for cover, and none
// holds the time or a record after it.
bool CVideoReplayPage::PlaysWithoutRecord(CReplayWndUI* cell) const {
  const playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!scale || !player || scale->GetDeviceSn().empty()) return false;
  PlayWndInfo record{};
  player->GetHwndPlayState(cell->GetHWND(), &record);
  if (record.emState != em_Playback || record.llPlayTime <= 0) return false;
  if (!cell->ListsCover(record.llPlayTime)) return false;
  return scale->FindPlayableTime(static_cast<uint32_t>(record.llPlayTime), scale->GetSourceMode()) == 0;
}

void CVideoReplayPage::StopForNoRecord(CReplayWndUI* cell) {
  stoppedForNoRecord[cell->cellIndex] = true;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopPlayerWindow(cell->GetHWND(), 0);
  cell->UpdatePlayState(PlayWndInfo{}, kReplayNoRecord);
  if (cell == pCurCell) UpdatePlayControls(false, false);
}

// The stop event of a cell stopped for want of a record shows the no-record
// state and leaves the timeline alone; any other event of the cell ends
// the mark.
bool CVideoReplayPage::TakeNoRecordStop(CReplayWndUI* cell, const PlayWndInfo& record, int code) {
  bool& stopped = stoppedForNoRecord[cell->cellIndex];
  if (!stopped) return false;
  stopped = false;
  if (!NoRecordEndsPlay(code)) return false;
  cell->UpdatePlayState(record, kReplayNoRecord);
  return true;
}
