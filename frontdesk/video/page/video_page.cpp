#include "video/page/video_page.h"

#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <map>

#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/custom_wnd_dlg.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/page/video_page_ptz.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_ui.h"

namespace {

constexpr int kUsagePlayPause = 6000005;
constexpr int kUsageSplitChanged = 6000006;
constexpr int kPollModeOwnRule = 3;
constexpr int32_t kLowEndLevel = 2;
constexpr int kSplitCount = 6;
// Words of the in-group tour's runtime record: the previous step's window
// count and the current one.
constexpr int kRuntimePreviousCount = 4;
constexpr int kRuntimeWindowCount = 5;
const wchar_t* const kSplitButtonNames[kSplitCount] = {L"BtnOneScreen",     L"BtnFourScreen",
                                                       L"BtnNineScreen",    L"BtnSixteenScreen",
                                                       L"BtnTwentyFiveScreen", L"BtnCustomScreen"};
constexpr int kCustomButton = 5;

std::wstring VideoPageCellName(int index) { return L"VideoWnd" + std::to_wstring(index); }

// The slice of BTN_SCREEN_CHANGE.png that shows a grid, closed or open.
std::wstring ChangeScreenImage(int rows, int columns, bool open) {
  int slice = -1;
  if (rows != columns) {
    slice = 5;
  } else if (rows >= 1 && rows <= 5) {
    slice = rows - 1;
  }
  if (slice < 0) return std::wstring();
  const int left = (slice * 2 + (open ? 1 : 0)) * 65;
  return L"file='BTN_SCREEN_CHANGE.png' source='" + std::to_wstring(left) + L",0," + std::to_wstring(left + 65) + L",65'";
}

}  // namespace

CellChoice ChooseCellForDevice(int splitCells, int selected, const std::vector<int>& states) {
  const auto stateOf = [&](int index) { return index >= 0 && index < static_cast<int>(states.size()) ? states[index] : 0; };
  if (splitCells == 1) {
    if (stateOf(selected) == em_GroupTour) return {-1, "STRING_SEL_GROUP_POLL_TIP_VEP"};
    return {selected, nullptr};
  }
  if (splitCells != 4 && splitCells != 9 && splitCells != 16 && splitCells != 25) return {selected, nullptr};
  const int count = splitCells;
  if (selected < 0 || selected >= count) selected = 0;
  if (stateOf(selected) == em_NoPlay) return {selected, nullptr};
  for (int k = 0; k < count; ++k) {
    const int index = (selected + 1 + k) % count;
    if (stateOf(index) == em_NoPlay) return {index, nullptr};
  }
  // No free cell: while any cell shows live video the selected cell is
  // replaced, whatever it shows.
  for (int k = 0; k < count; ++k) {
    if (stateOf(k) == em_RVC) return {selected, nullptr};
  }
  return {-1, count <= 9 ? "STRING_SWITCH_WND_VEP" : "STRING_NO_VAIL_WND_VEP"};
}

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

CVideoPage::~CVideoPage() {
  if (layout_ && layoutSizeKey_) layout_->RemoveSizeHandler(layoutSizeKey_);
  if (m_pPaintManager && layout_) m_pPaintManager->KillTimer(layout_);
  if (m_pPaintManager && ptz_) UnhostPage(*ptz_, *m_pPaintManager);
}

void CVideoPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                          DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  if (!root || !paintManager) return;
  layout_ = dynamic_cast<DirectUICore::CTileLayoutUI*>(root->FindSubControl(L"VideoLayout"));
  screenContainer_ = root->FindSubControl(L"ScreenContainer");
  changeScreen_ = root->FindSubControl(L"BtnChangeSCreen");
  for (int i = 0; i < kSplitCount; ++i) splitButtons_[i] = root->FindSubControl(kSplitButtonNames[i]);
  std::vector<HWND> windows;
  PlayWndCellMap cellMap;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (!cell) continue;
    cell->gridIndex = i;
    windows.push_back(cell->GetHWND());
    cellMap[cell->GetHWND()] = i;
  }
  VideoPlayController* controller = VideoPlayController::GetInstance();
  controller->SetCellWindows(windows);
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SetLiveWndMap(cellMap);
  if (CVideoWndUI* first = Cell(0)) {
    first->SetSelected(true);
    selected_ = first;
    selectedIndex_ = 0;
    controller->SetSelectedWnd(first->GetHWND());
  }
  if (layout_) layoutSizeKey_ = layout_->AddSizeHandler([this](DirectUICore::CControlUI&) { OnLayoutResized(); });
  SetLayout(2, 2);
  if (layout_) paintManager->SetTimer(layout_, kTimerWatch, kWatchPeriodMs);
  ptz_ = std::make_unique<CVideoPtzPanel>();
  HostPage(*ptz_, root, owner, *paintManager);
}

CVideoWndUI* CVideoPage::Cell(int index) const {
  if (!m_pRoot || index < 0 || index >= kCells) return nullptr;
  return dynamic_cast<CVideoWndUI*>(m_pRoot->FindSubControl(VideoPageCellName(index).c_str()));
}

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

int CVideoPage::CellState(const CVideoWndUI* cell) const {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return em_NoPlay;
  // A window without a play keeps the zeroed record.
  PlayWndInfo record{};
  player->GetHwndPlayState(cell->GetHWND(), &record);
  return record.emState;
}

size_t CVideoPage::GetCellWindows(std::vector<HWND>* out) const {
  std::vector<HWND> windows;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (cell && CellState(cell) != em_NoPlay) windows.push_back(cell->GetHWND());
  }
  if (out) *out = windows;
  return windows.size();
}

void CVideoPage::SetFullScreenMark(bool on) { VideoPlayController::GetInstance()->fullScreen = on ? 1 : 0; }

void CVideoPage::SetCurrentSplitButton(DirectUICore::CControlUI* button) {
  if (currentSplit_) {
    currentSplit_->SetEnabled(true);
    if (currentSplit_ == splitButtons_[kCustomButton]) {
      if (auto* custom = dynamic_cast<DirectUICore::CButtonUI*>(currentSplit_)) {
        custom->SetNormalImage(L"file='BTN_CUSTOM_SCREEN.png' source='0,0,30,30'");
      }
    }
  }
  currentSplit_ = button;
  if (!currentSplit_) return;
  if (currentSplit_ == splitButtons_[kCustomButton]) {
    if (auto* custom = dynamic_cast<DirectUICore::CButtonUI*>(currentSplit_)) {
      custom->SetNormalImage(L"file='BTN_CUSTOM_SCREEN.png' source='90,0,120,30'");
    }
  } else {
    currentSplit_->SetEnabled(false);
  }
}

int CVideoPage::CurrentSplitCells() const {
  for (int i = 0; i < kCustomButton; ++i) {
    if (currentSplit_ && currentSplit_ == splitButtons_[i]) return (i + 1) * (i + 1);
  }
  return 0;
}

void CVideoPage::UpdateChangeScreenImage() {
  auto* button = dynamic_cast<DirectUICore::CButtonUI*>(changeScreen_);
  if (!button) return;
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  const bool open = screenContainer_ && screenContainer_->IsVisible();
  const std::wstring image =
      expanded_ ? ChangeScreenImage(1, 1, open) : ChangeScreenImage(controller->gridRows, controller->gridColumns, open);
  if (!image.empty()) button->SetNormalImage(image);
}

void CVideoPage::SetLayout(int rows, int columns) {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (rows <= 0 || columns <= 0) {
    rows = controller->gridRows;
    columns = controller->gridColumns;
  }
  rows = std::clamp(rows, 1, 5);
  columns = std::clamp(columns, 1, 5);
  controller->gridRows = rows;
  controller->gridColumns = columns;
  if (expanded_) {
    expanded_->expandedMode = 0;
    expanded_ = nullptr;
  }
  DirectUICore::CControlUI* current = splitButtons_[1];
  if (rows != columns) {
    current = splitButtons_[kCustomButton];
  } else {
    current = splitButtons_[rows - 1];
  }
  SetCurrentSplitButton(current);
  ApplySplit(rows, columns);
  UpdateChangeScreenImage();
  if (m_pPaintManager && layout_) m_pPaintManager->SetTimer(layout_, kTimerPark, kParkDelayMs);
}

void CVideoPage::ApplySplit(int rows, int columns) {
  if (!layout_) return;
  layout_->SetColumns(columns);
  const int height = std::max(1, (layout_->GetHeight() - (rows - 1) * layout_->GetChildPadding()) / rows);
  const int count = rows * columns;
  const int selectedIndex = selected_ ? selected_->gridIndex : kCells;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = dynamic_cast<CVideoWndUI*>(layout_->GetItemAt(i));
    if (!cell) continue;
    cell->gridCells = count;
    if (i >= count) {
      cell->SetVisible(false);
      continue;
    }
    cell->SetFixedHeight(height);
    cell->SetVisible(true);
    if (i == 0 && selectedIndex >= count) SelectCell(cell);
  }
  layout_->NeedUpdate();
}

// Runs inside the layout pass that gave VideoLayout its new size, before
// the tile layout places the cells, so the new heights apply at once.
void CVideoPage::OnLayoutResized() {
  if (!layout_) return;
  if (expanded_) {
    layout_->SetColumns(1);
    expanded_->SetFixedHeight(std::max(1, layout_->GetHeight()));
    return;
  }
  if (m_pRoot && m_pRoot->IsVisible()) {
    SetLayout(0, 0);
    return;
  }
  // A hidden page still keeps its cells' heights right for when it shows.
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  ApplySplit(std::clamp(controller->gridRows, 1, 5), std::clamp(controller->gridColumns, 1, 5));
}

void CVideoPage::SelectCell(CVideoWndUI* cell) {
  if (!cell) return;
  HubletQzSdk* player = GetQzSdkPtr();
  if (selected_ && selected_ != cell) {
    selected_->SetSelected(false);
    if (player) player->NotifySpeakerState(selected_->GetHWND(), 0);
  }
  cell->SetSelected(true);
  selected_ = cell;
  selectedIndex_ = cell->gridIndex;
  VideoPlayController::GetInstance()->SetSelectedWnd(cell->GetHWND());
  if (m_pPaintManager && layout_) m_pPaintManager->SetTimer(layout_, kTimerSpeaker, kSpeakerDelayMs);
}

void CVideoPage::FitLayout(int count) {
  if (count < 1) return;
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  const int rows = controller->gridRows;
  const int columns = controller->gridColumns;
  if (rows != columns && rows * columns >= count) {
    SetLayout(rows, columns);
  } else {
    int side = 1;
    while (side < 5 && side * side < count) ++side;
    SetLayout(side, side);
  }
  if (m_pRoot) m_pRoot->Invalidate();
}

int CVideoPage::ConfirmTourLayout(int rows, int columns) {
  PollGroupStore* tours = PollGroupStore::GetInstance();
  HubletQzSdk* player = GetQzSdkPtr();
  const bool acrossGroups = tours->tourType == 2;
  const bool insideGroup = tours->tourType == 1 && player && player->GetPollMode() != kPollModeOwnRule;
  if (!acrossGroups && !insideGroup) return 0;
  std::wstring text = LangText("STRING_POLLWND_CHANGE_FORMAT");
  for (int value : {rows, columns}) {
    const size_t mark = text.find(L"%d");
    if (mark != std::wstring::npos) text.replace(mark, 2, std::to_wstring(value));
  }
  if (ShowModalNotifyMsg(MainWindow(), LangText("STRING_TIP"), text, 1) != 1) return 1;
  // The grid itself changes at the tour's next step.
  VideoPlayController* controller = VideoPlayController::GetInstance();
  controller->gridRows = rows;
  controller->gridColumns = columns;
  HubletCfg* config = GetConfigPtr();
  if (!config) return 1;
  const int count = rows * columns;
  if (acrossGroups) {
    config->SetRotatePollList(nullptr, count);
    return 1;
  }
  PollRuntime runtime{};
  config->GetPollRuntime(&runtime);
  if (runtime.words[kRuntimeWindowCount] != count) {
    runtime.words[kRuntimePreviousCount] = runtime.words[kRuntimeWindowCount];
    runtime.words[kRuntimeWindowCount] = count;
    config->SetPollRuntime(runtime);
    if (screenContainer_) screenContainer_->SetVisible(false);
    UpdateChangeScreenImage();
  }
  return 1;
}

void CVideoPage::OnSplitButton(DirectUICore::TNotifyUI& msg) {
  int side = 0;
  for (int i = 0; i < kCustomButton; ++i) {
    if (msg.sender == splitButtons_[i]) side = i + 1;
  }
  if (side == 0 || ConfirmTourLayout(side, side)) return;
  SetLayout(side, side);
  if (HubletCfg* config = GetConfigPtr()) config->SetScreenXY(side, side);
  ResumePlays();
  ReportStatisticsEvent(kUsageSplitChanged);
  if (screenContainer_) screenContainer_->SetVisible(false);
  UpdateChangeScreenImage();
}

void CVideoPage::OnCustomSplit(DirectUICore::TNotifyUI&) {
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  CCustomWndDlg dialog;
  dialog.maximum = CCustomWndDlg::kClampHigh;
  dialog.rows = std::min(controller->gridRows, CCustomWndDlg::kClampHigh);
  dialog.columns = std::min(controller->gridColumns, CCustomWndDlg::kClampHigh);
  HWND owner = m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr;
  if (!dialog.Create(owner, L"CCustomWndDlg", WS_POPUP, 0)) return;
  dialog.CenterWindow();
  if (dialog.ShowModal() == 1) {
    if (ConfirmTourLayout(dialog.rows, dialog.columns)) return;
    if (screenContainer_) screenContainer_->SetVisible(false);
    SetLayout(dialog.rows, dialog.columns);
    if (HubletCfg* config = GetConfigPtr()) config->SetScreenXY(dialog.rows, dialog.columns);
  }
  ResumePlays();
  ReportStatisticsEvent(kUsageSplitChanged);
}

void CVideoPage::OnChangeScreen(DirectUICore::TNotifyUI&) {
  if (screenContainer_) screenContainer_->SetVisible(!screenContainer_->IsVisible());
  UpdateChangeScreenImage();
}

void CVideoPage::OnLayoutTimer(DirectUICore::TNotifyUI& msg) {
  if (!m_pPaintManager || !layout_) return;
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
  const HWND window = VideoPlayController::GetInstance()->GetSelectedWnd();
  PlayWndInfo record{};
  player->GetHwndPlayState(window, &record);
  if (record.emState == watchedState_ && record.nDeviceAutoId == watchedDevice_ && record.nChannelIndex == watchedChannel_) {
    return;
  }
  watchedState_ = record.emState;
  watchedDevice_ = record.nDeviceAutoId;
  watchedChannel_ = record.nChannelIndex;
  const HWND main = MainWindow();
  if (record.emState != em_RVC) {
    if (main) SendMessageW(main, WM_UI_VIDEO_PAGE_INIT2, 0, 0);
    return;
  }
  if (main) SendMessageW(main, WM_UI_VIDEO_PAGE_INIT, 0, 0);
  player->GetDevDotNameList();
  player->GetDevDotList(record.achDeviceSn, window, record.nDeviceAutoId, record.nChannelIndex, 0, 0);
  player->GetDevDotWatcher(record.achDeviceSn, window, record.nDeviceAutoId, record.nChannelIndex, 0, 0);
}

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
  if (controller->SetMute(!muted)) return;
  const bool clickSelected = option->IsSelected();
  option->Selected(!clickSelected, false);
  option->SetToolTip(LangText(clickSelected ? "STRING_SPEAK_VEP" : "STRING_CANCEL_SPEAK_VEP"));
}

void CVideoPage::OnVolume(DirectUICore::TNotifyUI& msg) {
  auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(msg.sender);
  if (slider && !VideoPlayController::GetInstance()->SetVolume(slider->GetValue())) slider->SetValue(0);
}

bool CVideoPage::Notify(DirectUICore::TNotifyUI& msg) {
  auto* cell = dynamic_cast<CVideoWndUI*>(msg.sender);
  if (cell && msg.wParam == 0) {
    if (msg.type == L"VideoSelect") {
      SelectCell(cell);
      return false;
    }
    if (msg.type == L"ExpandScreen") {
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

void CVideoPage::ExpandCell() {
  if (!layout_ || !expanded_) return;
  layout_->SetColumns(1);
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (cell) cell->SetVisible(cell == expanded_);
  }
  expanded_->SetFixedHeight(std::max(1, layout_->GetHeight()));
  SetCurrentSplitButton(splitButtons_[0]);
  UpdateChangeScreenImage();
  expanded_->expandedMode = 1;
  layout_->NeedUpdate();
  if (m_pPaintManager) m_pPaintManager->SetTimer(layout_, kTimerPark, kParkDelayMs);
}

void CVideoPage::CancelExpand() {
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  if (expanded_) expanded_->expandedMode = 0;
  expanded_ = nullptr;
  FitLayout(controller->gridRows * controller->gridColumns);
  ResumePlays();
}

void CVideoPage::PlayInCell(const char* deviceSn, int index) {
  CVideoWndUI* cell = Cell(index);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player || !deviceSn) return;
  SelectCell(cell);
  cell->StartLoading();
  player->StartPlayWindow(deviceSn, cell->GetHWND(), em_RVC, 0, 0);
}

HWND CVideoPage::SelectFreeCell(bool continueScan) {
  if (!continueScan) freeScan_ = 0;
  if (freeScan_ >= kCells) return nullptr;
  CVideoWndUI* taken = nullptr;
  while (freeScan_ < kCells) {
    CVideoWndUI* cell = Cell(freeScan_++);
    taken = cell;
    if (cell && CellState(cell) == em_NoPlay) break;
  }
  if (!taken) return nullptr;
  SelectCell(taken);
  return taken->GetHWND();
}

LRESULT CVideoPage::OnPlayRequest(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* record = reinterpret_cast<const SdkChannelInfo*>(wParam);
  if (!record) return 0;
  handled = true;
  const bool searchCell = lParam && *reinterpret_cast<const int32_t*>(lParam) != 0;
  int index = selected_ ? selected_->gridIndex : 0;
  if (searchCell) {
    std::vector<int> states;
    for (int i = 0; i < kCells; ++i) states.push_back(CellState(Cell(i)));
    const CellChoice choice = ChooseCellForDevice(expanded_ ? 1 : CurrentSplitCells(), index, states);
    if (choice.index < 0) {
      ShowPageNotice(choice.refusal);
      return 0;
    }
    index = choice.index;
  }
  CVideoWndUI* cell = Cell(index);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return 0;
  SelectCell(cell);
  VideoPlayController::GetInstance()->ChooseRateType(record->achSerial, 0);
  cell->StartLoading();
  player->StartPlayWindow(record->achSerial, cell->GetHWND(), em_RVC, 0, 0);
  return 0;
}

LRESULT CVideoPage::OnOpenList(WPARAM, LPARAM lParam, bool& handled) {
  const auto* request = reinterpret_cast<const OpenListRequest*>(lParam);
  if (!request) return 0;
  handled = true;
  if (PollGroupStore::GetInstance()->tourType == 2) {
    ShowPageNotice("STRING_GROUP_POLL_TIP_VCP");
    return 0;
  }
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (!player) return 0;
  const int playingBefore = player->GetPlayWndCount();
  const int entries = static_cast<int>(request->serials.size());
  VideoPlayController* controller = VideoPlayController::GetInstance();
  for (int i = 0; i < entries; ++i) {
    const std::string& serial = request->serials[i];
    controller->ChooseRateType(serial.c_str(), entries);
    HWND window = SelectFreeCell(i > 0);
    // The list stops where the grid has no free cell left: a busy cell's
    // video is never replaced by a list.
    if (!window || CellState(selected_) != em_NoPlay) break;
    if (selected_) selected_->StartLoading();
    player->StartPlayWindow(serial.c_str(), window, em_RVC, 0, 0);
    SdkChannelInfo record{};
    if (entries < 10 && device && device->GetDeviceInfoBySn(serial.c_str(), &record)) device->RequestPosBind(record.nStoreId);
  }
  if (controller->gridRows * controller->gridColumns < entries + playingBefore) FitLayout(entries + playingBefore);
  return 0;
}

LRESULT CVideoPage::OnTabChanged(WPARAM, LPARAM, bool&) {
  ResumePlays();
  return 0;
}

LRESULT CVideoPage::OnPlayStarted(WPARAM wParam, LPARAM, bool&) {
  CVideoWndUI* cell = CellOfWindow(VexHandleFromValue(wParam));
  if (!cell) return 0;
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(cell->GetHWND(), &record);
  ShowCellState(cell, 3, record);
  SystemCapability* capability = GetSystemCapability();
  if (record.emState != em_Playback && capability && capability->GetLevel() == kLowEndLevel && m_pPaintManager && layout_) {
    m_pPaintManager->SetTimer(layout_, kTimerCpuLoad, kCpuLoadPeriodMs);
  }
  return 0;
}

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
  SelectCell(cell);
  fullScreenCell_ = cell;
  cell->SetFullScreen(true);
  if (m_pRoot && controller->gridRows * controller->gridColumns != 1) m_pRoot->NeedUpdate();
  return 0;
}

void CVideoPage::CancelFullScreen() {
  if (fullScreenCell_) fullScreenCell_->SetFullScreen(false);
  fullScreenCell_ = nullptr;
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (!controller->fullScreen) return;
  controller->fullScreen = 0;
  if (HWND main = MainWindow()) SendMessageW(main, WM_UI_PAGE_FULLSCREEN, 0, 0);
}

LRESULT CVideoPage::OnKeyDown(WPARAM wParam, LPARAM, bool&) {
  if (wParam == VK_ESCAPE && VideoPlayController::GetInstance()->fullScreen) CancelFullScreen();
  return 0;
}

// A tour changed the grid: show it and keep it as the saved split. The
// message goes on to the main window.
LRESULT CVideoPage::OnPollState(WPARAM, LPARAM, bool&) {
  SetLayout(0, 0);
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  if (HubletCfg* config = GetConfigPtr()) config->SetScreenXY(controller->gridRows, controller->gridColumns);
  return 0;
}

void CVideoPage::ResumePlays() {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (m_pPaintManager && layout_) m_pPaintManager->SetTimer(layout_, kTimerPark, kParkDelayMs);
  controller->SetParkAllowed(false);
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (!player || !device) return;
  std::vector<PlayWndInfo> resume;
  player->GetResumeWndList(&resume);
  const int visible = controller->gridRows * controller->gridColumns;
  for (int i = 0; i < visible && i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (!cell || !cell->IsVisible() || CellState(cell) != em_NoPlay) continue;
    for (const PlayWndInfo& entry : resume) {
      if (entry.emState != em_RVC || VexHandleFromValue(entry.hWnd) != cell->GetHWND()) continue;
      if (!device->IsDeviceOnlineBySn(entry.achDeviceSn)) continue;
      PlayWndInfo shown{};
      player->GetChannelPlayState(entry.nStoreId, entry.nDeviceAutoId, entry.nChannelIndex, &shown);
      if (shown.emState != em_NoPlay) continue;
      const HWND window = cell->GetHWND();
      player->RemoveResumeWnd(&window);
      PlayInCell(entry.achDeviceSn, i);
      break;
    }
  }
}

void CVideoPage::MarkVisibleCells() {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  std::vector<int32_t> marks;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    marks.push_back(cell && cell->IsVisible() ? 1 : 0);
  }
  controller->keepMarks = marks;
  controller->SetParkAllowed(true);
  controller->PushCommand({kVideoCmdParkIdle, nullptr, 0});
}
