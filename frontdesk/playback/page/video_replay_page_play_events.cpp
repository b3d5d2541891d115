// The player module's play events for the page's cells: each redraws its
// cell, keeps the synchronous group's count, binds the cell's timeline to
// the device that plays and asks for its records when the device or the
// day changed; and the bottom bar's controls follow the current cell.
#include <apigate/cash_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <utility>

#include "playback/calendar_strip.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// In seconds. A starting cell asks the cloud for one such span, or for two of them, 172800
// seconds, while the page is synchronous.
constexpr uint32_t kEventsDaySpan = 86400;
constexpr int kEventsPlayKindFullRate = 3;
constexpr int kEventsFunctionFullRate = 18;
constexpr int kEventsLeastSyncCells = 2;
// An exponent like the player's nSpeedLevel, not a factor: SpeedText turns 2 into 1 << 2, which is
// the 4X the cap stands for.
constexpr int kEventsFullRateSpeedCap = 2;

// Asks the player afresh on each call and returns the answer by value. Without a player the record
// keeps its initial values, so callers need no check of their own.
PlayWndInfo EventsRecordOf(HWND window) {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(window, &record);
  return record;
}

AppContext* EventsContext() { return GetAppContext(); }

// Store, device and channel form the key, so a full-rate mark belongs to the camera and not to the
// cell or window that happens to show it.
ReplayChannelKey EventsChannelKey(const PlayWndInfo& record) {
  return ReplayChannelKey{record.nStoreId, record.nDeviceAutoId, record.nChannelIndex};
}

// Between the request of a new play in a cell (the cell is cleared) and
// its first picture: the live or playback stream is loading.
bool AwaitsNewPlay(const CReplayWndUI& cell) {
  const int state = cell.LastState();
  return state == kCellClosedQuiet || state == kCellLoading || state == kCellReplayLoading;
}

}  // namespace

// The exponent is the player's speed level: -1 gives 0.5X, 0 gives 1X and 3 gives 1 << 3, so 8X.
// Levels below -2 or above 30 read 1X; the upper bound also keeps the shift inside an int.
std::wstring CVideoReplayPage::SpeedText(int exponent) {
  if (exponent == -2) return L"0.25X";
  if (exponent == -1) return L"0.5X";
  if (exponent < 0 || exponent > 30) return L"1X";
  return std::to_wstring(1 << exponent) + L"X";
}

// Cells are numbered from 1. A null window is refused before the search, since a cell that has no
// window yet could otherwise match it.
CReplayWndUI* CVideoReplayPage::CellOfWindow(HWND window) const {
  if (!window) return nullptr;
  for (int n = 1; n <= kCells; ++n) {
    if (CReplayWndUI* cell = Cell(n); cell && cell->GetHWND() == window) return cell;
  }
  return nullptr;
}

void CVideoReplayPage::ClearCellTimeline(CReplayWndUI* cell) {
  if (!cell) return;
  cell->SetScaleDeviceSn(std::string());
  // The zero left in nPlayTime matters later. At the next start BindTimelineOnStart moves it into
  // nPrevPlayTime, where a nonzero centre time differs from it, so the records are asked for again
  // even when the same device returns.
  cell->nPrevPlayTime = cell->nPlayTime;
  cell->nPlayTime = 0;
  if (playback::CReplayScaleUI* scale = Scale(cell->cellIndex)) {
    scale->ResetSegmentStates();
    scale->ResetDC();
  }
  cell->Invalidate();
}

// The cell's own state is updated first and the page follows by code: failures and closes clear
// the timeline or lower the group's count, a first playback picture brings up the controls, and a
// start binds the timeline. A code that matches no branch changes only the cell.
void CVideoReplayPage::OnCellPlayEvent(const PlayWndInfo& record, int code) {
  CReplayWndUI* cell = CellOfWindow(VexHandleFromValue(record.hWnd));
  if (!cell) return;
  // When this takes the event, nothing below runs: neither the cell's state nor the controls,
  // timeline or count are touched from here.
  if (TakeNoRecordStop(cell, record, code)) return;
  cell->UpdatePlayState(record, code);
  // A camera opened anew or a play that failed waits for no clip.
  if (code == kCellLoading || code == kCellClosed || code == kCellTimedOut) clipAwaited[cell->cellIndex] = false;
  AppContext* context = EventsContext();
  const bool synchronous = Synchronous();
  if (code == kCellClosed || code == kCellTimedOut) {
    if (synchronous) {
      OnPlayFailedInGroup(cell);
    } else {
      ClearCellTimeline(cell);
    }
  } else if (code == kCellClosedQuiet) {
    // nSyncPlayback moves between two values here: a quiet close takes 2 back to 1, and the first
    // playback picture takes 1 to 2. Any other value is left as it is.
    if (context && context->nSyncPlayback == 2) context->nSyncPlayback = 1;
    // The timeline survives a quiet close in a synchronous group, and also when nAudioState is 1.
    if (!synchronous && record.nAudioState != 1) ClearCellTimeline(cell);
  } else if (code == kCellStreamShown && record.emState == em_Playback) {
    UpdatePlayControls(true, false);
    if (context && context->nSyncPlayback == 1) context->nSyncPlayback = 2;
    // A nonzero pendingTime keeps the cell's timeline where it is. Only with none pending does it
    // move to the time the player reports.
    if (!synchronous && pendingPlay[cell->cellIndex].pendingTime == 0) {
      if (playback::CReplayScaleUI* scale = Scale(cell->cellIndex)) scale->SetDayTime(static_cast<uint32_t>(record.llPlayTime));
      if (pScaleBody) pScaleBody->Invalidate();
    }
    if (cell == pCurCell) ShowCellDay(static_cast<uint32_t>(record.llPlayTime));
  } else if (code == kCellLoading || code == kCellReplayLoading) {
    BindTimelineOnStart(cell, record, code);
    // The order matters: the binding puts the calendar and the timeline on today, and a day picked
    // earlier then replaces it. The other way round, today would overwrite the pick.
    if (code == kCellLoading) PlayDayPickedBeforeStart(cell);
  } else if (code == kCellStreamStarting) {
    HandTradeToOverlay(cell, record);
  }
}

// Keeps a copy of the trade until its play starts. nKey is overwritten with the window's handle
// value, and together with the time it tells HandTradeToOverlay which play the trade belongs to.
// Only one trade waits at a time; a second call replaces the first.
void CVideoReplayPage::SetCurrentTrade(const TradeInfo& trade, HWND window, int64_t t) {
  curTrade = std::make_unique<TradeInfo>(trade);
  curTrade->nKey = static_cast<int32_t>(VexHandleValue(window));
  curTradeTime = t;
}

void CVideoReplayPage::HandTradeToOverlay(CReplayWndUI* cell, const PlayWndInfo& record) {
  // Window and play time must both match exactly. A trade set for second 1000 is not handed to a
  // play starting at 1001 and goes on waiting. The cast undoes the signed storage in nKey, so
  // large handle values still compare equal.
  if (!curTrade || static_cast<uint32_t>(curTrade->nKey) != record.hWnd || curTradeTime != record.llPlayTime) return;
  cell->SetOverlayItems(*curTrade, true);
  // Dropped once handed over, so a later play in the same window at the same time does not show it
  // again.
  curTrade.reset();
  curTradeTime = 0;
}

// With no cells counted, the failure is handled as for a single cell: controls hidden, timeline
// cleared, nSyncPlayback from 2 to 1. Otherwise the count drops by one and the timeline stays.
// From 3 to 2 this is silent; from 2 to 1 the user is told that too few cells are left.
void CVideoReplayPage::OnPlayFailedInGroup(CReplayWndUI* cell) {
  ReplayWndList* list = ReplayWndList::GetInstance();
  AppContext* context = EventsContext();
  if (list->nSyncCount == 0) {
    UpdatePlayControls(false, false);
    ClearCellTimeline(cell);
    if (context && context->nSyncPlayback == 2) context->nSyncPlayback = 1;
    return;
  }
  const int count = list->nSyncCount - 1;
  if (count < kEventsLeastSyncCells) ShowNotifyMsg(LangText("STRING_MIN_SYN_PLAYBACK_VEP"), MainWindow());
  list->nSyncCount = count;
}

// The pick is made again now that the cell plays: the calendar and the
// timeline go to that day and the cell plays it.
void CVideoReplayPage::PlayDayPickedBeforeStart(CReplayWndUI* cell) {
  // Reading the pick also clears it, so it is used at most once. If the cell is no longer the
  // current one, the pick is dropped and not kept for later.
  const uint32_t t = std::exchange(dayPickedBeforeStart[cell->cellIndex], 0);
  if (t == 0 || cell != pCurCell) return;
  ShowCellDay(t);
  ReloadRecordsForDay(t);
}

// Gives the cell's timeline the device that plays and, when device or centre time has changed,
// sends the cloud, device and clip requests. A live start (kCellLoading) goes to today first; a
// replay start keeps the centre the timeline already has.
void CVideoReplayPage::BindTimelineOnStart(CReplayWndUI* cell, const PlayWndInfo& record, int code) {
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  if (!scale) return;
  if (code == kCellLoading) cell->SetScaleDeviceSn(std::string());
  scale->SetDeviceSn(record.achDeviceSn);
  if (code == kCellLoading) {
    scale->SetDayTime(static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000));
    ShowPlayTime(0);
    ShowCalendarDate(calendar_strip::Today(), false);
  }
  cell->nPrevPlayTime = cell->nPlayTime;
  // Read after the day has been set, so the comparison and the requests below use the centre as it
  // now stands.
  cell->nPlayTime = scale->GetCentreTime();
  // Same device and same centre mean the lists were already asked for, so repeated start events
  // for one play send no second round of requests.
  if (scale->GetDeviceSn() == scale->GetPrevDeviceSn() && cell->nPlayTime == cell->nPrevPlayTime) return;
  const int mode = SourceOfButton();
  // The timeline takes over the source shown on the button, and the same value decides below which
  // lists are requested.
  scale->SetSourceMode(mode);
  const uint32_t t = static_cast<uint32_t>(cell->nPlayTime);
  if (mode == kSourceAll || mode == kSourceCloud) {
    if (HubletQzSdk* player = GetQzSdkPtr()) {
      const uint32_t span = Synchronous() ? 2 * kEventsDaySpan : kEventsDaySpan;
      if (player->GetCloudStorageContent(scale->GetDeviceSn(), static_cast<int>(VexHandleValue(cell->GetHWND())),
                                         static_cast<int>(t), static_cast<int>(span)) != 0) {
        // Reached only on a nonzero result; after a zero the cell is not marked as waiting for a
        // cloud list.
        AwaitRecordLists(cell, kAwaitCloudList);
      }
    }
  }
  // The empty key makes QueryLocalRecords use the serial set on the timeline above and stop after
  // the request, without its handling for a newly given device.
  if (mode == kSourceAll || mode == kSourceLocal) QueryLocalRecords(cell, t, std::wstring());
  QueryTymbrClips(t, scale->GetDeviceSn(), cell);
}

// --- the bottom bar

void CVideoReplayPage::UpdatePlayControls(bool show, bool paused) {
  // All four buttons take the same visibility first. When shown, play and pause are then split so
  // that exactly one of them is visible, and speed can be changed only while not paused.
  for (DirectUICore::CControlUI* control : {static_cast<DirectUICore::CControlUI*>(pBtnPlay),
                                            static_cast<DirectUICore::CControlUI*>(pBtnPause),
                                            static_cast<DirectUICore::CControlUI*>(pBtnClose),
                                            static_cast<DirectUICore::CControlUI*>(pBtnSpeed)}) {
    if (control) control->SetVisible(show);
  }
  // Hidden on each call and shown again only by UpdateFullFrameRateBox, so a cell that cannot use
  // the box does not inherit it from the one before.
  if (pFullFrameBox) pFullFrameBox->SetVisible(false);
  if (!show) return;
  if (pBtnPlay) pBtnPlay->SetVisible(paused);
  if (pBtnPause) pBtnPause->SetVisible(!paused);
  if (pBtnSpeed) pBtnSpeed->SetEnabled(!paused);
  if (pCurCell && pBtnSpeed) pBtnSpeed->SetText(SpeedText(EventsRecordOf(pCurCell->GetHWND()).nSpeedLevel));
  UpdateFullFrameRateBox();
}

// Returns 0 when there is no cell, no player or no suitable request, 1 when the device's answer is
// not 2, and 2 when the box may be used. Only the last case can show the box, ticked if the camera
// is in the full-rate list. Nothing is hidden here.
int CVideoReplayPage::CheckFullFrameRate(CReplayWndUI* cell, bool show) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return 0;
  std::vector<PlayRequest> requests;
  player->GetPlayRequests(&requests, cell->GetHWND());
  // Only the first request of the window is looked at.
  if (requests.empty() || requests.front().nRecordSource != kEventsPlayKindFullRate) return 0;
  if (player->CheckDeviceFunction(kEventsFunctionFullRate, cell->GetHWND()) != 2) return 1;
  if (show) {
    if (pFullFrameBox) pFullFrameBox->SetVisible(true);
    const PlayWndInfo record = EventsRecordOf(cell->GetHWND());
    const bool inSet = ReplayWndList::GetInstance()->IndexOf(EventsChannelKey(record)) >= 0;
    if (pBtnFullFrameRate) pBtnFullFrameRate->Selected(inSet, false);
  }
  return 2;
}

void CVideoReplayPage::UpdateFullFrameRateBox() {
  if (pCurSplitButton != pBtnOneScreen && pCurSplitButton != pBtnFourScreen) return;
  if (!Synchronous()) {
    CheckFullFrameRate(pCurCell, true);
    return;
  }
  // In a group the first cell that returns 2 decides. If cell 1 gives 1 and cell 2 gives 2, the
  // box shows cell 2's tick, and cells 3 and 4 are not asked.
  for (int n = 1; n <= 4; ++n) {
    if (CheckFullFrameRate(Cell(n), true) == 2) return;
  }
}

// Four cells share the link: a cell playing every frame may go no faster
// than 4X there, so 8X and 16X come down to it.
void CVideoReplayPage::CapSpeedAtFullFrameRate() {
  // Called first because the tests below read the full-rate mark from the box and its tick, not
  // from the list.
  UpdateFullFrameRateBox();
  if (Synchronous() || !pCurCell || !pFullFrameBox || !pFullFrameBox->IsVisible()) return;
  if (!pBtnFullFrameRate || !pBtnFullFrameRate->IsSelected()) return;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  PlayWndInfo record{};
  player->GetHwndPlayState(pCurCell->GetHWND(), &record);
  if (record.nSpeedLevel > kEventsFullRateSpeedCap) SetSpeed(kEventsFullRateSpeedCap);
}

// Changes nothing and returns false unless the check gives 2. True means the camera was accepted,
// even if no command went to the player.
bool CVideoReplayPage::SetFullFrameRate(CReplayWndUI* cell, bool on) {
  if (CheckFullFrameRate(cell, false) != 2) return false;
  const PlayWndInfo record = EventsRecordOf(cell->GetHWND());
  ReplayWndList* list = ReplayWndList::GetInstance();
  const ReplayChannelKey key = EventsChannelKey(record);
  // The lookup before adding keeps each camera in the list at most once.
  if (on && list->IndexOf(key) < 0) list->entries.push_back(key);
  if (!on) list->Remove(key);
  // At 1X and slower only the list changes. Above that the player gets the speed again with the
  // new flag, capped in a group or in the four-cell split, whether on is true or false. Level 4
  // there becomes min(4, 2), so 4X; a single cell outside that split keeps its 16X.
  if (record.nSpeedLevel > 0) {
    const bool uncapped = !Synchronous() && pCurSplitButton != pBtnFourScreen;
    const int speed = uncapped ? record.nSpeedLevel : std::min(record.nSpeedLevel, kEventsFullRateSpeedCap);
    if (HubletQzSdk* player = GetQzSdkPtr()) player->PlaybackControl(cell->GetHWND(), speed, on);
  }
  return true;
}

// --- relayed messages

// The record of a relayed event that names its window in wParam; false when
// the window is no cell of the page.
bool CVideoReplayPage::CellRecordOf(WPARAM wParam, PlayWndInfo* out) const {
  const HWND window = VexHandleFromValue(static_cast<uint32_t>(wParam));
  if (!CellOfWindow(window)) return false;
  *out = EventsRecordOf(window);
  // Written in after the player's answer, because OnCellPlayEvent finds the cell by this field and
  // the record may come back without it.
  out->hWnd = VexHandleValue(window);
  return true;
}

// A copy of the record a relayed event points at; false when it is no
// cell's.
bool CVideoReplayPage::CopiedCellRecord(WPARAM wParam, PlayWndInfo* out) const {
  // Here wParam is a pointer to a record, not a window value, so null is refused before it is
  // read. The handlers then work on their own copy.
  const auto* given = reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!given || !CellOfWindow(VexHandleFromValue(given->hWnd))) return false;
  *out = *given;
  return true;
}

LRESULT CVideoReplayPage::OnPlayStarted(WPARAM wParam, LPARAM, bool& handled) {
  PlayWndInfo record{};
  if (!CellRecordOf(wParam, &record)) return 0;
  // Set only once the window has proved to be a cell of this page; events for other windows stay
  // open to other listeners. The handlers below keep the same order.
  handled = true;
  OnCellPlayEvent(record, kCellLoading);
  return 0;
}

LRESULT CVideoReplayPage::OnPlayerLoading(WPARAM wParam, LPARAM, bool& handled) {
  PlayWndInfo record{};
  if (!CellRecordOf(wParam, &record)) return 0;
  handled = true;
  OnCellPlayEvent(record, kCellStreamStarting);
  return 0;
}

LRESULT CVideoReplayPage::OnPlayWaiting(WPARAM wParam, LPARAM lParam, bool& handled) {
  CReplayWndUI* cell = CellOfWindow(VexHandleFromValue(static_cast<uint32_t>(wParam)));
  if (!cell) return 0;
  handled = true;
  // A nonzero lParam means the device is being waited for. Zero matters only to a cell that is
  // waiting, and it goes straight to the cell instead of through OnCellPlayEvent, so the controls,
  // the timeline and nSyncPlayback stay as they are.
  if (lParam != 0) {
    cell->ShowWaiting(LangFormatText("STRING_DEV_WAIT_SERVICE_VDP", cell->askedName));
  } else if (cell->LastState() == kCellWaiting) {
    // Its stream is back on the same player: the pictures go on.
    cell->UpdatePlayState(EventsRecordOf(cell->GetHWND()), kCellStreamShown);
  }
  return 0;
}

LRESULT CVideoReplayPage::OnPlayerLoaded(WPARAM wParam, LPARAM, bool& handled) {
  PlayWndInfo record{};
  if (!CellRecordOf(wParam, &record)) return 0;
  handled = true;
  const HWND window = VexHandleFromValue(record.hWnd);
  OnCellPlayEvent(record, kCellStreamShown);
  if (record.nAudioState == 1 && pCurSplitButton == pBtnOneScreen && Cell(1) && Cell(1)->GetHWND() == window) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->SetMixMuteSpeaker(window, false);
  }
  // In a group only the current cell's play changes the bar; outside a group each cell's does.
  if (!Synchronous() || (pCurCell && pCurCell->GetHWND() == window)) ShowTymbrBar(record);
  return 0;
}

LRESULT CVideoReplayPage::OnPlayStartResult(WPARAM wParam, LPARAM, bool& handled) {
  PlayWndInfo record{};
  if (!CopiedCellRecord(wParam, &record)) return 0;
  handled = true;
  // This code binds the timeline without the jump to today that kCellLoading makes, so a replay
  // keeps the day it was started for.
  OnCellPlayEvent(record, kCellReplayLoading);
  return 0;
}

LRESULT CVideoReplayPage::OnNetworkDataFailed(WPARAM wParam, LPARAM, bool& handled) {
  PlayWndInfo record{};
  if (!CopiedCellRecord(wParam, &record)) return 0;
  handled = true;
  // OnCellPlayEvent has no branch for this code: unless TakeNoRecordStop takes it, only the cell's
  // own state changes, and the group's count is not lowered.
  OnCellPlayEvent(record, kCellPlayInfo);
  return 0;
}

LRESULT CVideoReplayPage::OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled) {
  PlayWndInfo record{};
  if (!CopiedCellRecord(wParam, &record)) return 0;
  handled = true;
  OnCellPlayEvent(record, PlayFailureState(lParam));
  if (pListenBar && pListenBar->IsVisible()) HideListenBar();
  return 0;
}

LRESULT CVideoReplayPage::OnReplayState(WPARAM wParam, LPARAM lParam, bool& handled) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  CReplayWndUI* cell = CellOfWindow(window);
  if (!cell) return 0;
  handled = true;
  // Single cells' times are ignored in a group, and so are those of a cell that has not reached
  // playback.
  if (Synchronous() || EventsRecordOf(window).emState < em_Playback) return 0;
  // A time of the play the cell has replaced, queued before the new play's
  // start, would move the timeline back to the old day, and the new play's
  // start would then ask for the records of that day instead.
  if (AwaitsNewPlay(*cell)) return 0;
  const uint32_t t = static_cast<uint32_t>(lParam);
  cell->nPrevPlayTime = cell->nPlayTime;
  cell->nPlayTime = t;
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  if (!scale) return 0;
  if (cell == pCurCell) {
    ShowPlayTime(t);
    LocalSystemTime played{};
    UnixTimeToLocalTime(t, &played);
    const DirectUICore::UIDate shown = pCalendar ? pCalendar->GetSelectedDate() : DirectUICore::UIDate{};
    // With 10 May shown, a time on that day is followed. 11 May 00:00:00 lies past 10 May
    // 23:59:59, so play has run over midnight and the calendar moves along. A time on 9 May is
    // earlier: following stops and the shown day stays.
    if (played.wYear == shown.year && played.wMonth == shown.month && played.wDay == shown.day) {
      scale->SetFollowPlay(true);
      ShowCalendarDate(played, false);
    } else {
      LocalSystemTime endOfShown{};
      endOfShown.wYear = static_cast<uint16_t>(shown.year);
      endOfShown.wMonth = static_cast<uint16_t>(shown.month);
      endOfShown.wDay = static_cast<uint16_t>(shown.day);
      endOfShown.wHour = 23;
      endOfShown.wMinute = 59;
      endOfShown.wSecond = 59;
      const bool later = t > LocalTimeToUnixTime(endOfShown);
      scale->SetFollowPlay(later);
      if (later) ShowCalendarDate(played, true);
    }
  } else {
    scale->SetFollowPlay(true);
  }
  // Comes last, so the follow setting chosen above already holds when the timeline takes the new
  // time.
  scale->SetPlayTime(t);
  return 0;
}

// Left unhandled: the page posts it itself, and the main window's other
// listeners see it too.
LRESULT CVideoReplayPage::OnPauseState(WPARAM wParam, LPARAM lParam, bool&) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return 0;
  if (Synchronous()) {
    if (!CellOfWindow(window)) return 0;
    UpdatePlayControls(true, player->GetPausePlay(window) != 0);
    return 0;
  }
  if (!pCurCell || pCurCell->GetHWND() != window) return 0;
  // A failure can arrive through this message too. The controls then go without asking the player,
  // and for the first cell the full-rate button is unticked, though its camera stays in the list.
  if (lParam == WM_UI_PLAY_FAILED) {
    if (pCurCell == Cell(1) && pBtnFullFrameRate) pBtnFullFrameRate->Selected(false, false);
    UpdatePlayControls(false, false);
    return 0;
  }
  // Only a cell in playback gets the controls; in any other state, live view included, they are
  // hidden.
  if (EventsRecordOf(window).emState == em_Playback) {
    UpdatePlayControls(true, player->GetPausePlay(window) != 0);
  } else {
    UpdatePlayControls(false, false);
  }
  return 0;
}

LRESULT CVideoReplayPage::OnSpeedResult(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Shown before the record is checked, so the notice appears even when no record came along or it
  // belongs to another cell.
  if (lParam == -2) ShowNotifyMsg(LangText("STRING_FULL_FRAMERATE_FAIL"), MainWindow());
  const auto* record = reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!record || !pBtnSpeed) return 0;
  const bool current = pCurCell && VexHandleValue(pCurCell->GetHWND()) == record->hWnd;
  if (Synchronous() || current) pBtnSpeed->SetText(SpeedText(record->nSpeedLevel));
  return 0;
}

// A playback cell's own "full screen" menu item (wParam 1; 0 is the live
// page's): the selected cell goes full screen on its monitor, or the one
// that is comes back into the grid.
LRESULT CVideoReplayPage::OnCellFullScreen(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam != 1) return 0;
  handled = true;
  // Leaving full screen comes first, whichever cell is selected now, so at most one cell is kept
  // as the full-screen one.
  if (pFullScreenCell) {
    pFullScreenCell->SetFullScreen(false);
    pFullScreenCell = nullptr;
  } else if (CReplayWndUI* cell = CellOfWindow(ReplayWndList::GetInstance()->current)) {
    // Made current before it is enlarged, so the bottom bar belongs to the cell that fills the
    // monitor.
    if (cell != pCurCell) MakeCurrent(cell);
    pFullScreenCell = cell;
    cell->SetFullScreen(true);
  }
  if (pCurSplitButton != pBtnOneScreen && m_pRoot) m_pRoot->NeedUpdate();
  return 0;
}
