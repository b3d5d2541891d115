// Playing at a time: the debounced play request, the seek of one cell
// (multiple playback) or of the group of cells 1-9 (synchronous playback),
// and the switch between the two modes.
#include <apigate/tymbr_api.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include "playback/calendar_strip.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/tymbr_cache.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"

namespace {

constexpr int kSyncPlayRight = 15;
// The newest five minutes cannot be asked for.
constexpr uint32_t kSyncRecentSeconds = 300;
// The synchronous group is cells 1 to 9, whereas loops that serve both modes run up to kCells.
constexpr int kSyncGroupCells = 9;
constexpr int kSyncMultiUsageEvent = 6000013;
constexpr int kSyncSyncUsageEvent = 6000014;

uint32_t SyncNow() { return static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000); }

bool SyncHasPlayRight() {
  HubletLogin* login = GetLoginPtr();
  // A missing login module counts as having no right.
  return login && login->HasRight(kSyncPlayRight);
}

// Whether a motion-detection record of the player module's list holds t.
bool SyncMotionRecordHolds(const playback::CReplayScaleUI& scale, uint32_t t) {
  HubletQzSdk* player = GetQzSdkPtr();
  RecordSegmentInfo segments{};
  // A cell without a device, or with a third state of zero or less, is answered without asking the
  // player.
  if (!player || scale.GetDeviceSn().empty() || scale.GetThirdState() <= 0) return false;
  if (!player->GetRecordSegments(scale.GetDeviceSn(), &segments)) return false;
  for (const RecordSpan& segment : segments.recorderSpans) {
    // Both ends belong to the record: a span from 100 to 200 holds 100 and 200.
    if (segment.start <= t && t <= segment.end) return true;
  }
  return false;
}

void ShowSyncNotice(const char* key) {
  const AppContext* context = GetAppContext();
  ShowNotifyMsg(LangText(key), context ? context->hMainWnd : nullptr);
}

}  // namespace

// Returns 0 when the time or the index is refused, and 1 when the play was started or put off. A
// missing right also gives 1, after its notice.
int CVideoReplayPage::PlayAtTime(int index, uint32_t t) {
  if (!SyncHasPlayRight()) {
    ShowSyncNotice("STRING_PLAYBACK_RIGHT_TIP_VEP");
    return 1;
  }
  const uint32_t now = SyncNow();
  // The margin is added to t rather than taken from now. With now at 10000, 9700 is accepted and
  // 9701 refused.
  if (t + kSyncRecentSeconds > now) {
    ShowSyncNotice("STRING_LARGE_PLAYBACK_TIME");
    return 0;
  }
  if (index < 0 || index > kCells) return 0;
  if (Synchronous()) {
    // Entry 0 belongs to the whole group; entries from 1 up belong to single cells in multiple
    // playback. A pendingTime of 0 means nothing is waiting.
    PendingPlay& group = pendingPlay[0];
    // The difference is signed, so a clock that was set back gives a negative value and the
    // request is put off.
    const int64_t since = static_cast<int64_t>(now) - group.lastRunTime;
    // A play at 100 makes a request at 102 wait and lets one at 103 run at once. A waiting request
    // is overwritten by the newer one, so only the latest time is played.
    if (since <= 2 || group.pendingTime != 0 || index == 0) {
      group.pendingTime = t;
      StartTimer(kTimerPendingPlay, kPendingPlayMs);
      return 1;
    }
    group.pendingTime = 0;
    group.lastRunTime = now;
    StopTimer(kTimerPendingPlay);
    PlayCellsAtTime(index, t);
    return 1;
  }
  if (index == 0) return 0;
  PendingPlay& entry = pendingPlay[index];
  // The same two-second rule, kept per cell, so a quick request to one cell does not hold back
  // another.
  if (static_cast<int64_t>(now) - entry.lastRunTime > 2) {
    entry.pendingTime = 0;
    entry.lastRunTime = now;
    PlayCellsAtTime(index, t);
    return 1;
  }
  // The timer is started only for the first waiting request; later ones just replace the time, so
  // repeated clicks do not push the play back. One timer serves all cells, and when it fires every
  // waiting cell is played.
  const bool waited = entry.pendingTime != 0;
  entry.pendingTime = t;
  if (!waited) StartTimer(kTimerPendingPlay, kPendingPlayMs);
  return 1;
}

void CVideoReplayPage::OnPendingPlayTimer() {
  const uint32_t now = SyncNow();
  // Only the current mode's entries are looked at: the group's single one, or those of the cells.
  const int first = Synchronous() ? 0 : 1;
  const int last = Synchronous() ? 0 : kCells;
  for (int index = first; index <= last; ++index) {
    PendingPlay& entry = pendingPlay[index];
    if (entry.pendingTime == 0) continue;
    const uint32_t t = entry.pendingTime;
    // The entry is settled before the play starts, so a request stored during the play is not
    // wiped afterwards.
    entry.lastRunTime = now;
    entry.pendingTime = 0;
    PlayCellsAtTime(index, t);
  }
}

void CVideoReplayPage::PlayCellsAtTime(int index, uint32_t t) {
  const int mode = SourceOfButton();
  const bool synchronous = Synchronous();
  // Counted over the whole group before any cell is touched, because each cell needs the total to
  // know whether the group may play.
  int recorded = 0;
  int empty = 0;
  if (synchronous) {
    for (int n = 1; n <= kSyncGroupCells; ++n) {
      playback::CReplayScaleUI* scale = Scale(n);
      if (!scale) continue;
      if (scale->IsTimeInRecord(t, mode)) ++recorded;
      if (scale->GetDeviceSn().empty()) ++empty;
    }
  }
  // Playing the group selects its cells one after another, so the user's cell is noted here and
  // selected again after the loop.
  const int remembered = pCurCell ? pCurCell->cellIndex : 1;
  if (synchronous) {
    for (int n = 1; n <= kSyncGroupCells; ++n) {
      if (Cell(n)) PlayOneTarget(Cell(n), mode, t, true, recorded);
    }
    SelectCellAtTime(t, remembered);
    // The notice appears when a single cell has a record at t and at least two cells have no
    // device, that is, when there is still room to add a camera.
    if (recorded == 1 && empty > 1) ShowSyncNotice("STRING_MIN_SYN_PLAYBACK_VEP");
    return;
  }
  CReplayWndUI* cell = Cell(index) ? Cell(index) : pCurCell;
  if (!cell) return;
  if (cell != pCurCell) {
    if (pCurCell) {
      // The cell being left is reported by its own window, so this has to come before MakeCurrent
      // replaces pCurCell.
      if (HubletQzSdk* player = GetQzSdkPtr()) player->NotifySpeakerState(pCurCell->GetHWND(), 0);
    }
    MakeCurrent(cell);
    StartTimer(kTimerCellSelected, kCellSelectedMs);
  }
  // The count of 2 merely passes the group's minimum in PlayOneTarget; a single cell needs no
  // partner.
  PlayOneTarget(cell, mode, t, false, 2);
}

void CVideoReplayPage::PlayOneTarget(CReplayWndUI* cell, int mode, uint32_t t, bool synchronous, int recorded) {
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  // A group cell uses its own timeline's device. In multiple playback the current device is used,
  // which is right only because the caller has already made this cell current.
  const std::string key = synchronous ? (scale ? scale->GetDeviceSn() : std::string()) : GetCurrentDeviceKey();
  // A single cell is sent to the player even without a known record, since its lists may not cover
  // t yet.
  const bool hasRecord = !synchronous || (scale && scale->IsTimeInRecord(t, mode));
  // The listening clip to play with the video, and where it starts.
  SdkTymbrAudioItem clip{};
  uint32_t clipTime = t;
  if (scale && synchronous) {
    clip = scale->SelectTymbrAudio(t);
  } else if (scale && cell->ListsCover(t)) {
    // The next record is looked for only where the lists know the records:
    // another day's lists would send the cell to their first record, hours
    // from the time asked for.
    clipTime = scale->FindPlayableTime(t, mode);
    // A zero time means nothing playable was found, and the clip stays empty.
    if (clipTime != 0) clip = scale->SelectTymbrAudio(clipTime);
  }
  // Comes before the checks that may end the method, so the timeline and calendar move to t even
  // if nothing is played.
  SelectCellAtTime(t, cell->cellIndex);
  if (key.empty()) return;
  HubletDevice* devices = GetDevicePtr();
  SdkChannelInfo device{};
  // Only a device that was found and is shared is refused; a failed lookup lets the play go on.
  if (devices && devices->GetDeviceInfoBySn(key.c_str(), &device) != 0 && device.nShareDeviceFlag != 0) {
    std::wstring text = LangText("STRING_DEV_NO_SUP_PLAYBACK_VEP");
    if (const size_t mark = text.find(L"%s"); mark != std::wstring::npos) {
      text.replace(mark, 2, vexbase::Utf8ToWide(device.achAlias));
    }
    ShowNotifyMsg(text, MainWindow());
    return;
  }
  // Group play needs two cells with records, and a cell without one at t is left alone.
  if (!hasRecord || recorded < 2) return;
  ReplayWndList::GetInstance()->nSyncCount = recorded;
  // The cell is closed with an empty record before it gets its new stream.
  cell->UpdatePlayState(PlayWndInfo{}, kCellClosedQuiet);
  clipAwaited[cell->cellIndex] = false;
  // The clip was zeroed at the start, so an empty id means none was found. A clip starts at
  // clipTime, which may lie after t, while plain video below starts at t.
  if (clip.id[0] != 0) {
    PlayTymbrClip(clip, key, clipTime, cell->GetHWND(), mode);
    return;
  }
  // Set only for a single cell whose lists do not reach t, where no clip could be searched for
  // yet.
  clipAwaited[cell->cellIndex] = !synchronous && scale && !cell->ListsCover(t);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  // A motion record at t switches the source to the recorder, unless the cloud source was chosen.
  const bool motion = mode != kSourceCloud && scale && SyncMotionRecordHolds(*scale, t);
  player->SeekAndPlayInSource(key, cell->GetHWND(), t, motion ? kRecordSourceRecorder : mode, 0);
}

void CVideoReplayPage::SelectCellAtTime(uint32_t t, int index) {
  CReplayWndUI* cell = Cell(index);
  if (!cell) return;
  if (cell != pCurCell && pCurCell) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->NotifySpeakerState(pCurCell->GetHWND(), 0);
  }
  if (cell != pCurCell) MakeCurrent(cell);
  // Started even when the cell was already current.
  StartTimer(kTimerCellSelected, kCellSelectedMs);
  playback::CReplayScaleUI* scale = Scale(index);
  if (!scale) return;
  // A time of 0 keeps the timeline where it is and brings only the calendar into line with it.
  if (t == 0) t = scale->GetCentreTime();
  scale->SetDayTime(t);
  LocalSystemTime date{};
  UnixTimeToLocalTime(t, &date);
  ShowCalendarDate(date, false);
  if (pScaleBody) pScaleBody->Invalidate();
}

bool CVideoReplayPage::HasRecordsAt(int mode, uint32_t t) const {
  if (!Synchronous()) {
    playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
    return scale && scale->IsTimeInRecord(t, mode);
  }
  int count = 0;
  for (int n = 1; n <= kSyncGroupCells; ++n) {
    if (playback::CReplayScaleUI* scale = Scale(n); scale && scale->IsTimeInRecord(t, mode)) ++count;
  }
  // The group has something to play only with two or more cells, the same minimum PlayOneTarget
  // sets.
  return count > 1;
}

// --- the two modes

void CVideoReplayPage::OnMultiPlaybackButton(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kSyncMultiUsageEvent);
  AppContext* context = GetAppContext();
  if (!context || context->nSyncPlayback == 0) return;
  if (!SwitchPlaybackMode(true)) {
    // The click has already moved the selection, so a refused switch selects the button of the
    // mode that stays in force.
    if (pBtnSyncPlayback) pBtnSyncPlayback->Selected(true, false);
    return;
  }
  // Written only after the switch has succeeded, and before AfterModeSwitch, which asks
  // Synchronous() for the new mode.
  context->nSyncPlayback = 0;
  AfterModeSwitch();
}

void CVideoReplayPage::OnSyncPlaybackButton(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kSyncSyncUsageEvent);
  AppContext* context = GetAppContext();
  if (!context || context->nSyncPlayback != 0) return;
  if (!SwitchPlaybackMode(false)) {
    if (pBtnMultiPlayback) pBtnMultiPlayback->Selected(true, false);
    return;
  }
  context->nSyncPlayback = 1;
  if (pBtnOneScreen && !pBtnOneScreen->IsEnabled()) {
    SetSplit4();
    ApplyResizeRule();
  }
  // The next group play fills the count again from the cells that have records.
  ReplayWndList::GetInstance()->nSyncCount = 0;
  AfterModeSwitch();
}

void CVideoReplayPage::AfterModeSwitch() {
  const bool multiple = !Synchronous();
  for (const wchar_t* name : {L"EditPosSearch", L"BtnPosSearch"}) {
    if (DirectUICore::CControlUI* control = FindControl(name)) control->SetVisible(multiple);
  }
  // Records, listening clips and the listening window belong to the cells just reset, so they are
  // dropped before new devices come in. The timer then leads to the second reset in
  // OnAfterStopTimer.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->ClearRecordSegments(std::string());
  if (HubletMain* main = GetMainPtr()) main->RemoveTymbrAudio("");
  GetTymbrCache().ClearAudio(std::string());
  ReplayWndList::GetInstance()->listeningWindow = nullptr;
  StartTimer(kTimerAfterStop, kAfterStopMs);
}

// Stops run here on the GUI thread, where the player module lives; the
// cells are reset at once instead of after a pause. The group's count is
// emptied before its cells stop, as the stop button does: their stop events
// come while the old mode is still in force, and a group losing its cells
// would otherwise say it needs two videos.
bool CVideoReplayPage::SwitchPlaybackMode(bool toMultiple) {
  // Leaving the group asks for confirmation if a cell merely holds a device, while leaving
  // multiple playback asks only if a cell is playing.
  bool inUse = false;
  for (int n = 1; n <= kCells && !inUse; ++n) {
    if (toMultiple) {
      playback::CReplayScaleUI* scale = Scale(n);
      inUse = scale && !scale->GetDeviceSn().empty();
    } else {
      inUse = Cell(n) && PlayState(Cell(n)) != em_NoPlay;
    }
  }
  if (inUse) {
    CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
    const HWND main = MainWindow();
    const std::wstring text = LangText(toMultiple ? "STRING_SYN_TO_MULI_VEP" : "STRING_MULI_TO_SYN_VEP");
    box.SetMsgInfo(MsgBoxParam{text, LangText("STRING_TIP"), main, 1});
    // A box that cannot be created counts as a refusal, so nothing is stopped without the user's
    // consent.
    if (!box.Create(main, LangText("STRING_TIP").c_str(), WS_POPUP, WS_EX_TOOLWINDOW)) return false;
    box.CenterWindow();
    if (box.ShowModal() != 1) return false;
    StopAllCells();
  }
  // Runs even when no cell was in use, since zoom, source and times may still be left from the old
  // mode.
  for (int n = 1; n <= kCells; ++n) ResetCellForMode(n);
  UpdatePlayControls(false, false);
  ShowPlayTime(0);
  return true;
}

void CVideoReplayPage::ResetCellForMode(int number) {
  CReplayWndUI* cell = Cell(number);
  playback::CReplayScaleUI* scale = Scale(number);
  if (cell) {
    cell->SetScaleDeviceSn(std::string());
    // The old play time is kept as the previous one before it is cleared, so these two lines must
    // stay in this order.
    cell->nPrevPlayTime = cell->nPlayTime;
    cell->nPlayTime = 0;
    cell->UpdatePlayState(PlayWndInfo{}, kCellClosedQuiet);
  }
  if (!scale) return;
  scale->SetZoomLevel(playback::CReplayScaleUI::kMinZoom);
  scale->SetDayTime(0);
  scale->SetSourceMode(kSourceAll);
  scale->ResetSegmentStates();
  scale->ResetDC();
}

// The switch reset every cell at once; a second later the group's cells
// that took no device since are reset again. A cell given a device or
// played since the switch keeps them.
void CVideoReplayPage::OnAfterStopTimer() {
  // Looks at all cells first, because one that was taken keeps the play controls and the shown
  // date and time from being reset.
  bool taken = false;
  for (int n = 1; n <= kCells; ++n) taken = taken || CellTakenSinceSwitch(n);
  if (!taken) UpdatePlayControls(false, false);
  if (!Synchronous()) {
    if (pCurCell) pCurCell->Invalidate();
    return;
  }
  for (int n = 1; n <= kCells; ++n) {
    if (!CellTakenSinceSwitch(n)) ResetCellForMode(n);
  }
  if (taken) return;
  ShowCalendarDate(calendar_strip::Today(), false);
  ShowPlayTime(0);
}

bool CVideoReplayPage::CellTakenSinceSwitch(int number) const {
  playback::CReplayScaleUI* scale = Scale(number);
  // Either sign is enough: a cell may hold a device without playing it.
  return (scale && !scale->GetDeviceSn().empty()) || (Cell(number) && PlayState(Cell(number)) != em_NoPlay);
}
