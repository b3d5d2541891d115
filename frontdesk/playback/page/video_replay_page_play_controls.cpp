// The tool row's controls on what plays: play, pause, close, the speed
// menu and the full-frame-rate switch. In multiple playback they act on the
// selected cell, in synchronous playback on the cells 1-9 together.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>

#include "playback/calendar_strip.h"
#include "ui/calendar_day.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/time_dlg.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Turns the tool row's buttons, menus and dialogs into player calls on the cells that
// ControlTargets returns. The speed menu is built from one table, whose names come back through
// OnMenuItem and whose exponents go to SetSpeed. A time or day the user enters is first put on the
// timelines; after that a time starts play and a day reloads the records. Pausing has to reach
// both the player and the cell's own receipt, so PlayCells and PauseCells always make the two
// calls together.
struct ControlsSpeedRow {
  // The key of the row: it names the menu item, and OnSpeedItem finds the row again by it.
  const wchar_t* name;
  // Compared with the speed button's own text to set the check mark, so the two must be spelled
  // alike.
  const wchar_t* text;
  // The speed as a power of two: -2 is 0.25X, 0 is 1X and 4 is 16X.
  int exponent;
};

constexpr ControlsSpeedRow kControlsSpeeds[] = {
    {L"respeed_1_4", L"0.25X", -2}, {L"respeed_1_2", L"0.5X", -1}, {L"respeed_1_1", L"1X", 0},
    {L"respeed_2_1", L"2X", 1},     {L"respeed_4_1", L"4X", 2},    {L"respeed_8_1", L"8X", 3},
    {L"respeed_16_1", L"16X", 4}};
constexpr int kControlsGroupCells = 9;
constexpr int kControlsFullRateGroupCells = 4;
// An exponent, not a factor: 2 stands for 4X, the fastest speed offered while the cap holds.
constexpr int kControlsFullRateCap = 2;
constexpr int kControlsFirstYear = 1970;
// Seconds since 1970 outgrow a signed 32-bit number in January 2038, so 2037 is the last whole
// year that fits.
constexpr int kControlsLastYear = 2037;

constexpr int kControlsSpeedItemWidth = 52;
constexpr int kControlsSpeedItemHeight = 28;

// A menu item keeps room for its check mark and sub-menu arrow, which
// leaves 52 pixels too narrow for "0.25X" or "16X": an item is 52 pixels
// wide, or as wide as its text needs.
void FitSpeedItem(DirectUICore::CMenuElementUI* item) {
  // Automatic width is on only for the measurement, where 9999 leaves the text all the room it
  // wants. It goes off again before the width is fixed, so a need of 61 gives 61 and a need of 40
  // gives 52.
  item->SetAutoCalcWidth(true);
  const SIZE needed = item->EstimateSize(SIZE{9999, kControlsSpeedItemHeight});
  item->SetAutoCalcWidth(false);
  item->SetFixedWidth(std::max(kControlsSpeedItemWidth, static_cast<int>(needed.cx)));
}

}  // namespace

// With no cell selected the list is empty, and the callers' loops do nothing.
std::vector<CReplayWndUI*> CVideoReplayPage::ControlTargets() const {
  std::vector<CReplayWndUI*> targets;
  if (!Synchronous()) {
    if (pCurCell) targets.push_back(pCurCell);
    return targets;
  }
  for (int n = 1; n <= kControlsGroupCells; ++n) {
    if (Cell(n)) targets.push_back(Cell(n));
  }
  return targets;
}

void CVideoReplayPage::PlayCells() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  for (CReplayWndUI* cell : ControlTargets()) {
    player->SetPausePlay(cell->GetHWND(), false, 0);
    cell->PauseReceipt(false);
  }
}

void CVideoReplayPage::PauseCells() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  for (CReplayWndUI* cell : ControlTargets()) {
    player->SetPausePlay(cell->GetHWND(), true, 0);
    cell->PauseReceipt(true);
  }
}

// The selected cell alone decides the direction, and all targets then get the same command. In a
// group, cells that had drifted apart are thus brought back in step.
void CVideoReplayPage::TogglePause() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !pCurCell || PlayState(pCurCell) != em_Playback) return;
  if (player->GetPausePlay(pCurCell->GetHWND()) != 0) {
    PlayCells();
  } else {
    PauseCells();
  }
}

void CVideoReplayPage::CloseCell() {
  // A group is closed as a whole; clearing the one timeline and starting the timer below are for
  // the single cell.
  if (Synchronous()) {
    StopAllCells();
    return;
  }
  if (!pCurCell) return;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopPlayerWindow(pCurCell->GetHWND(), 0);
  ClearCellTimeline(pCurCell);
  StartTimer(kTimerAfterStop, kAfterStopMs);
}

std::vector<std::wstring> CVideoReplayPage::SpeedMenuItems() const {
  const bool fullRate = pFullFrameBox && pFullFrameBox->IsVisible() && pBtnFullFrameRate && pBtnFullFrameRate->IsSelected();
  // The cap needs full frame rate to be switched on and its box visible. In a group it holds for
  // up to 4 cells, otherwise only in the four-screen layout; it leaves five speeds, 0.25X to 4X.
  const bool capped = fullRate && (Synchronous() ? nSplitCount <= kControlsFullRateGroupCells
                                                 : pCurSplitButton == pBtnFourScreen);
  std::vector<std::wstring> names;
  for (const ControlsSpeedRow& row : kControlsSpeeds) {
    if (capped && row.exponent > kControlsFullRateCap) continue;
    names.push_back(row.name);
  }
  return names;
}

void CVideoReplayPage::OnSpeedButton(DirectUICore::TNotifyUI&) {
  if (!pBtnSpeed || !m_pOwner || !m_pPaintManager) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", m_pPaintManager);
  if (!menu->CreateMenu(m_pOwner->GetHWND())) {
    // The menu is deleted by hand only here, where its window could not be created.
    delete menu;
    return;
  }
  const std::wstring inForce = pBtnSpeed->GetText();
  for (const std::wstring& name : SpeedMenuItems()) {
    for (const ControlsSpeedRow& row : kControlsSpeeds) {
      if (name != row.name) continue;
      DirectUICore::CMenuElementUI* item = menu->AddItem(row.name, row.text, kControlsSpeedItemHeight, 0, inForce == row.text);
      if (item) FitSpeedItem(item);
    }
  }
  const RECT& button = pBtnSpeed->GetPos();
  // The position is that of the button within the window, 5 pixels above its top, so it must be
  // turned into screen coordinates before the menu is shown there.
  POINT anchor{button.left, button.top - 5};
  ClientToScreen(m_pOwner->GetHWND(), &anchor);
  menu->ShowAt(anchor, DirectUICore::MENU_ALIGN_RIGHT | DirectUICore::MENU_ALIGN_TOP);
}

void CVideoReplayPage::OnSpeedItem(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  for (const ControlsSpeedRow& row : kControlsSpeeds) {
    if (msg.sender->GetName() == row.name) SetSpeed(row.exponent);
  }
}

// The source and speed menus both report here, so each handler gets every item; OnSpeedItem
// ignores names outside its table.
void CVideoReplayPage::OnMenuItem(DirectUICore::TNotifyUI& msg) {
  OnSourceItem(msg);
  OnSpeedItem(msg);
}

// Cells are handled one after another and the first refusal ends the loop, so cells before it keep
// the new speed. True does not prove a change: it is also returned when a check stops the call or
// there are no targets.
bool CVideoReplayPage::SetSpeed(int exponent) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return false;
  const bool full = pFullFrameBox && pFullFrameBox->IsVisible() && pBtnFullFrameRate && pBtnFullFrameRate->IsSelected();
  const bool synchronous = Synchronous();
  const HWND main = MainWindow();
  for (CReplayWndUI* cell : ControlTargets()) {
    const HWND window = cell->GetHWND();
    PlayWndInfo record{};
    player->GetHwndPlayState(window, &record);
    if (record.hWnd == 0) {
      // An empty cell is normal within a group and is skipped; a single selected cell with nothing
      // playing gets the notice.
      if (synchronous) continue;
      ShowNotifyMsg(LangText("STRING_SLOW_PLAY_FAIL_VEP"), main);
      return false;
    }
    bool cellFull = full;
    if (full) {
      const int check = CheckFullFrameRate(cell, false);
      // 0 ends the call without touching this cell or those after it. 1 lets the speed change go
      // on without full frame rate, for this cell only, since cellFull is set anew for each.
      if (check == 0) return true;
      if (check == 1) cellFull = false;
    } else {
      std::vector<PlayRequest> requests;
      player->GetPlayRequests(&requests, window);
      if (requests.empty()) return false;
      // Cloud recordings and requests without a play time cannot change speed. Recordings from a
      // recorder are refused below with a notice of their own and count as true.
      if (requests.front().nRecordSource == kRecordSourceCloud || requests.front().llPlayTime == 0) {
        ShowNotifyMsg(LangText("STRING_SLOW_PLAY_FAIL_VEP"), main);
        return false;
      }
      if (requests.front().nRecordSource == kRecordSourceRecorder) {
        ShowNotifyMsg(LangText("STRING_MOTION_NO_SPEED"), main);
        return true;
      }
    }
    // A window in audio state 2 is muted before the speed changes, whichever speed was chosen, 1X
    // included.
    if (record.nAudioState == 2) player->SetMuteSpeaker(window, true);
    player->PlaybackControl(window, exponent, cellFull);
    if (!cellFull) {
      ReplayWndList::GetInstance()->Remove(ReplayChannelKey{record.nStoreId, record.nDeviceAutoId, record.nChannelIndex});
    }
  }
  return true;
}

void CVideoReplayPage::ToggleFullFrameRate() {
  if (!pBtnFullFrameRate) return;
  const bool on = pBtnFullFrameRate->IsSelected();
  if (on) ShowNotifyMsg(LangText("STRING_FULL_FRAMERATE_TIP"), MainWindow(), 99, 2);
  if (!Synchronous()) {
    SetFullFrameRate(pCurCell, on);
    return;
  }
  // In a group the switch reaches only cells 1 to 4, fewer than the nine that the other controls
  // act on.
  for (int n = 1; n <= kControlsFullRateGroupCells; ++n) {
    if (Cell(n)) SetFullFrameRate(Cell(n), on);
  }
}

void CVideoReplayPage::OnPlayButton(DirectUICore::TNotifyUI&) { PlayCells(); }
void CVideoReplayPage::OnPauseButton(DirectUICore::TNotifyUI&) { PauseCells(); }
void CVideoReplayPage::OnCloseButton(DirectUICore::TNotifyUI&) { CloseCell(); }
void CVideoReplayPage::OnFullFrameRateButton(DirectUICore::TNotifyUI&) { ToggleFullFrameRate(); }

LRESULT CVideoReplayPage::OnReplayCellSpace(WPARAM, LPARAM, bool& handled) {
  handled = true;
  TogglePause();
  return 0;
}

// --- play time and day

void CVideoReplayPage::ShowTimeDialog() {
  if (!m_pOwner || !pBtnReplayTime) return;
  auto* dialog = new CTimeDlg();
  if (!dialog->Create(m_pOwner->GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return;
  }
  playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  // The dialog opens at the time in the middle of the selected cell's timeline, or at 0 without
  // one.
  dialog->SetTime(scale ? scale->GetCentreTime() : 0);
  const RECT& button = pBtnReplayTime->GetPos();
  // The dialog's corner lies 250 pixels left of the button's right edge and 160 above its top: a
  // button with right 900 and top 700 gives 650, 540.
  POINT corner{button.right - 250, button.top - 160};
  ClientToScreen(m_pOwner->GetHWND(), &corner);
  SetWindowPos(dialog->GetHWND(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog->ShowWindow(true, true);
}

void CVideoReplayPage::OnTimeEntered(const LocalSystemTime& entered) {
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%.2d:%.2d:%.2d", entered.wHour, entered.wMinute, entered.wSecond);
  if (pBtnReplayTime) {
    pBtnReplayTime->SetText(text);
    pBtnReplayTime->SetToolTip(text);
  }
  const uint32_t t = static_cast<uint32_t>(LocalTimeToUnixTime(entered));
  if (Synchronous()) {
    for (int n = 1; n <= kControlsGroupCells; ++n) {
      if (playback::CReplayScaleUI* scale = Scale(n)) scale->SetDayTime(t);
    }
  } else if (pCurCell) {
    if (playback::CReplayScaleUI* scale = Scale(pCurCell->cellIndex)) scale->SetDayTime(t);
  }
  // The timelines are moved before play is asked for. Without a selected cell the number passed is
  // 0, which is no cell of the grid.
  PlayAtTime(pCurCell ? pCurCell->cellIndex : 0, t);
}

void CVideoReplayPage::OnDatePicked(const LocalSystemTime& date) {
  LocalSystemTime midnight = date;
  midnight.wHour = midnight.wMinute = midnight.wSecond = 0;
  ShowCalendarDate(midnight, false);
  playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  // Only the year is limited: 2040 becomes 2037, while month and day pass unchanged.
  const int year = std::clamp<int>(date.wYear, kControlsFirstYear, kControlsLastYear);
  // The calendar is given midnight, but the timeline's centre time goes into t, so that a new day
  // need not start at 00:00.
  const uint32_t t = calendar_strip::DayAtTimeOf(year, date.wMonth, date.wDay, scale ? scale->GetCentreTime() : 0);
  if (scale) scale->SetDayTime(t);
  ReloadRecordsForDay(t);
}

void CVideoReplayPage::OnReplayTimeButton(DirectUICore::TNotifyUI&) { ShowTimeDialog(); }

void CVideoReplayPage::OnDateSelected(DirectUICore::TNotifyUI&) {
  if (!pCalendar) return;
  OnDatePicked(CalendarDay(pCalendar->GetSelectedDate()));
}

LRESULT CVideoReplayPage::OnReplayTime(WPARAM wParam, LPARAM, bool& handled) {
  const auto* entered = reinterpret_cast<const LocalSystemTime*>(wParam);
  if (!entered) return 0;
  handled = true;
  // Copied first, so that the sender's record is not read again while the play calls run.
  const LocalSystemTime copy = *entered;
  OnTimeEntered(copy);
  return 0;
}
