// The live page's window messages: the player module's reports on a cell
// (shown as play-state codes), the bottom bar's state, grids asked for by
// the tour page, my-list groups, saved plays and the stream limit.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/animation.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <string>
#include <vector>

#include "base/stores/device_file.h"
#include "base/stores/device_item.h"
#include "base/stores/mylist_store.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/relay_delivery.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/mylist_group_message.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_imp.h"
#include "video/cells/video_cell_tools.h"
#include "video/cells/video_wnd_ui.h"

namespace {

constexpr int kMsgRateHigh = 1000;
constexpr int kMsgGbDeviceType = 28181;
constexpr int kMsgOneKeySide = 5;

// The text with the play record's camera name in its place holder.
std::wstring MsgTextWithName(const char* key, const PlayWndInfo& record) {
  return LangFormatText(key, vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias)));
}

PlayWndInfo MsgRecordOfWindow(HWND window) {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(window, &record);
  return record;
}

void MsgStopAnimation(CVideoWndUI* cell) {
  if (auto* anim = dynamic_cast<DirectUICore::CAnimationUI*>(cell->FindControl(L"Anim"))) anim->StopAnimation();
  ShowCellTool(cell->FindControl(L"HtAnim"), false);
}

int MsgStoreIdOf(const char16_t* text, size_t units) {
  int value = 0;
  bool any = false;
  for (size_t i = 0; i < units && text[i] != 0; ++i) {
    if (text[i] < u'0' || text[i] > u'9' || value > 100000000) return -1;
    value = value * 10 + (text[i] - u'0');
    any = true;
  }
  return any ? value : -1;
}

std::u16string MsgGroupName(WPARAM wParam) {
  const auto* text = reinterpret_cast<const char16_t*>(wParam);
  return text ? std::u16string(text) : std::u16string();
}

// A player that a tour step left behind in a window that tours on (parked
// at the step, or stopped once the next camera runs): the cell shows the
// tour's current camera, not the stopped one's end.
bool MsgLeftBehindByATour(const PlayWndInfo& stopped) {
  const HWND window = VexHandleFromValue(stopped.hWnd);
  const PlayWndInfo now = MsgRecordOfWindow(window);
  if (now.emState != em_GroupTour && now.emState != em_RotateTour) return false;
  if (vexbase::FieldText(now.achDeviceSn) != vexbase::FieldText(stopped.achDeviceSn) ||
      vexbase::FieldText(now.achDeviceId) != vexbase::FieldText(stopped.achDeviceId) || now.dwIndex != stopped.dwIndex) {
    return true;
  }
  // Parked at a step whose next camera still waits for its play token: the
  // window's record already names the next request but still the outgoing
  // stream, and so does the park's notice.
  std::vector<PlayRequest> requests;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetPlayRequests(&requests, window);
  if (stopped.dwIndex < 0 || static_cast<size_t>(stopped.dwIndex) >= requests.size()) return false;
  return vexbase::FieldText(requests[static_cast<size_t>(stopped.dwIndex)].stChannel.achSerial) !=
         vexbase::FieldText(stopped.achDeviceSn);
}

}  // namespace

bool PostMyListGroupMessage(HWND target, UINT message, const std::u16string& groupName) {
  return RelayPostLater(target, message, reinterpret_cast<WPARAM>(groupName.c_str()), 0,
                        (groupName.size() + 1) * sizeof(char16_t));
}

// The reset of a cell's display: overlays, counters, loading and chrome.
void CVideoPage::ResetCellDisplay(CVideoWndUI* cell) {
  if (!cell) return;
  const HWND window = cell->GetHWND();
  cell->ShowStream();
  KillTimer(window, kCellStallTimer);
  KillTimer(window, kCellHideTipTimer);
  MsgStopAnimation(cell);
  if (DirectUICore::CControlUI* root = cell->GetWindowManager().GetRoot()) root->SetBkColor(0xFF000000);
  for (const wchar_t* tool : {L"LbName", L"BtnWnd", L"BtnCollectionWnd", L"BtnPlaySpeedWnd", L"BtnShortcutWnd"}) {
    ShowCellTool(cell->FindControl(tool), false);
  }
  cell->playStateCode = kCellClosedQuiet;
  cell->Invalidate();
}

namespace {

// The checking tip, with the camera's name on the cell's name label.
void ShowCellChecking(CVideoWndUI* cell, const PlayWndInfo& record) {
  const HWND window = cell->GetHWND();
  if (DirectUICore::CControlUI* root = cell->GetWindowManager().GetRoot()) root->SetBkColor(0xFF000000);
  cell->SetTipText(LangText("STRING_DEV_INFO_CHECK_TIP_VDP"));
  const std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias));
  if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(cell->FindControl(L"LbShowName"))) label->SetText(name);
  ShowCellTool(cell->FindControl(L"LbName"), !name.empty());
  KillTimer(window, kCellHideTipTimer);
  KillTimer(window, kCellStallTimer);
}

// A replaced request: a tour's next camera says whether its device is
// online; any other cell stops its loading animation.
void ShowCellReplaced(CVideoWndUI* cell, const PlayWndInfo& record) {
  KillTimer(cell->GetHWND(), kCellHideTipTimer);
  if (record.achGroupName[0] == '\0' || record.achDeviceSn[0] == '\0') {
    MsgStopAnimation(cell);
    return;
  }
  HubletDevice* device = GetDevicePtr();
  const bool online = device && device->IsDeviceOnlineBySn(vexbase::FieldText(record.achDeviceSn)) != 0;
  cell->SetTipText(online ? LangText("STRING_VIDEO_STREAM_LOADING")
                          : MsgTextWithName("STRING_NEXT_DEV_OFFLINE_VDP", record));
}

// The player took the stream: when names are shown, the cell's label says
// "store-camera".
void NameStartedCell(CVideoWndUI* cell, const PlayWndInfo& record) {
  KillTimer(cell->GetHWND(), kCellStallTimer);
  HubletMain* main = GetMainPtr();
  HubletCfg* config = GetConfigPtr();
  SdkStoreInfo store{};
  if (!main || !config || main->GetStoreInfo(record.nStoreId, &store) == 0 || config->GetVideoNameShow() == 0) return;
  const std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(store.achStoreName)) + L"-" +
                            vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias));
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(cell->FindControl(L"LbShowName"));
  if (label && label->GetText() != name) {
    label->SetText(name);
    label->SetToolTip(name);
    cell->LayoutNameLabel();
  }
  ShowCellTool(cell->FindControl(L"LbName"), true);
}

// The tip of a closed cell: a time-out and the viewing limit say so, a
// quiet close says nothing, any other close names the camera.
std::wstring ClosedCellTip(int code, const std::wstring& camera) {
  if (code == kCellTimedOut) return LangFormatText("STRING_DEV_CLOSE_TIMEOUT_VDP", camera);
  if (code == kCellViewLimit) return LangText("STRING_DEV_LIMIT_CHECK_TIP_VDP");
  if (code == kCellClosedQuiet) return std::wstring();
  return LangFormatText("STRING_DEV_CLOSE_VDP", camera);
}

bool ClosedWithTip(int code) { return code == kCellClosed || code == kCellTimedOut || code == kCellViewLimit; }

}  // namespace

void CVideoPage::ShowCellState(CVideoWndUI* cell, int code, const PlayWndInfo& record) {
  if (!cell) return;
  const HWND window = cell->GetHWND();
  if (record.achAlias[0] != '\0') cell->shownAlias = vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias));
  const bool shown = cell->playStateCode == kCellStreamShown;
  switch (code) {
    case kCellChecking:
      ShowCellChecking(cell, record);
      break;
    case kCellLoading:
      KillTimer(window, kCellStallTimer);
      KillTimer(window, kCellHideTipTimer);
      // A picture that came before this report keeps the cell as shown; so
      // does a tour step's previous camera, until the next one's first
      // picture replaces it.
      if (shown && (record.nPosition != 0 || record.emState == em_GroupTour || record.emState == em_RotateTour)) {
        return;
      }
      cell->StartLoading();
      break;
    case kCellReplaced:
      ShowCellReplaced(cell, record);
      break;
    case kCellReplayLoading:
      cell->SetTipText(LangText("STRING_VIDEO_STREAM_LOADING"));
      KillTimer(window, kCellHideTipTimer);
      break;
    case kCellStreamStarting:
      NameStartedCell(cell, record);
      // A loading report after the first picture only names the cell: it
      // stays shown.
      if (shown) return;
      break;
    case kCellStreamShown:
      cell->ShowStream();
      break;
    case kCellPlayInfo:
      KillTimer(window, kCellStallTimer);
      SetTimer(window, kCellStallTimer, kCellStallMs, nullptr);
      break;
    case kCellWaiting:
      // The last picture stays; the cell says what it waits for.
      KillTimer(window, kCellStallTimer);
      KillTimer(window, kCellHideTipTimer);
      // A restarted camera has no record yet: it is named as it was shown.
      cell->ShowWaiting(LangFormatText("STRING_DEV_WAIT_SERVICE_VDP", cell->shownAlias));
      break;
    default:
      ResetCellDisplay(cell);
      cell->SetTipText(ClosedCellTip(code, cell->shownAlias));
      break;
  }
  cell->playStateCode = code;
}

// A closed cell's tip and a waiting cell's strip name the camera in the
// new language.
void CVideoPage::ShowInNewLanguage() {
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (!cell) continue;
    if (ClosedWithTip(cell->playStateCode) && cell->ShowsTip())
      cell->SetTipText(ClosedCellTip(cell->playStateCode, cell->shownAlias));
    if (cell->playStateCode == kCellWaiting)
      cell->ShowWaiting(LangFormatText("STRING_DEV_WAIT_SERVICE_VDP", cell->shownAlias));
  }
}

void CVideoPage::ShowCellStateOfWindow(WPARAM window, int code) {
  const HWND handle = VexHandleFromValue(window);
  if (CVideoWndUI* cell = CellOfWindow(handle)) ShowCellState(cell, code, MsgRecordOfWindow(handle));
}

void CVideoPage::ShowCellStateOfRecord(WPARAM record, int code) {
  const auto* info = reinterpret_cast<const PlayWndInfo*>(record);
  if (!info) return;
  if (CVideoWndUI* cell = CellOfWindow(VexHandleFromValue(info->hWnd))) ShowCellState(cell, code, *info);
}

LRESULT CVideoPage::OnPageRefresh(WPARAM, LPARAM, bool&) {
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    ResetCellDisplay(cell);
    if (cell) cell->SetTipText(std::wstring());
  }
  return 0;
}

LRESULT CVideoPage::OnPageFullScreen(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam != 0 || !m_pRoot) return 0;
  handled = true;
  if (auto* full = dynamic_cast<DirectUICore::COptionUI*>(m_pRoot->FindSubControl(L"BtnFull"))) {
    full->Selected(VideoPlayController::GetInstance()->fullScreen != 0, false);
  }
  return 0;
}

LRESULT CVideoPage::OnPlayReplaced(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  ShowCellStateOfRecord(wParam, kCellReplaced);
  return 0;
}

LRESULT CVideoPage::OnPlayerLoading(WPARAM wParam, LPARAM, bool&) {
  ShowCellStateOfWindow(wParam, kCellStreamStarting);
  return 0;
}

LRESULT CVideoPage::OnNetworkDataFailed(WPARAM wParam, LPARAM, bool&) {
  ShowCellStateOfRecord(wParam, kCellPlayInfo);
  return 0;
}

LRESULT CVideoPage::OnPlayerLoaded(WPARAM wParam, LPARAM, bool&) {
  ShowCellStateOfWindow(wParam, kCellStreamShown);
  return 0;
}

LRESULT CVideoPage::OnPlayFailed(WPARAM wParam, LPARAM lParam, bool&) {
  const auto* record = reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!record) return 0;
  const int code = PlayFailureState(lParam);
  if (!MsgLeftBehindByATour(*record)) ShowCellStateOfRecord(wParam, code);
  const HWND window = VexHandleFromValue(record->hWnd);
  if (window && window == VideoPlayController::GetInstance()->GetSelectedWnd() && m_pRoot) {
    ShowCellTool(m_pRoot->FindSubControl(L"BtnVideoRate"), true);
  }
  return 0;
}

LRESULT CVideoPage::OnPlayWaiting(WPARAM wParam, LPARAM lParam, bool& handled) {
  CVideoWndUI* cell = CellOfWindow(VexHandleFromValue(wParam));
  if (!cell) return 0;
  handled = true;
  if (lParam != 0) {
    ShowCellStateOfWindow(wParam, kCellWaiting);
  } else if (cell->playStateCode == kCellWaiting) {
    // Its stream is back on the same player: the pictures go on.
    cell->EndWaiting();
  }
  return 0;
}

LRESULT CVideoPage::OnTalkState(WPARAM wParam, LPARAM, bool& handled) {
  if (!CellOfWindow(VexHandleFromValue(wParam)) || !m_pRoot) return 0;
  handled = true;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return 0;
  const HWND selected = VideoPlayController::GetInstance()->GetSelectedWnd();
  const bool muted = player->GetMuteSpeaker(selected) != 0;
  if (auto* speak = dynamic_cast<DirectUICore::COptionUI*>(m_pRoot->FindSubControl(L"BtnSpeak"))) {
    speak->Selected(muted, false);
    speak->SetToolTip(LangText(muted ? "STRING_CANCEL_SPEAK_VEP" : "STRING_SPEAK_VEP"));
  }
  if (auto* slider = dynamic_cast<DirectUICore::CSliderUI*>(m_pRoot->FindSubControl(L"VolumnSlider"))) {
    const PlayWndInfo record = MsgRecordOfWindow(selected);
    slider->SetEnabled(record.achDeviceSn[0] != '\0' && record.nShareFlag == 0);
    slider->SetValue(player->GetSpeakerVol(selected));
  }
  return 0;
}

LRESULT CVideoPage::OnStreamQuality(WPARAM, LPARAM, bool& handled) {
  if (!m_pRoot) return 0;
  DirectUICore::CControlUI* rate = m_pRoot->FindSubControl(L"BtnVideoRate");
  const PlayWndInfo record = MsgRecordOfWindow(VideoPlayController::GetInstance()->GetSelectedWnd());
  if (record.emState != em_RVC) {
    ShowCellTool(rate, true);
    return 0;
  }
  handled = true;
  if (record.nDeviceType == kMsgGbDeviceType) {
    ShowCellTool(rate, false);
    return 0;
  }
  ShowCellTool(rate, true);
  if (rate) rate->SetText(LangKey(record.nRate == kMsgRateHigh ? "STRING_HD_VEP" : "STRING_SD_VEP"));
  return 0;
}

LRESULT CVideoPage::OnFileSettingsChanged(WPARAM, LPARAM, bool& handled) {
  handled = true;
  VideoPlayController::GetInstance()->QueueCommand({kVideoCmdBatchRate, nullptr, 0});
  return 0;
}

LRESULT CVideoPage::OnPauseState(WPARAM wParam, LPARAM, bool& handled) {
  if (!CellOfWindow(VexHandleFromValue(wParam)) || !m_pRoot) return 0;
  handled = true;
  HubletQzSdk* player = GetQzSdkPtr();
  const bool paused = player && player->GetPausePlay(VideoPlayController::GetInstance()->GetSelectedWnd()) != 0;
  if (auto* play = dynamic_cast<DirectUICore::COptionUI*>(m_pRoot->FindSubControl(L"BtnPlay"))) {
    play->Selected(!paused, false);
    play->SetToolTip(LangText(paused ? "STRING_PLAY_VEP" : "STRING_PAUSE_VEP"));
  }
  return 0;
}

// The tour page's full screen: the group tours of the grid's cells start
// again and the main window goes full screen.
LRESULT CVideoPage::OnToggleFullScreen(WPARAM, LPARAM, bool&) {
  std::vector<PollGroup> groups;
  PollGroupStore::GetInstance()->GetPollGroups(&groups);
  VideoPlayController* controller = VideoPlayController::GetInstance();
  int count = 0;
  for (const PollGroup& group : groups) {
    if (group.state == 0) continue;
    WindowTourRequest request;
    request.cellIndex = group.state;
    request.groupName = GroupNameOf(group);
    request.groupValue = group.interval;
    request.channels = group.channels;
    controller->StartWindowTour(request, true);
    ++count;
  }
  FitLayout(count);
  if (m_pRoot && m_pPaintManager) {
    if (DirectUICore::CControlUI* full = m_pRoot->FindSubControl(L"BtnFull")) m_pPaintManager->SendNotify(full, L"click");
  }
  return 0;
}

// A grid the tour page asks for; (0, 0) is the one-key tour's grid, whose
// configuration is filled from the tour groups when it maps no window.
LRESULT CVideoPage::OnTourPageLayout(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const int rows = static_cast<int>(wParam);
  const int columns = static_cast<int>(lParam);
  if (rows != 0 || columns != 0) {
    SetLayout(rows, columns);
    return 0;
  }
  PollGroupStore* tours = PollGroupStore::GetInstance();
  SdkPollConfigInfo config = tours->oneKeyConfig;
  long long mapped = 0;
  for (int32_t id : config.win_map) mapped += id;
  if (mapped == 0) {
    config.win_width = kMsgOneKeySide;
    config.win_height = kMsgOneKeySide;
    config.win_nums = kCells;
    HubletDevice* device = GetDevicePtr();
    const std::vector<PollGroupInfo>* groups = device ? device->GetPollGroupList() : nullptr;
    for (size_t i = 0; groups && i < groups->size() && i < static_cast<size_t>(kPollConfigWindows); ++i) {
      config.win_map[i] = (*groups)[i].group_id;
    }
    tours->oneKeyConfig = config;
  }
  SetLayout(config.win_width, config.win_height);
  // The cells restart the tours the configuration binds to them.
  tours->BindGroupsToOneKeyCells();
  VideoPlayController::GetInstance()->QueueCommand({kVideoCmdRestoreTours, nullptr, 0});
  return 0;
}

std::vector<uint8_t> CVideoPage::OccupiedCells() const {
  std::vector<uint8_t> marks(kCells, 0);
  for (int i = 0; i < kCells; ++i) marks[i] = CellState(Cell(i)) != em_NoPlay ? 1 : 0;
  return marks;
}

// Opens the channels of a my-list group into the free cells. The group
// name stays its sender's: the page reads it and never frees it.
LRESULT CVideoPage::OnMyListPlay(WPARAM wParam, LPARAM, bool& handled) {
  std::vector<uint8_t> marks = OccupiedCells();
  if (CellState(Cell(0)) == em_RotateTour) {
    ShowPageNotice("STRING_GROUP_POLL_TIP_VCP");
    return 0;
  }
  handled = true;
  int occupied = 0;
  for (uint8_t mark : marks) occupied += mark;
  const std::wstring name = vexbase::Utf16ToWide(MsgGroupName(wParam));
  const MyListGroupStore* store = MyListGroupStore::GetInstance();
  const MyListGroup* group = nullptr;
  for (const MyListGroup& candidate : store->groups) {
    if (!name.empty() && GroupNameOf(candidate) == name) group = &candidate;
  }
  if (!group) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  const int channels = static_cast<int>(group->channels.size());
  int skipped = 0;
  int scan = 0;
  for (const MyListChannel& channel : group->channels) {
    const std::wstring serial = FieldToWide(channel.serial);
    const CDeviceItem* device =
        OrgTreeCache::GetInstance()->FindDeviceBySn(MsgStoreIdOf(channel.storeKey, 32), serial);
    PlayWndInfo shown{};
    const bool playable = device && device->online && !PollGroupStore::GetInstance()->IsDeviceInRunningPoll(serial) &&
                          (!player || player->GetChannelPlayState(device->storeId, device->deviceId, device->channelId,
                                                                  &shown) == em_NoPlay);
    while (playable && scan < kCells && marks[scan]) ++scan;
    if (!playable || scan >= kCells) {
      ++skipped;
      continue;
    }
    marks[scan] = 1;
    const std::string utf8 = vexbase::WideToUtf8(serial);
    VideoPlayController::GetInstance()->ChooseRateType(utf8.c_str(), channels);
    PlayInCell(utf8.c_str(), scan);
  }
  FitLayout(channels + occupied - skipped);
  return 0;
}

// Closes the channels of a my-list group (command 1 takes its own copy of
// the name).
LRESULT CVideoPage::OnMyListPoll(WPARAM wParam, LPARAM, bool& handled) {
  if (!wParam) return 0;
  handled = true;
  VideoPlayController::GetInstance()->PushCommand({kVideoCmdMyListPoll, reinterpret_cast<const void*>(wParam), 0});
  return 0;
}

// The store's stream limit refused a rate: the cell restarts at the other
// one. The selection mark stays where it was.
LRESULT CVideoPage::OnStreamLimit(WPARAM wParam, LPARAM lParam, bool&) {
  const HWND window = VexHandleFromValue(wParam);
  CVideoWndUI* cell = CellOfWindow(window);
  const PlayWndInfo record = MsgRecordOfWindow(window);
  HubletDevice* device = GetDevicePtr();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || record.emState == em_NoPlay || record.achDeviceSn[0] == '\0' || !device || !player) return 0;
  const std::string serial = vexbase::FieldText(record.achDeviceSn);
  device->SetDeviceRateType(serial.c_str(), lParam != kMsgRateHigh ? 1 : 0);
  selected_ = cell;
  VideoPlayController::GetInstance()->SetSelectedWnd(window);
  player->StartPlayWindow(serial.c_str(), window, em_RVC, 0, 0);
  return 0;
}

// The plays that were saved before the idle box stopped them open again in
// free cells.
LRESULT CVideoPage::OnSavedPlays(WPARAM, LPARAM, bool&) {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (!player || !device) return 0;
  std::vector<PlayWndInfo> saved;
  player->GetSavedPlayWndList(&saved);
  std::vector<uint8_t> marks;
  int scan = 0;
  for (const PlayWndInfo& entry : saved) {
    if (entry.emState != em_RVC || !CellOfWindow(VexHandleFromValue(entry.hWnd))) continue;
    const std::string serial = vexbase::FieldText(entry.achDeviceSn);
    if (serial.empty() || device->IsDeviceOnlineBySn(serial) == 0) continue;
    PlayWndInfo shown{};
    if (player->GetChannelPlayState(entry.nStoreId, entry.nDeviceAutoId, entry.nChannelIndex, &shown) != em_NoPlay)
      continue;
    if (marks.empty()) marks = OccupiedCells();
    while (scan < kCells && marks[scan]) ++scan;
    if (scan >= kCells) continue;
    marks[scan] = 1;
    PlayInCell(serial.c_str(), scan);
  }
  return 0;
}

LRESULT CVideoPage::OnCpuLimit(WPARAM, LPARAM, bool& handled) {
  handled = true;
  ShowNotifyMsg(LangText("STRING_CPU_LIMIT_SMOOTH"), m_pOwner ? m_pOwner->GetHWND() : MainWindow());
  return 0;
}
