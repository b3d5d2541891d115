// The page's frame: construction from VideoReplay_Page.xml, the notification
// and message dispatch, and the page-level messages.
#include "playback/page/video_replay_page.h"

#include <apigate/cash_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <cwchar>
#include <map>
#include <string>

#include "playback/calendar_strip.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/scale_time_tip_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"
#include "ui/lang_text.h"

namespace {

constexpr wchar_t kZeroPlayTime[] = L"00:00:00";

// Makes the numbered control names of the layout: L"BtnReDay" and 7 give L"BtnReDay7".
std::wstring ReplayPageNumbered(const wchar_t* prefix, int number) { return prefix + std::to_wstring(number); }

}  // namespace

// Makes the page's own two control classes by the name used in the layout, whatever its letter
// case. The new control belongs to the caller, and null means the name is not one of the page's.
DirectUICore::CControlUI* CreateReplayPageControl(const wchar_t* className) {
  if (!className) return nullptr;
  if (wcscasecmp(className, L"ReplayWnd") == 0) return new CReplayWndUI();
  if (wcscasecmp(className, L"ReplayScale") == 0) return new playback::CReplayScaleUI();
  return nullptr;
}

// The two month arrows and the 31 day buttons share one handler, as do the five split buttons, so
// the sender is what tells them apart. A new button needs its own line here, even when its handler
// exists.
UI_BEGIN_EVENT_TABLE(CVideoReplayPage, CBasePage)
  UI_ON_NOTIFY(L"click", L"BtnReStopAll", OnStopAll)
  UI_ON_NOTIFY(L"click", L"BtnReOneScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnReFourScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnReNineScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnReSixteenScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnReTwentyFiveScreen", OnSplitButton)
  UI_ON_NOTIFY(L"timer", L"VideoReplayLayout", OnLayoutTimer)
  UI_ON_NOTIFY(L"showwindow", L"VideoReplayPage", OnPageShown)
  UI_ON_NOTIFY(L"click", L"BtnReMonthLeft", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReMonthRight", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay1", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay2", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay3", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay4", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay5", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay6", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay7", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay8", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay9", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay10", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay11", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay12", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay13", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay14", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay15", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay16", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay17", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay18", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay19", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay20", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay21", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay22", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay23", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay24", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay25", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay26", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay27", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay28", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay29", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay30", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnReDay31", OnDayButton)
  UI_ON_NOTIFY(L"click", L"BtnRescaleTip", OnRescaleTip)
  UI_ON_MESSAGE(WM_SIZE, OnSize)
  UI_ON_MESSAGE(WM_UI_PAGE_REFRESH, OnPageRefresh)
  UI_ON_MESSAGE(WM_UI_TAB_CHANGED, OnTabChanged)
  // Cell tools, point-of-sale search, local recording, downloads, the store
  // check and heat areas.
  UI_ON_NOTIFY(L"click", L"BtnReplaySpeak", OnSpeakButton)
  UI_ON_NOTIFY(L"valuechanged", L"ReplayVolumnSlider", OnVolumeChanged)
  UI_ON_NOTIFY(L"click", L"BtnReplayScale", OnZoomButton)
  UI_ON_NOTIFY(L"click", L"BtnReplayFull", OnFullButton)
  UI_ON_NOTIFY(L"click", L"BtnReplaySnapShot", OnSnapShotButton)
  UI_ON_NOTIFY(L"click", L"BtnReplayReportEvent", OnReportEventButton)
  UI_ON_NOTIFY(L"click", L"BtnReplayCreateEvent", OnCreateEventButton)
  UI_ON_MESSAGE(WM_UI_TALK_STATE, OnTalkState)
  UI_ON_MESSAGE(WM_UI_PAGE_FULLSCREEN, OnPageFullScreen)
  UI_ON_NOTIFY(L"click", L"BtnVideoDownLoad", OnDownloadButton)
  UI_ON_NOTIFY_TYPE(L"itemclick", OnDownloadMenuItem)
  UI_ON_NOTIFY(L"click", L"BtnReplayCheck", OnCheckButton)
  UI_ON_NOTIFY(L"click", L"BtnHotArea", OnHotAreaButton)
  UI_ON_MESSAGE(WM_UI_WIDGET_STATE_REPLAY, OnWidgetState)
  UI_ON_MESSAGE(WM_UI_RIGHT_TIP_REPLAY, OnRightTip)
  UI_ON_MESSAGE(WM_UI_HOT_DEVICES, OnHotDevices)
  UI_ON_MESSAGE(WM_UI_HOT_KELIU, OnHotKeliu)
  UI_ON_MESSAGE(WM_UI_HOT_AREA, OnHotArea)
  // Record source, play controls and the two playback modes.
  UI_ON_NOTIFY(L"click", L"BtnReVideoSource", OnSourceButton)
  UI_ON_NOTIFY_TYPE(L"itemclick", OnMenuItem)
  UI_ON_NOTIFY(L"click", L"BtnMuliPlayback", OnMultiPlaybackButton)
  UI_ON_NOTIFY(L"click", L"BtnSynPlayback", OnSyncPlaybackButton)
  UI_ON_NOTIFY(L"click", L"BtnReplayPlay", OnPlayButton)
  UI_ON_NOTIFY(L"click", L"BtnRePause", OnPauseButton)
  UI_ON_NOTIFY(L"click", L"BtnReClose", OnCloseButton)
  UI_ON_NOTIFY(L"click", L"BtnReSpeed", OnSpeedButton)
  UI_ON_NOTIFY(L"click", L"BtnFullFrameRate", OnFullFrameRateButton)
  // Opening devices and the player module's relayed play events.
  UI_ON_MESSAGE(WM_UI_OPEN_REPLAY, OnOpenReplay)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DRAGENTER, OnReplayDragEnter)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DRAGOVER, OnReplayDragOver)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DRAGLEAVE, OnReplayDragLeave)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DROP, OnReplayDrop)
  UI_ON_MESSAGE(WM_UI_STREAM_LIMIT, OnStreamLimit)
  UI_ON_MESSAGE(WM_UI_MSGBOX_REPLAY, OnMsgBoxStop)
  UI_ON_MESSAGE(WM_UI_MSGBOX_REPLAY2, OnMsgBoxRestore)
  UI_ON_MESSAGE(WM_UI_DEVICE_TOKEN, OnDeviceToken)
  UI_ON_MESSAGE(WM_UI_PLAY_STARTED, OnPlayStarted)
  UI_ON_MESSAGE(WM_UI_PLAY_START_RESULT, OnPlayStartResult)
  UI_ON_MESSAGE(WM_UI_PLAYER_LOADING, OnPlayerLoading)
  UI_ON_MESSAGE(WM_UI_PLAY_WAITING, OnPlayWaiting)
  UI_ON_MESSAGE(WM_UI_NETWORK_DATA_FAILED, OnNetworkDataFailed)
  UI_ON_MESSAGE(WM_UI_PLAYER_LOADED, OnPlayerLoaded)
  UI_ON_MESSAGE(WM_UI_PLAY_FAILED, OnPlayFailed)
  UI_ON_MESSAGE(WM_UI_REPLAY_RECORDS_KNOWN, OnRecordsKnown)
  UI_ON_MESSAGE(WM_UI_REPLAY_STATE, OnReplayState)
  UI_ON_MESSAGE(WM_UI_PAUSE_STATE, OnPauseState)
  UI_ON_MESSAGE(WM_UI_PLAY_SPEED_RESULT, OnSpeedResult)
  UI_ON_MESSAGE(WM_UI_CELL_FULLSCREEN, OnCellFullScreen)
  UI_ON_MESSAGE(WM_UI_REPLAY_CELL_CLOSED, OnReplayCellSpace)
  UI_ON_MESSAGE(WM_UI_REPLAY_TIME, OnReplayTime)
  UI_ON_MESSAGE(WM_UI_HLS_NO_FRAME, OnHlsNoFrame)
  UI_ON_MESSAGE(WM_UI_REPLAY_LOADING, OnReplayLoading)
  UI_ON_NOTIFY(L"click", kTymbrAudioButton, OnTymbrAudioButton)
  UI_ON_NOTIFY(L"click", L"BtnReplayTime", OnReplayTimeButton)
  UI_ON_NOTIFY(L"itemselect", L"BtnDate", OnDateSelected)
UI_END_EVENT_TABLE()

CVideoReplayPage::CVideoReplayPage() = default;

// The size handler holds a pointer to this page and the timer is tied to the layout, so both are
// removed here, or they could still fire for a page that is gone. The tip's window is destroyed
// before its object, which serves the window's messages.
CVideoReplayPage::~CVideoReplayPage() {
  if (pLayout && layoutSizeKey) pLayout->RemoveSizeHandler(layoutSizeKey);
  ForgetFittedRows();
  if (m_pPaintManager && pLayout) m_pPaintManager->KillTimer(pLayout);
  if (pTimeTipDlg) {
    if (pTimeTipDlg->GetHWND()) DestroyWindow(pTimeTipDlg->GetHWND());
    delete pTimeTipDlg;
  }
}

// Searches only below the page's own root, and gives null for every name until InitPage has set
// that root.
DirectUICore::CControlUI* CVideoReplayPage::FindControl(const wchar_t* name) const {
  return m_pRoot ? m_pRoot->FindSubControl(name) : nullptr;
}

void CVideoReplayPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                DirectUICore::CPaintManagerUI* paintManager) {
  // Stored before anything else, because FindControl and the two parts reach the page's controls
  // and paint manager through these members. Without a root or paint manager nothing more is set
  // up, and the control pointers stay as they were.
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  if (!root || !paintManager) return;
  pAppContainer = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ReplayAppContainer"));
  pCalendar = dynamic_cast<DirectUICore::CCalendarUI*>(FindControl(L"BtnDate"));
  pLbMonth = FindControl(L"LbReMonth");
  FindFittedRows();
  for (int day = 1; day <= 31; ++day) {
    // Day numbers start at 1 and the array at 0, so BtnReDay31 is kept in slot 30. A missing or
    // different control leaves null in its slot.
    pBtnDay[day - 1] = dynamic_cast<DirectUICore::COptionUI*>(FindControl(ReplayPageNumbered(L"BtnReDay", day).c_str()));
  }
  pScaleBody = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"scaleBody"));
  pBtnVideoSource = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnReVideoSource"));
  pBtnVideoDownLoad = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnVideoDownLoad"));
  pBtnReplayTime = FindControl(L"BtnReplayTime");
  ShowCalendarDate(calendar_strip::Today(), true);
  if (pBtnReplayTime) {
    pBtnReplayTime->SetText(kZeroPlayTime);
    pBtnReplayTime->SetToolTip(kZeroPlayTime);
  }
  // Has to run before FindCells, since it finds pLayout and the cells are searched for inside that
  // layout.
  FindToolRow();
  posSearch_.InitPosRegion();
  CreateTimeTip();
  FindCells();
  // The first cell is selected before ShowCellDay(0) below, because 0 stands for the centre of the
  // selected cell's timeline.
  if (CReplayWndUI* first = Cell(1)) {
    first->SetVisible(true);
    MakeCurrent(first);
  }
  ShowCellDay(0);
  pListenBar = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"tymbrAudio"));
  pScaleTip = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"VtScaleTip"));
  SetSplit1();
}

void CVideoReplayPage::FindToolRow() {
  recording_.Init();
  pBtnReplaySpeak = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnReplaySpeak"));
  if (pBtnReplaySpeak) pBtnReplaySpeak->Selected(true, false);
  pVolumeSlider = dynamic_cast<DirectUICore::CSliderUI*>(FindControl(L"ReplayVolumnSlider"));
  if (pVolumeSlider) pVolumeSlider->SetEnabled(false);
  pBtnReplayFull = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnReplayFull"));
  pBtnReplayScale = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnReplayScale"));
  if (pBtnReplayScale) {
    pBtnReplayScale->Selected(true, false);
    pBtnReplayScale->SetToolTip(LangText("STRING_DIGITAL_ZOOM_TIP"));
  }
  pBtnStopAll = FindControl(L"BtnReStopAll");
  pBtnOneScreen = FindControl(L"BtnReOneScreen");
  pBtnFourScreen = FindControl(L"BtnReFourScreen");
  pBtnNineScreen = FindControl(L"BtnReNineScreen");
  pBtnSixteenScreen = FindControl(L"BtnReSixteenScreen");
  pBtnTwentyFiveScreen = FindControl(L"BtnReTwentyFiveScreen");
  pBtnPlay = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnReplayPlay"));
  pBtnPause = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnRePause"));
  pBtnClose = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnReClose"));
  pBtnSpeed = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnReSpeed"));
  pFullFrameBox = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htFullFrameRate"));
  pBtnFullFrameRate = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnFullFrameRate"));
  // Space pauses and plays through the page; it must not also click these.
  for (DirectUICore::CButtonUI* button : {pBtnPlay, pBtnPause, pBtnClose, pBtnSpeed,
                                          static_cast<DirectUICore::CButtonUI*>(pBtnFullFrameRate)}) {
    if (button) button->SetNotOnSpace(true);
  }
  pLayout = dynamic_cast<DirectUICore::CTileLayoutUI*>(FindControl(L"VideoReplayLayout"));
  // The key is kept because the destructor needs it to remove the handler. A change of the
  // layout's size fits the cell heights again.
  if (pLayout) layoutSizeKey = pLayout->AddSizeHandler([this](DirectUICore::CControlUI&) { FitCellHeights(); });
  pBtnMultiPlayback = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnMuliPlayback"));
  pBtnSyncPlayback = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnSynPlayback"));
  pBtnReplayCheck = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnReplayCheck"));
  pLbReCheckShow = FindControl(L"lbReCheckShow");
  pBtnHotArea = FindControl(L"BtnHotArea");
}

// A tip window that could not be created leaves a null pointer; showing and hiding both test for
// it, so the timelines then work without a time tip.
void CVideoReplayPage::CreateTimeTip() {
  pTimeTipDlg = new CScaleTimeTipDlg();
  const HWND owner = m_pOwner ? m_pOwner->GetHWND() : nullptr;
  if (!pTimeTipDlg->Create(owner, L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete pTimeTipDlg;
    pTimeTipDlg = nullptr;
  }
}

// Cells and timelines are stored under their number, 1 to 25, so slot 0 stays unused. A timeline
// is set up even when its cell is missing, but a missing cell enters neither the window list nor
// the map.
void CVideoReplayPage::FindCells() {
  std::vector<HWND> windows;
  PlayWndCellMap cellMap;
  for (int n = 1; n <= kCells; ++n) {
    auto* cell = pLayout ? dynamic_cast<CReplayWndUI*>(pLayout->FindSubControl(ReplayPageNumbered(L"ReplayWnd", n)))
                         : nullptr;
    auto* scale = dynamic_cast<playback::CReplayScaleUI*>(FindControl(ReplayPageNumbered(L"scale", n).c_str()));
    cells_[n] = cell;
    scales_[n] = scale;
    if (scale) {
      scale->SetWindowNumber(n);
      scale->SetClipRecent(true);
    }
    if (!cell) continue;
    cell->AttachScale(scale);
    cell->cellIndex = n;
    windows.push_back(cell->GetHWND());
    cellMap[cell->GetHWND()] = n;
  }
  // List position and cell number can differ. If ReplayWnd3 is missing, the window of cell 4 sits
  // at position 2 of the list, while the map still gives 4, so the number should be taken from the
  // map.
  ReplayWndList::GetInstance()->windows = windows;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SetReplayWndMap(cellMap);
}

CReplayWndUI* CVideoReplayPage::Cell(int number) const {
  return number >= 1 && number <= kCells ? cells_[number] : nullptr;
}

playback::CReplayScaleUI* CVideoReplayPage::Scale(int number) const {
  return number >= 1 && number <= kCells ? scales_[number] : nullptr;
}

// The recording part asks this before telling the user that a recording ended.
bool CVideoReplayPage::GridShown() const { return pLayout && pLayout->IsVisible(); }

HWND CVideoReplayPage::MainWindow() const {
  const AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

bool CVideoReplayPage::Synchronous() const {
  const AppContext* context = GetAppContext();
  return context && context->nSyncPlayback != 0;
}

// A value of 1 makes Synchronous true and this false; only 2 makes both true. Without a context
// both are false.
bool CVideoReplayPage::SyncPlaying() const {
  const AppContext* context = GetAppContext();
  return context && context->nSyncPlayback == 2;
}

// Asks the player module on each call and keeps no copy, so the answer is current. A missing cell
// or module counts as not playing.
int CVideoReplayPage::PlayState(const CReplayWndUI* cell) const {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return em_NoPlay;
  PlayWndInfo record{};
  player->GetHwndPlayState(const_cast<CReplayWndUI*>(cell)->GetHWND(), &record);
  return record.emState;
}

// Collects the windows of the cells that play, in cell order. The caller's list is replaced, not
// added to, and null may be passed when only the number is wanted.
size_t CVideoReplayPage::GetCellWindows(std::vector<HWND>* out) const {
  std::vector<HWND> windows;
  for (int n = 1; n <= kCells; ++n) {
    CReplayWndUI* cell = Cell(n);
    if (cell && PlayState(cell) != em_NoPlay) windows.push_back(cell->GetHWND());
  }
  if (out) *out = windows;
  return windows.size();
}

void CVideoReplayPage::SetFullScreenMark(bool on) { ReplayWndList::GetInstance()->pageFullScreen = on ? 1 : 0; }

// --- notifications

bool CVideoReplayPage::Notify(DirectUICore::TNotifyUI& msg) {
  // Returning true ends this notification here, so neither the parts nor CBasePage get to see it.
  if (msg.type == L"ChangeFullScreen") return true;
  // The live page's cells send notifications of the same names.
  if (dynamic_cast<CReplayWndUI*>(msg.sender)) {
    if (msg.type == L"closevideo" || msg.type == L"ExpandScreen" || msg.type == L"CancelExpandScreen" ||
        msg.type == L"CancelFullScreen" || msg.type == L"VideoSelect") {
      // The answer is returned even when it is false, so these cell notifications do not reach the
      // parts or CBasePage either way.
      return NotifyCell(msg);
    }
  }
  if (msg.type == L"scale_timetipshow" || msg.type == L"scale_timetiphide" || msg.type == L"scale_timechangedmove" ||
      msg.type == L"scale_scalezoom") {
    // Only the two tip notifications end here; a move or a zoom gives false and goes on down to
    // the parts and CBasePage.
    if (NotifyScale(msg)) return true;
  }
  if (msg.type == L"StartSynPlayback") {
    // Synchronous playback starts from the centre of the selected cell's timeline, or from 0 when
    // no cell is selected or it has no timeline.
    playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
    PlayAtTime(1, scale ? scale->GetCentreTime() : 0);
    return true;
  }
  if (msg.type == L"scale_timechangedfinish" || msg.type == L"scale_dbclick_seek") {
    // The timeline sends the chosen time in wParam, and its lParam becomes the first argument of
    // PlayAtTime.
    PlayAtTime(static_cast<int>(msg.lParam), static_cast<uint32_t>(msg.wParam));
    ShowPlayTime(0);
    return true;
  }
  // The tip closes when its button loses the focus. There is no return, so the parts and CBasePage
  // still learn of the lost focus.
  if (msg.type == L"killfocus" && msg.sender && msg.sender == FindControl(L"BtnRescaleTip") && pScaleTip) {
    pScaleTip->SetVisible(false);
  }
  if (msg.type == L"mouseenter" || msg.type == L"mouseleave") NotifyListenBar(msg);
  // The first to return true ends the search: recording, then the order search, then the base
  // class. A control name handled in a part's table therefore wins over the same name in the
  // page's.
  return recording_.Notify(msg) || posSearch_.Notify(msg) || CBasePage::Notify(msg);
}

// Notify calls this only for a sender that is a playback cell, so `cell` is not null here. Closing
// passes wParam on to CloseVideo and takes any value but 0; the others are accepted only with a
// wParam of 1.
bool CVideoReplayPage::NotifyCell(DirectUICore::TNotifyUI& msg) {
  auto* cell = dynamic_cast<CReplayWndUI*>(msg.sender);
  if (msg.type == L"closevideo") {
    if (msg.wParam == 0) return false;
    CloseVideo(static_cast<int>(msg.wParam));
    return true;
  }
  if (msg.wParam != 1) return false;
  if (msg.type == L"ExpandScreen") {
    // ExpandCell takes no argument, so the member must name the cell before the call. The way back
    // is the reverse: the cell is restored first and the member cleared last.
    pExpandedCell = cell;
    ExpandCell();
    cell->expanded = true;
  } else if (msg.type == L"CancelExpandScreen") {
    RestoreExpandedCell();
    if (pExpandedCell) pExpandedCell->expanded = false;
    pExpandedCell = nullptr;
  } else if (msg.type == L"CancelFullScreen") {
    CancelFullScreen();
  } else {
    // VideoSelect is the only type left at this point. Choosing a cell also closes the listen bar
    // if it is open.
    SelectCell(cell);
    if (pListenBar && pListenBar->IsVisible()) HideListenBar();
  }
  return true;
}

// Ends the full screen of a cell and clears the shared mark, each on its own, so a call with
// neither set does nothing.
void CVideoReplayPage::CancelFullScreen() {
  if (pFullScreenCell) {
    pFullScreenCell->SetFullScreen(false);
    pFullScreenCell = nullptr;
  }
  ReplayWndList* list = ReplayWndList::GetInstance();
  if (list->cellFullScreen) {
    // Cleared before the message goes out: SendMessageW returns only after the main window has
    // handled it, and its handler should already find the mark gone.
    list->cellFullScreen = 0;
    if (const HWND main = MainWindow()) SendMessageW(main, WM_UI_PAGE_FULLSCREEN, 1, 0);
  }
}

bool CVideoReplayPage::NotifyScale(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"scale_timetipshow") {
    ShowTimeTip(msg);
    return true;
  }
  if (msg.type == L"scale_timetiphide") {
    if (pTimeTipDlg && pTimeTipDlg->GetHWND()) pTimeTipDlg->ShowWindow(false, false);
    return true;
  }
  const bool move = msg.type == L"scale_timechangedmove";
  // In synchronous mode a move or zoom of one timeline is applied to timelines 1 to 9, which keeps
  // them together. wParam means the new time for a move and the zoom level for a zoom.
  if (Synchronous()) {
    for (int n = 1; n <= 9; ++n) {
      playback::CReplayScaleUI* scale = Scale(n);
      if (!scale) continue;
      if (move) {
        scale->SetDayTime(static_cast<uint32_t>(msg.wParam));
        scale->ResetDC();
      } else {
        scale->SetZoomLevel(static_cast<int>(msg.wParam));
      }
    }
    // One repaint of the container after the loop covers the timelines just changed.
    if (pScaleBody) pScaleBody->Invalidate();
  }
  // Comes after the timelines have moved, because 0 takes the time from the centre of the selected
  // one.
  if (move) ShowPlayTime(0);
  return false;
}

void CVideoReplayPage::ShowTimeTip(const DirectUICore::TNotifyUI& msg) {
  if (!pTimeTipDlg || !m_pOwner) return;
  POINT point = msg.mouse;
  // The tip is a window of its own and is placed in screen coordinates, while the mouse position
  // is relative to the owner. At normal scaling a mouse at 400, 300 on the screen gives a tip from
  // 405, 275 to 450, 295, above and to the right of the pointer.
  ClientToScreen(m_pOwner->GetHWND(), &point);
  const DirectUICore::DpiManager* dpi = DirectUICore::DpiManager::GetInstance();
  const RECT rect{point.x + dpi->ScaleInt(5), point.y - dpi->ScaleInt(25), point.x + dpi->ScaleInt(50),
                  point.y - dpi->ScaleInt(5)};
  pTimeTipDlg->ShowTipNoActivate(rect, static_cast<uint32_t>(msg.wParam));
}

// Gives the list row under the mouse its highlight and audio button, and takes them away when the
// mouse leaves. A row whose tag is 1 is left as it is. The result is false throughout, so the
// hover goes on to other handlers.
bool CVideoReplayPage::NotifyListenBar(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || !pListenBar || !pListenBar->IsVisible()) return false;
  const bool enter = msg.type == L"mouseenter";
  const std::wstring& name = msg.sender->GetName();
  if (name == L"vtTymbrItem" && msg.sender->GetTag() != 1) {
    msg.sender->SetBkColor(enter ? 0xFFFFF5FC : 0xFFFFFFFF);
    if (auto* item = dynamic_cast<DirectUICore::CContainerUI*>(msg.sender)) {
      if (DirectUICore::CControlUI* button = item->FindSubControl(kTymbrAudioButton)) button->SetVisible(enter);
    }
  } else if (name == L"tymbrAudio") {
    // The bar's timer runs only while the mouse is outside it: entering stops the countdown and
    // leaving starts it again from the full time.
    if (enter) {
      StopTimer(kTimerListenBar);
    } else {
      StartTimer(kTimerListenBar, kListenBarMs);
    }
  }
  return false;
}

void CVideoReplayPage::HideListenBar() {
  // The timer is stopped first, so that it does not fire for a bar already hidden and cannot cut
  // short its next showing.
  StopTimer(kTimerListenBar);
  if (pListenBar) pListenBar->SetVisible(false);
}

// --- window messages

LRESULT CVideoReplayPage::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // None of these branches sets `handled`, so the same message still reaches the two parts and
  // then CBasePage.
  if (msg == WM_MOVE) {
    for (int n = 1; n <= kCells; ++n) {
      if (CReplayWndUI* cell = Cell(n)) cell->ShowCashInfo();
    }
  } else if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    // Escape counts only while the playback tab is in front, a state OnPageShown keeps in the
    // shared controller.
    if (VideoPlayController::GetInstance()->playbackMode) CancelFullScreen();
  } else if ((msg == WM_KEYDOWN && wParam == VK_SPACE) || msg == WM_UI_CELL_CLOSED) {
    // Only while the tab is in front: the live cells send the same message.
    if (VideoPlayController::GetInstance()->playbackMode) TogglePause();
  } else if (msg == WM_LBUTTONDOWN && pListenBar && pListenBar->IsVisible()) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT& bar = pListenBar->GetPos();
    // The left and top edges belong to the bar, the right and bottom ones do not: for a bar from
    // 100 to 300, a click at 300 is outside and hides it.
    const bool inside = point.x >= bar.left && point.x < bar.right && point.y >= bar.top && point.y < bar.bottom;
    if (!inside) HideListenBar();
  }
  for (DirectUICore::CNotifyUIImpl* part : {static_cast<DirectUICore::CNotifyUIImpl*>(&recording_),
                                            static_cast<DirectUICore::CNotifyUIImpl*>(&posSearch_)}) {
    // A part stops the message only by setting `handled`. OnRecordStopped does not, so the search
    // part and the page's own table get that notice too.
    const LRESULT result = part->MessageHandler(msg, wParam, lParam, handled);
    if (handled) return result;
  }
  return CBasePage::MessageHandler(msg, wParam, lParam, handled);
}

void CVideoReplayPage::OnPageShown(DirectUICore::TNotifyUI& msg) {
  // Other code reads this shared mark to know whether keys are meant for playback, so it has to be
  // set on hiding as well as on showing. The layout rules below run only on showing.
  VideoPlayController::GetInstance()->playbackMode = msg.wParam != 0 ? 1 : 0;
  if (msg.wParam == 0) return;
  ApplyResizeRule();
  CollapseSidePanelWhenNarrow();
}

// The toolkit tells a tab change by this message rather than by a
// "showwindow" of the page: the page follows its container's visibility.
LRESULT CVideoReplayPage::OnTabChanged(WPARAM, LPARAM, bool&) {
  DirectUICore::TNotifyUI shown{};
  // OnPageShown reads nothing but wParam, so an otherwise empty notification is enough. A page
  // without a root counts as hidden.
  shown.wParam = m_pRoot && m_pRoot->IsVisible() ? 1 : 0;
  OnPageShown(shown);
  return 0;
}

// Leaves `handled` as it came, so the size change is not kept from others.
LRESULT CVideoReplayPage::OnSize(WPARAM, LPARAM, bool&) {
  ApplyResizeRule();
  return 0;
}

// Left unhandled: the live page refreshes its cells on the same message.
LRESULT CVideoReplayPage::OnPageRefresh(WPARAM, LPARAM, bool&) {
  // One empty play record serves all the cells. The player module is not called here; only the
  // cells are told.
  const PlayWndInfo empty{};
  for (int n = 1; n <= kCells; ++n) {
    if (CReplayWndUI* cell = Cell(n)) cell->UpdatePlayState(empty, kCellClosedQuiet);
  }
  return 0;
}
