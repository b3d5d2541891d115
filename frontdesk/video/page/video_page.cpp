// The live page object: creation, its cells and their play states, the
// bottom bar's play, stop, speaker and volume, the layout's timers (the
// speaker's cell, parking, the watch of the selected play, the processor
// load) and full screen. The grid and its splits are in
// video_page_grid.cpp, the cell a device plays in and the open lists in
// video_page_cells.cpp.
#include "video/page/video_page.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/video_wnd_ui.h"
#include "video/page/video_page_ptz.h"
#include "video/page/video_page_splits.h"
#include "video/video_play_controller.h"

namespace {

constexpr int kUsagePlayPause = 6000005;
// The capability level at which a started live play also starts the processor-load timer.
constexpr int32_t kLowEndLevel = 2;

std::wstring VideoPageCellName(int index) { return L"VideoWnd" + std::to_wstring(index); }

}  // namespace

// The layout's timers arrive as "timer" notifications of VideoLayout, the control they are set on,
// so one handler sorts them by id. The cells' own notifications, such as VideoSelect, are not in
// this table; Notify picks them out by the sender's type.
UI_BEGIN_EVENT_TABLE(CVideoPage, CBasePage)
  UI_ON_NOTIFY(L"click", L"BtnOneScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnFourScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnNineScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnSixteenScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnTwentyFiveScreen", OnSplitButton)
  UI_ON_NOTIFY(L"click", L"BtnCustomScreen", OnCustomSplit)
  UI_ON_NOTIFY(L"click", L"BtnChangeSCreen", OnChangeScreen)
  UI_ON_NOTIFY(L"timer", L"VideoLayout", OnLayoutTimer)
  UI_ON_NOTIFY(L"click", L"BtnPlay", OnPlayPause)
  UI_ON_NOTIFY(L"click", L"BtnStopAll", OnStopAll)
  UI_ON_NOTIFY(L"click", L"BtnSpeak", OnSpeak)
  UI_ON_NOTIFY(L"valuechanged", L"VolumnSlider", OnVolume)
  UI_ON_MESSAGE(WM_UI_PLAY_REQUEST, OnPlayRequest)
  UI_ON_MESSAGE(WM_UI_GROUP_POLL_TIP, OnOpenList)
  UI_ON_MESSAGE(WM_UI_TAB_CHANGED, OnTabChanged)
  UI_ON_MESSAGE(WM_UI_PLAY_STARTED, OnPlayStarted)
  UI_ON_MESSAGE(WM_UI_CELL_FULLSCREEN, OnCellFullScreen)
  UI_ON_MESSAGE(WM_UI_POLL_STATE, OnPollState)
  UI_ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DRAGENTER, OnDragEnter)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DRAGOVER, OnDragOver)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DRAGLEAVE, OnDragLeave)
  UI_ON_MESSAGE(DirectUICore::WM_UI_DROP, OnDrop)
  // Notifications and restarts.
  UI_ON_MESSAGE(WM_UI_PAGE_REFRESH, OnPageRefresh)
  UI_ON_MESSAGE(WM_UI_PAGE_FULLSCREEN, OnPageFullScreen)
  UI_ON_MESSAGE(WM_UI_PLAY_REPLACED, OnPlayReplaced)
  UI_ON_MESSAGE(WM_UI_PLAYER_LOADING, OnPlayerLoading)
  UI_ON_MESSAGE(WM_UI_NETWORK_DATA_FAILED, OnNetworkDataFailed)
  UI_ON_MESSAGE(WM_UI_PLAYER_LOADED, OnPlayerLoaded)
  UI_ON_MESSAGE(WM_UI_PLAY_FAILED, OnPlayFailed)
  UI_ON_MESSAGE(WM_UI_PLAY_WAITING, OnPlayWaiting)
  UI_ON_MESSAGE(WM_UI_TALK_STATE, OnTalkState)
  UI_ON_MESSAGE(WM_UI_STREAM_QUALITY, OnStreamQuality)
  UI_ON_MESSAGE(WM_UI_FILE_SETTINGS_CHANGED, OnFileSettingsChanged)
  UI_ON_MESSAGE(WM_UI_PAUSE_STATE, OnPauseState)
  UI_ON_MESSAGE(WM_UI_TOGGLE_FULLSCREEN, OnToggleFullScreen)
  UI_ON_MESSAGE(WM_UI_VIDEO_PAGE_LAYOUT, OnTourPageLayout)
  UI_ON_MESSAGE(WM_UI_OPEN_LAST_RECORD, OnOpenLastRecord)
  UI_ON_MESSAGE(WM_UI_MYLIST_PLAY, OnMyListPlay)
  UI_ON_MESSAGE(WM_UI_MYLIST_POLL, OnMyListPoll)
  UI_ON_MESSAGE(WM_UI_STREAM_LIMIT, OnStreamLimit)
  UI_ON_MESSAGE(WM_UI_MSGBOX_LIVE, OnSavedPlays)
  UI_ON_MESSAGE(WM_UI_CPU_LIMIT, OnCpuLimit)
  UI_ON_NOTIFY(L"click", L"BtnVideoRate", OnVideoRate)
  UI_ON_NOTIFY(L"itemclick", L"SD_Rate", OnRateItem)
  UI_ON_NOTIFY(L"itemclick", L"HD_Rate", OnRateItem)
  UI_ON_NOTIFY(L"click", L"BtnWindowScale", OnWindowScale)
  UI_ON_NOTIFY(L"click", L"BtnRecord", OnTalkButton)
  UI_ON_NOTIFY(L"click", L"BtnSend", OnTalkSend)
  UI_ON_NOTIFY(L"timer", L"SendContainer", OnTalkTimer)
  UI_ON_NOTIFY(L"click", L"BtnRecordVideo", OnRecordVideo)
  UI_ON_NOTIFY_TYPE(L"VideoRecord", OnCellRecord)
  UI_ON_NOTIFY(L"click", L"BtnSnapShot", OnSnapShot)
  UI_ON_NOTIFY(L"click", L"BtnBatchSnapShot", OnBatchSnapShot)
  UI_ON_NOTIFY(L"click", L"BtnVideoReportEvent", OnReportEvent)
  UI_ON_NOTIFY(L"click", L"BtnVideoCreateEvent", OnCreateEvent)
  UI_ON_NOTIFY(L"click", L"BtnVideoStartCheck", OnCheck)
  UI_ON_MESSAGE(WM_UI_DEVICE_FUNCTION, OnDeviceFunction)
  UI_ON_MESSAGE(WM_UI_TALK_START_RESULT, OnTalkStartResult)
  UI_ON_MESSAGE(WM_UI_TALK_AUDIO_ERROR, OnTalkAudioError)
  UI_ON_MESSAGE(WM_UI_RECORD_STARTED, OnRecordStarted)
  UI_ON_MESSAGE(WM_UI_RECORD_STOPPED, OnRecordStopped)
  UI_ON_MESSAGE(WM_UI_RIGHT_TIP_LIVE, OnInspectionTask)
UI_END_EVENT_TABLE()

CVideoPage::CVideoPage() = default;

// The size handler captures this page, so it has to go before the page does, and the timers on the
// layout likewise. The PTZ panel is taken out of the window here, while ptz_ still owns it; the
// member's own destruction follows. The checks cover a page whose InitPage was never called or
// found no layout.
CVideoPage::~CVideoPage() {
  if (layout_ && layoutSizeKey_) layout_->RemoveSizeHandler(layoutSizeKey_);
  if (m_pPaintManager && layout_) m_pPaintManager->KillTimer(layout_);
  if (m_pPaintManager && ptz_) UnhostPage(*ptz_, *m_pPaintManager);
}

// Binds the page to its controls. The root is stored first because Cell looks cells up through it.
// The player and the controller learn the cell windows before the first cell is selected, and the
// size handler is in place before the first 2 x 2 layout is set. Without a root or a paint manager
// nothing is bound and no timer runs.
void CVideoPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                          DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  if (!root || !paintManager) return;
  layout_ = dynamic_cast<DirectUICore::CTileLayoutUI*>(root->FindSubControl(L"VideoLayout"));
  screenContainer_ = root->FindSubControl(L"ScreenContainer");
  changeScreen_ = root->FindSubControl(L"BtnChangeSCreen");
  for (int i = 0; i < video_page_splits::kCount; ++i) splitButtons_[i] = root->FindSubControl(video_page_splits::kButtonNames[i]);
  std::vector<HWND> windows;
  PlayWndCellMap cellMap;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    // A control that is missing is skipped but keeps its number: without VideoWnd3 the window list
    // is one shorter, while the map still gives 4 for the window of VideoWnd4.
    if (!cell) continue;
    cell->gridIndex = i;
    windows.push_back(cell->GetHWND());
    cellMap[cell->GetHWND()] = i;
  }
  VideoPlayController* controller = VideoPlayController::GetInstance();
  controller->SetCellWindows(windows);
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SetLiveWndMap(cellMap);
  // The selection is held in three places that must agree: the cell's own mark, selected_ with its
  // index, and the controller's window, which the play, pause and speaker actions use.
  if (CVideoWndUI* first = Cell(0)) {
    first->SetSelected(true);
    selected_ = first;
    selectedIndex_ = 0;
    controller->SetSelectedWnd(first->GetHWND());
  }
  if (layout_) layoutSizeKey_ = layout_->AddSizeHandler([this](DirectUICore::CControlUI&) { OnLayoutResized(); });
  SetLayout(2, 2);
  // This timer repeats for as long as the page lives; the destructor ends it.
  if (layout_) paintManager->SetTimer(layout_, kTimerWatch, kWatchPeriodMs);
  ptz_ = std::make_unique<CVideoPtzPanel>();
  HostPage(*ptz_, root, owner, *paintManager);
}

// Null for an index outside 0 to 24, before InitPage, or when the named control is not a video
// cell, so callers check the result. The lookup goes by name on each call: index 7 finds
// VideoWnd7.
CVideoWndUI* CVideoPage::Cell(int index) const {
  if (!m_pRoot || index < 0 || index >= kCells) return nullptr;
  return dynamic_cast<CVideoWndUI*>(m_pRoot->FindSubControl(VideoPageCellName(index).c_str()));
}

// A null window ends the loop before its first round, so it never matches a cell.
CVideoWndUI* CVideoPage::CellOfWindow(HWND window) const {
  for (int i = 0; window && i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (cell && cell->GetHWND() == window) return cell;
  }
  return nullptr;
}

HWND CVideoPage::MainWindow() const {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

void CVideoPage::ShowPageNotice(const char* key) const { ShowNotifyMsg(LangText(key), MainWindow()); }

// A missing cell or player counts as no play, so callers need no check of their own.
int CVideoPage::CellState(const CVideoWndUI* cell) const {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return em_NoPlay;
  // A window without a play keeps the zeroed record.
  PlayWndInfo record{};
  player->GetHwndPlayState(cell->GetHWND(), &record);
  return record.emState;
}

// The list replaces what `out` held, and `out` may be null when just the count is wanted. With
// plays in cells 0 and 5 it returns 2 and gives those two windows in that order.
size_t CVideoPage::GetCellWindows(std::vector<HWND>* out) const {
  std::vector<HWND> windows;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (cell && CellState(cell) != em_NoPlay) windows.push_back(cell->GetHWND());
  }
  if (out) *out = windows;
  return windows.size();
}

// Sets the shared mark and nothing else; the main window is not told, unlike in CancelFullScreen.
void CVideoPage::SetFullScreenMark(bool on) { VideoPlayController::GetInstance()->fullScreen = on ? 1 : 0; }

void CVideoPage::OnLayoutTimer(DirectUICore::TNotifyUI& msg) {
  if (!m_pPaintManager || !layout_) return;
  // The speaker and parking timers are one-shot: each is killed on its first tick, before its
  // work. The speaker goes to the cell selected at the tick, which may differ from the one
  // selected when the timer was set.
  if (msg.wParam == kTimerSpeaker) {
    m_pPaintManager->KillTimer(layout_, kTimerSpeaker);
    HubletQzSdk* player = GetQzSdkPtr();
    if (player && selected_) player->NotifySpeakerState(selected_->GetHWND(), 1);
  } else if (msg.wParam == kTimerPark) {
    m_pPaintManager->KillTimer(layout_, kTimerPark);
    MarkVisibleCells();
  } else if (msg.wParam == kTimerWatch) {
    WatchSelectedPlay();
  } else if (msg.wParam == kTimerCpuLoad) {
    CheckProcessorLoad();
  }
}

// When the selected cell's play changes (state or channel), the presets
// panel follows: a live channel asks for its presets and watch position.
void CVideoPage::WatchSelectedPlay() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  // The window comes from the controller, not from selected_, so a selection made there by another
  // page is followed too.
  const HWND window = VideoPlayController::GetInstance()->GetSelectedWnd();
  PlayWndInfo record{};
  player->GetHwndPlayState(window, &record);
  // All three watched values start at 0, as does the record of a cell without a play, so nothing
  // is sent until a play appears. Afterwards a move from channel 1 to channel 2 of the same device
  // is enough to count as a change.
  if (record.emState == watchedState_ && record.nDeviceAutoId == watchedDevice_ && record.nChannelIndex == watchedChannel_) {
    return;
  }
  // Stored before the messages go out, so a tick that arrives while the main window handles them
  // sees no change and does not send them again.
  watchedState_ = record.emState;
  watchedDevice_ = record.nDeviceAutoId;
  watchedChannel_ = record.nChannelIndex;
  const HWND main = MainWindow();
  // In any state but em_RVC the main window gets its message and no presets are asked for.
  if (record.emState != em_RVC) {
    if (main) SendMessageW(main, WM_UI_VIDEO_PAGE_INIT2, 0, 0);
    return;
  }
  // SendMessageW returns once the main window has handled the message, so that is done before the
  // first request leaves.
  if (main) SendMessageW(main, WM_UI_VIDEO_PAGE_INIT, 0, 0);
  player->GetDevDotNameList();
  player->GetDevDotList(record.achDeviceSn, window, record.nDeviceAutoId, record.nChannelIndex, 0, 0);
  player->GetDevDotWatcher(record.achDeviceSn, window, record.nDeviceAutoId, record.nChannelIndex, 0, 0);
}

// The new state is the opposite of what the player reports for the selected window; without a
// player it counts as not paused, so a pause is asked for. The click is counted in the statistics
// whatever comes of it.
void CVideoPage::OnPlayPause(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kUsagePlayPause);
  VideoPlayController* controller = VideoPlayController::GetInstance();
  HubletQzSdk* player = GetQzSdkPtr();
  const bool paused = player && player->GetPausePlay(controller->GetSelectedWnd()) != 0;
  controller->PauseSelected(!paused);
}

void CVideoPage::OnStopAll(DirectUICore::TNotifyUI&) {
  VideoPlayController::GetInstance()->PushCommand({kVideoCmdStopAll, nullptr, 0});
}

// The option has toggled already; a refused mute change toggles it back.
void CVideoPage::OnSpeak(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  VideoPlayController* controller = VideoPlayController::GetInstance();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!option || !player) return;
  const bool muted = player->GetMuteSpeaker(controller->GetSelectedWnd()) != 0;
  // An accepted change leaves the option as the click set it.
  if (controller->SetMute(!muted)) return;
  const bool clickSelected = option->IsSelected();
  // Example: the option was selected, the click cleared it and the change was refused.
  // clickSelected is then false, so the option is selected again and gets the
  // STRING_CANCEL_SPEAK_VEP tip, the one that goes with the selected state.
  option->Selected(!clickSelected, false);
  option->SetToolTip(LangText(clickSelected ? "STRING_SPEAK_VEP" : "STRING_CANCEL_SPEAK_VEP"));
}

// When the controller refuses the volume, the slider drops to 0 instead of returning to its former
// place.
void CVideoPage::OnVolume(DirectUICore::TNotifyUI& msg) {
  auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(msg.sender);
  if (slider && !VideoPlayController::GetInstance()->SetVolume(slider->GetValue())) slider->SetValue(0);
}

// Takes the cells' own notifications before the base class sees them, and of those just the ones
// with wParam 0. Selecting a cell returns false although it was acted on, while expanding and
// leaving full screen return true; everything else goes on to the base class.
bool CVideoPage::Notify(DirectUICore::TNotifyUI& msg) {
  auto* cell = dynamic_cast<CVideoWndUI*>(msg.sender);
  if (cell && msg.wParam == 0) {
    if (msg.type == L"VideoSelect") {
      SelectCell(cell);
      return false;
    }
    if (msg.type == L"ExpandScreen") {
      // ExpandCell takes no argument, so the cell to expand is noted first.
      expanded_ = cell;
      ExpandCell();
      return true;
    }
    if (msg.type == L"CancelExpandScreen") {
      CancelExpand();
      return true;
    }
    if (msg.type == L"CancelFullScreen") {
      CancelFullScreen();
      return true;
    }
  }
  return CBasePage::Notify(msg);
}

LRESULT CVideoPage::OnTabChanged(WPARAM, LPARAM, bool&) {
  ResumePlays();
  return 0;
}

// wParam carries the play window's handle. A window that is not one of this page's cells is
// ignored; otherwise the cell shows the loading state with the player's record, which stays zeroed
// without a player.
LRESULT CVideoPage::OnPlayStarted(WPARAM wParam, LPARAM, bool&) {
  CVideoWndUI* cell = CellOfWindow(VexHandleFromValue(wParam));
  if (!cell) return 0;
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(cell->GetHWND(), &record);
  ShowCellState(cell, kCellLoading, record);
  SystemCapability* capability = GetSystemCapability();
  // Playback does not start the load check, and neither does a machine of another level.
  if (record.emState != em_Playback && capability && capability->GetLevel() == kLowEndLevel && m_pPaintManager && layout_) {
    m_pPaintManager->SetTimer(layout_, kTimerCpuLoad, kCpuLoadPeriodMs);
  }
  return 0;
}

// Runs on each tick of the load timer and ends that timer itself once no play window is left; the
// next OnPlayStarted sets it again. The check is queued as a controller command and not done here.
void CVideoPage::CheckProcessorLoad() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || player->GetPlayWndCount() < 1) {
    if (m_pPaintManager && layout_) m_pPaintManager->KillTimer(layout_, kTimerCpuLoad);
    return;
  }
  SystemCapability* capability = GetSystemCapability();
  if (capability && capability->GetLevel() == kLowEndLevel) {
    VideoPlayController::GetInstance()->QueueCommand({kVideoCmdCpuCheck, nullptr, 0});
  }
}

// Works as a toggle: the first message puts the selected cell into full screen, the next takes it
// out, whichever cell is selected by then. A nonzero wParam is not meant for this handler and
// leaves `handled` as it was.
LRESULT CVideoPage::OnCellFullScreen(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam != 0) return 0;
  handled = true;
  if (fullScreenCell_) {
    fullScreenCell_->SetFullScreen(false);
    fullScreenCell_ = nullptr;
    return 0;
  }
  VideoPlayController* controller = VideoPlayController::GetInstance();
  CVideoWndUI* cell = CellOfWindow(controller->GetSelectedWnd());
  if (!cell) return 0;
  // Brings the page's selection in line with the controller's window before the cell is enlarged.
  SelectCell(cell);
  fullScreenCell_ = cell;
  cell->SetFullScreen(true);
  // A 1 x 1 grid is left as it is; any larger one, such as 2 x 2 with its product of 4, has the
  // page laid out again.
  if (m_pRoot && controller->gridRows * controller->gridColumns != 1) m_pRoot->NeedUpdate();
  return 0;
}

// Ends both kinds of full screen, the single cell's and the page's. The main window is told only
// if the page mark was set, so a second call does nothing more.
void CVideoPage::CancelFullScreen() {
  if (fullScreenCell_) fullScreenCell_->SetFullScreen(false);
  fullScreenCell_ = nullptr;
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (!controller->fullScreen) return;
  // Cleared before the message is sent, so its handlers already find the mark off.
  controller->fullScreen = 0;
  if (HWND main = MainWindow()) SendMessageW(main, WM_UI_PAGE_FULLSCREEN, 0, 0);
}

// Esc acts just while the page's full-screen mark is set.
LRESULT CVideoPage::OnKeyDown(WPARAM wParam, LPARAM, bool&) {
  if (wParam == VK_ESCAPE && VideoPlayController::GetInstance()->fullScreen) CancelFullScreen();
  return 0;
}
