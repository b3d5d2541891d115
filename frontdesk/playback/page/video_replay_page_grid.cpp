// The page's grid: the selected cell, the splits 1/4/9/16/25, the resize
// rule, stopping every cell and closing one.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>

#include "base/helpers/local_date.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"

namespace {

constexpr int kReplayGridUsageEvent = 6000015;
// CloseInSyncGroup stops one cell on its own only while nSyncCount is above this; at 2 or fewer it
// asks about ending the whole group instead.
constexpr int kReplayLeastSyncCells = 2;
// The timeline column shows four rows of 26 pixels; fewer timelines share
// its height, so no empty band is left under them.
constexpr int kScaleColumnRows = 4;
constexpr int kScaleRowHeight = 26;
// Indexed by source - 1, so the order has to follow the kSource values from kSourceAll to
// kSourceLocal. SourceOfButton and SetSourceButton both rely on it.
const char* const kReplaySourceKeys[] = {"STRING_ALL_VEP", "STRING_CLOUD_VEP", "STRING_LOCAL_VEP"};

// Finds the smallest side whose square holds count, capped at 5: 4 gives 2, 5 gives 3, 16 gives 4.
// A count of 1 or less gives 1.
int ReplayGridSide(int count) {
  int side = 1;
  while (side < 5 && side * side < count) ++side;
  return side;
}

}  // namespace

// The cell must not be null: SelectCell and SetSplit check it before calling. The
// kTimerCellSelected timer is left to those callers.
void CVideoReplayPage::MakeCurrent(CReplayWndUI* cell) {
  // The old cell and its timeline lose their selection before pCurCell is overwritten, because
  // afterwards nothing here would lead back to them.
  if (pCurCell) {
    pCurCell->SetSelected(false);
    if (playback::CReplayScaleUI* scale = Scale(pCurCell->cellIndex)) {
      scale->SetSelected(false);
      scale->ResetDC();
    }
  }
  pCurCell = cell;
  cell->SetSelected(true);
  if (playback::CReplayScaleUI* scale = Scale(cell->cellIndex)) {
    scale->SetSelected(true);
    scale->ResetDC();
  }
  const HWND window = cell->GetHWND();
  ReplayWndList::GetInstance()->current = window;
  const HWND main = MainWindow();
  if (!main) return;
  const AppContext* context = GetAppContext();
  // Posted, not sent, so selecting a cell does not wait for the main window to handle it. The
  // pause state goes out only while nSyncPlayback is 0; the talk state goes out in every mode.
  if (context && context->nSyncPlayback == 0) PostMessageW(main, WM_UI_PAUSE_STATE, reinterpret_cast<WPARAM>(window), 0);
  PostMessageW(main, WM_UI_TALK_STATE, reinterpret_cast<WPARAM>(window), 0);
}

void CVideoReplayPage::SelectCell(CReplayWndUI* cell) {
  if (!cell) return;
  // Selecting the current cell again skips the switch and the timer, but still refreshes the
  // source button, the date and the time below.
  if (cell != pCurCell) {
    MakeCurrent(cell);
    StartTimer(kTimerCellSelected, kCellSelectedMs);
  }
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  if (scale) SetSourceButton(scale->GetSourceMode());
  // Kept from before ShowCellDay, which can move the timeline; the comparison further down uses it
  // to tell whether the centre really moved.
  const uint32_t centre = scale ? scale->GetCentreTime() : 0;
  const AppContext* context = GetAppContext();
  const int mode = context ? context->nSyncPlayback : 0;
  if (mode != 2) ShowCellDay(0);
  // Has to follow ShowCellDay, so that the group's timelines take over the zoom and centre time it
  // has just set.
  if (mode != 0) CopyCurrentScaleToGroup();
  ShowPlayTime(0);
  // The button was set from this timeline's own mode above, so this applies the same source again
  // once the timeline stands at another time.
  if (scale && !scale->GetDeviceSn().empty() && scale->GetCentreTime() != centre) scale->SetSourceMode(SourceOfButton());
  ScrollScaleIntoView();
  if (pScaleBody) pScaleBody->Invalidate();
}

void CVideoReplayPage::ShowPlayTime(uint32_t t) {
  // Zero asks for the current timeline's centre time. Without a current cell or timeline it stays
  // 0 and is converted like any other time.
  if (t == 0 && pCurCell) {
    if (playback::CReplayScaleUI* scale = Scale(pCurCell->cellIndex)) t = scale->GetCentreTime();
  }
  LocalSystemTime local{};
  UnixTimeToLocalTime(t, &local);
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%.2d:%.2d:%.2d", local.wHour, local.wMinute, local.wSecond);
  if (!pBtnReplayTime) return;
  pBtnReplayTime->SetText(text);
  pBtnReplayTime->SetToolTip(text);
}

void CVideoReplayPage::ClearPendingPlay(int index) {
  // Index 0 stands for every cell: it stops the shared timer and resets whole entries. A single
  // cell only loses its pendingTime, and the timer keeps running for the others. Other indexes are
  // ignored.
  if (index == 0) {
    StopTimer(kTimerPendingPlay);
    for (PendingPlay& entry : pendingPlay) entry = PendingPlay{};
  } else if (index >= 1 && index <= kCells) {
    pendingPlay[index].pendingTime = 0;
  }
}

// The button's text is the stored choice. A missing button, or a text matching none of the three
// sources, counts as kSourceAll.
int CVideoReplayPage::SourceOfButton() const {
  const std::wstring text = pBtnVideoSource ? pBtnVideoSource->GetText() : std::wstring();
  for (int source = kSourceAll; source <= kSourceLocal; ++source) {
    if (text == LangText(kReplaySourceKeys[source - 1])) return source;
  }
  return kSourceAll;
}

// By key: the button follows a language switch, and SourceOfButton, which
// compares its text in the language shown, still reads the source picked.
void CVideoReplayPage::SetSourceButton(int source) {
  if (!pBtnVideoSource || source < kSourceAll || source > kSourceLocal) return;
  pBtnVideoSource->SetText(LangKey(kReplaySourceKeys[source - 1]));
}

// --- splits

DirectUICore::CControlUI* CVideoReplayPage::SplitButtonOf(int count) const {
  switch (count) {
    case 1: return pBtnOneScreen;
    case 4: return pBtnFourScreen;
    case 9: return pBtnNineScreen;
    case 16: return pBtnSixteenScreen;
    default: return pBtnTwentyFiveScreen;
  }
}

void CVideoReplayPage::OnSplitButton(DirectUICore::TNotifyUI& msg) {
  for (int count : {1, 4, 9, 16, 25}) {
    // The null check matters because SplitButtonOf may return a null button, which would otherwise
    // equal a null sender.
    if (msg.sender && msg.sender == SplitButtonOf(count)) SetSplit(count);
  }
}

void CVideoReplayPage::ShowCellRow(int number, bool shown, int scaleHeight) {
  if (CReplayWndUI* cell = Cell(number)) cell->SetVisible(shown);
  if (playback::CReplayScaleUI* scale = Scale(number)) {
    scale->SetVisible(shown);
    scale->SetFixedHeight(scaleHeight);
  }
}

void CVideoReplayPage::SetSplit(int count) {
  nSplitCount = count;
  // The expansion ends before FitCellHeights runs; with pExpandedCell still set, that method would
  // go back to one column and size only that cell.
  if (pExpandedCell) {
    pExpandedCell->expanded = false;
    pExpandedCell = nullptr;
  }
  if (count == 4 || count == 9) ReportStatisticsEvent(kReplayGridUsageEvent);
  if (pCurSplitButton) pCurSplitButton->SetEnabled(true);
  pCurSplitButton = SplitButtonOf(count);
  if (pCurSplitButton) pCurSplitButton->SetEnabled(false);
  if (pFullFrameBox) pFullFrameBox->SetVisible(false);
  if (pLayout) {
    const int side = ReplayGridSide(count);
    pLayout->SetColumns(side);
    FitCellHeights();
    // The column is 26 * 4 = 104 pixels high: one timeline gets all 104, four get 26 each, and 9,
    // 16 or 25 are clamped to 4 and also get 26.
    const int scaleHeight = kScaleRowHeight * kScaleColumnRows / std::clamp(count, 1, kScaleColumnRows);
    for (int n = 1; n <= kCells; ++n) ShowCellRow(n, n <= count, scaleHeight);
    pLayout->NeedUpdate();
  }
  if (pScaleBody) pScaleBody->NeedUpdate();
  if (count == 4) CapSpeedAtFullFrameRate();
  // The rest serves the single view, where cell 1 is the only one shown and therefore has to be
  // the current one.
  if (count != 1) return;
  if (CReplayWndUI* first = Cell(1); first && first != pCurCell) MakeCurrent(first);
  StartTimer(kTimerCellSelected, kCellSelectedMs);
  UpdateFullFrameRateBox();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !pCurCell) return;
  PlayWndInfo record{};
  player->GetHwndPlayState(pCurCell->GetHWND(), &record);
  if (record.emState == em_Playback && record.nAudioState == 1) player->SetMixMuteSpeaker(pCurCell->GetHWND(), false);
}

void CVideoReplayPage::SetSplitForCount(int count) {
  // Rounds up to the next split that holds count: 5 gives nine cells, 17 gives twenty-five, and 0
  // gives one.
  if (count <= 1) {
    SetSplit1();
  } else if (count <= 4) {
    SetSplit4();
  } else if (count <= 9) {
    SetSplit9();
  } else if (count <= 16) {
    SetSplit16();
  } else {
    SetSplit25();
  }
  if (m_pRoot) m_pRoot->Invalidate();
}

// Also runs inside the layout pass that gave the grid its new size, before
// the tile layout places the cells, so the heights apply in that pass.
void CVideoReplayPage::FitCellHeights() {
  if (!pLayout) return;
  if (pExpandedCell) {
    pLayout->SetColumns(1);
    pExpandedCell->SetFixedHeight(std::max(1, pLayout->GetHeight()));
    return;
  }
  const int side = ReplayGridSide(nSplitCount);
  // The gaps between rows come off before dividing: a height of 608 with 3 rows and a padding of 4
  // gives (608 - 8) / 3 = 200. The lower bound of 1 covers a grid that has no height yet.
  const int height = std::max(1, (pLayout->GetHeight() - (side - 1) * pLayout->GetChildPadding()) / side);
  for (int n = 1; n <= kCells && n <= nSplitCount; ++n) {
    if (CReplayWndUI* cell = Cell(n)) cell->SetFixedHeight(height);
  }
}

// The grid's height is known only once the window laid the page out, so
// the layout runs first and the cells' heights follow from it.
void CVideoReplayPage::ApplyResizeRule() {
  if (!m_pRoot || !m_pRoot->IsVisible() || !m_pPaintManager) return;
  m_pPaintManager->NeedUpdate();
  m_pPaintManager->UpdateLayout();
  // An expanded cell is handled apart, because SetSplit would end its expansion on a mere resize.
  if (pExpandedCell && pLayout) {
    pLayout->SetColumns(1);
    pExpandedCell->SetFixedHeight(pLayout->GetHeight());
  } else {
    for (int count : {1, 4, 9, 16, 25}) {
      // The disabled split button tells which split is active; setting that split again recomputes
      // columns and heights from the new size.
      if (pCurSplitButton && pCurSplitButton == SplitButtonOf(count)) SetSplit(count);
    }
  }
  // A second pass, since the heights just set take effect on screen only when the layout runs
  // again.
  m_pPaintManager->NeedUpdate();
  m_pPaintManager->UpdateLayout();
}

// --- stopping

void CVideoReplayPage::OnStopAll(DirectUICore::TNotifyUI&) { StopAllCells(); }

void CVideoReplayPage::StopAllCells() {
  ReplayWndList* list = ReplayWndList::GetInstance();
  list->nSyncCount = 0;
  list->StopAll();
  for (int n = 1; n <= kCells; ++n) {
    // Cells still waiting to play are released too, and the pending plays are cleared below, so
    // that none of them starts after the stop.
    if (CReplayWndUI* cell = Cell(n)) cell->StopWaiting();
  }
  ClearPendingPlay(0);
  StartTimer(kTimerAfterStop, kAfterStopMs);
}

void CVideoReplayPage::CloseVideo(int number) {
  CReplayWndUI* cell = Cell(number);
  if (!cell) return;
  if (Synchronous()) {
    CloseInSyncGroup(cell, number);
    return;
  }
  ReplayWndList::GetInstance()->StopWindow(cell->GetHWND());
  cell->StopWaiting();
  ClearPendingPlay(number);
}

void CVideoReplayPage::CloseInSyncGroup(CReplayWndUI* cell, int number) {
  ReplayWndList* list = ReplayWndList::GetInstance();
  if (list->nSyncCount > kReplayLeastSyncCells) {
    list->StopWindow(cell->GetHWND());
    ClearPendingPlay(number);
    cell->SetScaleDeviceSn(std::string());
    if (playback::CReplayScaleUI* scale = Scale(number)) {
      scale->ResetSegmentStates();
      scale->ResetDC();
    }
    cell->Invalidate();
    return;
  }
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.okText = LangText("STRING_SYNC_REPLAY_GO_ON");
  box.cancelText = LangText("STRING_SYNC_REPLAY_CLOSE");
  const HWND main = MainWindow();
  box.SetMsgInfo(MsgBoxParam{LangText("STRING_MIN_SYN_PLAYBACK_VEP"), LangText("STRING_TIP"), main, 1});
  // If the dialog cannot be created, nothing is stopped and the group plays on.
  if (!box.Create(main, LangText("STRING_TIP").c_str(), WS_POPUP, WS_EX_TOOLWINDOW)) return;
  box.CenterWindow();
  // A result of 1 keeps the group as it is, including the cell that was to be closed; any other
  // result stops all cells.
  if (box.ShowModal() == 1) return;
  list->nSyncCount = 0;
  list->StopAll();
  ClearPendingPlay(0);
}
