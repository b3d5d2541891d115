// What the buttons of the live-view page do to the selected cell: the
// stream rate menu, digital zoom, talk-back with its countdown, local MP4
// recording, snapshots, events and the online inspection. Every stream
// operation goes to the player module; the dialogs these open belong to the
// main window, which the page asks with window messages.
#include <apigate/widget_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <ctime>

#include "base/app_context.h"
#include "base/live_inspection.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/demonstration_login.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_ui.h"

namespace {

// Usage numbers for ReportStatisticsEvent. Recording, event and snapshot clicks are reported
// before the demonstration and right checks, so refused clicks count too; an inspection is
// reported only after its checks have passed.
constexpr int kActionsUsageInspectionOpened = 6000009;
constexpr int kActionsUsageRecordingStarted = 6000010;
constexpr int kActionsUsageCreateEvent = 6000011;
constexpr int kActionsUsageSnapshot = 6000012;
constexpr int kActionsRightTalk = 13;
constexpr int kActionsRightRecording = 14;
constexpr int kActionsRightCreateEvent = 30;
constexpr int kActionsRightInspection = 90;
constexpr int kActionsAuthorityCreateEvent = 3;
constexpr int kActionsAbilityTalkBack = 6;
constexpr int kActionsRateHighDefinition = 1;
constexpr int kActionsRateSmooth = 0;
// Serves both as the ratio OnWindowScale looks for on a device and as the ratio it then hands to
// the player, so the two uses must stay the same number.
constexpr int kActionsKeptActualScale = 1;
// Top-right anchoring, the menu opening upward from the button.
constexpr DWORD kActionsRateMenuAlignment = DirectUICore::MENU_ALIGN_RIGHT | DirectUICore::MENU_ALIGN_TOP;
constexpr int kActionsRateMenuLift = 5;
constexpr int kActionsRateMenuItemHeight = 28;
// The player takes a path of at most this many bytes.
constexpr size_t kActionsRecordingPathBytes = 2047;
// The two record images are halves of one picture, each 22 wide and 14 high: x from 0 to 22 is the
// idle look, x from 22 to 44 the recording look.
const wchar_t* const kActionsRecordingImage = L"file='BTN_RECORD_VIDEO.png' source='22,0,44,14'";
const wchar_t* const kActionsIdleRecordImage = L"file='BTN_RECORD_VIDEO.png' source='0,0,22,14'";
const wchar_t* const kActionsInspectionOpenImage = L"file='SHOW_CHECK_BK.png'";

// Returns a copy of the player's record for the window as it is now. Without a player the record
// stays zero-filled. Handlers that run later, such as OnRateItem and OnInspectionTask, ask again
// instead of keeping an old copy, because the cell may have changed in between.
PlayWndInfo ActionPlayRecord(HWND window) {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(window, &record);
  return record;
}

HWND ActionSelectedWindow() { return VideoPlayController::GetInstance()->GetSelectedWnd(); }

// Without a login object each right counts as missing, so the callers refuse the action instead of
// going on.
bool ActionHasRight(int right) {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(right) != 0;
}

std::wstring ActionDeviceName(const PlayWndInfo& record) {
  return Utf8ToCString(vexbase::FieldText(record.achAlias).c_str());
}

HWND ActionMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

}  // namespace

// Gives null when the page has no root yet or the layout has no control of that name. Callers test
// the result, or pass it through dynamic_cast, which turns null into null.
DirectUICore::CControlUI* CVideoPage::PageControl(const wchar_t* name) const {
  return m_pRoot ? m_pRoot->FindSubControl(name) : nullptr;
}

// A demonstration login may look but not change or keep anything.
bool CVideoPage::RefusedInDemonstration() const {
  if (!IsDemonstrationLogin()) return false;
  ShowPageNotice("STRING_NO_PRO_TIP");
  return true;
}

// --- stream rate and digital zoom

void CVideoPage::OnVideoRate(DirectUICore::TNotifyUI& msg) {
  const HWND owner = m_pOwner ? m_pOwner->GetHWND() : nullptr;
  const PlayWndInfo record = ActionPlayRecord(ActionSelectedWindow());
  // An empty cell and a cell showing something other than live video get different notices, so the
  // empty case has to be tested first; the next test would catch it as well.
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_SEL_NO_RT_VEP"), owner);
    return;
  }
  if (record.emState != em_RVC) {
    ShowNotifyMsg(LangText("STRING_POLL_NO_SUP_VEP"), owner);
    return;
  }
  if (!msg.sender || !m_pPaintManager) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", m_pPaintManager);
  // The menu is deleted here only when its window could not be created. Once it is shown, this
  // method keeps no pointer to it, and the choice comes back through OnRateItem.
  if (!menu->CreateMenu(m_pPaintManager->GetPaintWindow())) {
    delete menu;
    return;
  }
  menu->AddItem(L"SD_Rate", LangText("STRING_HD_SPACE_VEP"), kActionsRateMenuItemHeight);
  menu->AddItem(L"HD_Rate", LangText("STRING_SD_SPACE_VEP"), kActionsRateMenuItemHeight);
  const RECT& button = msg.sender->GetPos();
  // The corner is in client coordinates and is lifted clear of the button: a button top of 600
  // gives 595. ShowAt gets it only after the conversion to screen coordinates.
  POINT corner{button.left, button.top - kActionsRateMenuLift};
  ClientToScreen(m_pPaintManager->GetPaintWindow(), &corner);
  menu->ShowAt(corner, kActionsRateMenuAlignment);
}

// "SD_Rate" carries the high-definition text and "HD_Rate" the smooth one;
// the item names are kept as the menu layout's users know them.
void CVideoPage::OnRateItem(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const HWND window = ActionSelectedWindow();
  // The state is read again because the play may have ended, or another cell may have been
  // selected, while the menu was open.
  const PlayWndInfo record = ActionPlayRecord(window);
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (record.emState != em_RVC || !player || !device) return;
  const int type = msg.sender->GetName() == L"SD_Rate" ? kActionsRateHighDefinition : kActionsRateSmooth;
  // The rate is set on the device before the restart, so that the play which begins next starts
  // after the change. In the other order the restart could still run at the old rate.
  device->SetDeviceRateType(record.achDeviceSn, type);
  player->ReStartPlay(window, 0);
}

// The option starts selected (no digital zoom); unselected, the cells zoom
// with the wheel. Either way every playing cell's zoom is reset, and leaving
// the zoom gives back the actual scale a device keeps.
void CVideoPage::OnWindowScale(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!option || !player) return;
  const bool selected = option->IsSelected();
  VideoPlayController* controller = VideoPlayController::GetInstance();
  // The controller holds the opposite of the option: selected stores 0, unselected stores 1.
  controller->windowScale = selected ? 0 : 1;
  HubletDevice* device = GetDevicePtr();
  for (HWND window : controller->CellWindows()) {
    const PlayWndInfo record = ActionPlayRecord(window);
    if (record.emState == em_NoPlay) continue;
    // Asked for each cell's own device, because cells may show devices with different kept ratios.
    // A device with another ratio has only its zoom reset.
    if (selected && device && device->GetDeviceWndRatio(record.achDeviceSn) == kActionsKeptActualScale) {
      player->SetWindowRatio(window, kActionsKeptActualScale);
    }
    player->SetWindowScale(window, 0, 0, 0.0f);
  }
}

// --- talk-back

void CVideoPage::OnTalkButton(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!option) return;
  if (!option->IsSelected()) {
    EndTalk(false, false);
    return;
  }
  // The option shows a talk only once the device said it can talk.
  option->Selected(false, false);
  if (RefusedInDemonstration()) return;
  if (!ActionHasRight(kActionsRightTalk)) {
    ShowPageNotice("STRING_AUDIO_RIGHT_TIP_VEP");
    return;
  }
  const PlayWndInfo record = ActionPlayRecord(ActionSelectedWindow());
  if (record.emState != em_RVC) {
    ShowPageNotice("STRING_NO_VIDEO_WND_TIP_VEP");
    return;
  }
  if (record.nShareFlag != 0) {
    ShowNotifyMsg(LangFormatText("STRING_DEV_NO_SUP_AUDIO_VEP", ActionDeviceName(record)), ActionMainWindow());
    return;
  }
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  // Disabled until the answer arrives, so a second click cannot send another query meanwhile.
  // OnDeviceFunction enables it again whether the device can talk or not.
  option->SetEnabled(false);
  SdkQueryDeviceFunctionParam query{};
  query.nStoreId = record.nStoreId;
  query.nDeviceAutoId = record.nDeviceAutoId;
  query.nChannelId = record.nChannelIndex;
  query.nAbilityType = kActionsAbilityTalkBack;
  const int ability = player->QueryDeviceFunction(&query);
  // A negative answer comes later, through the relay.
  if (ability >= 0 && ActionMainWindow()) SendMessageW(ActionMainWindow(), WM_UI_DEVICE_FUNCTION, ability, 0);
}

LRESULT CVideoPage::OnDeviceFunction(WPARAM wParam, LPARAM lParam, bool& handled) {
  // Other lParam values leave `handled` untouched, so the message can still go to another handler.
  if (lParam != 0) return 0;
  handled = true;
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(PageControl(L"BtnRecord"));
  if (!option) return 0;
  option->SetEnabled(true);
  // Zero means the device cannot talk. The option was unselected before the query, so apart from
  // enabling it nothing has to be put back.
  if (wParam == 0) {
    ShowPageNotice("STRING_DEV_NO_SUP_AUDIO_VEPX");
    return 0;
  }
  option->Selected(true, false);
  // The count is set before the label is filled and the timer starts, because both the text and
  // OnTalkTimer read it.
  talkCountdown_ = kTalkSeconds;
  if (auto* label = PageControl(L"LbSend")) label->SetText(LangFormat("STRING_SEND_SEC", talkCountdown_));
  DirectUICore::CControlUI* container = PageControl(L"SendContainer");
  if (container) container->SetVisible(true);
  // The timer belongs to the send container, so EndTalk and OnTalkStartResult have to name the
  // same container and timer number to stop it.
  if (m_pPaintManager && container) m_pPaintManager->SetTimer(container, kTimerTalk, kTalkPeriodMs);
  option->SetToolTip(LangText("STRING_CLOSE_SPEAK_MD"));
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StartRecord(ActionSelectedWindow());
  return 0;
}

void CVideoPage::OnTalkTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kTimerTalk) return;
  // The talk ends on the tick that finds 1, so 0 is never shown. Starting from 3, the ticks show
  // 2, then 1, and the third tick sends, which makes as many ticks as the starting count.
  if (talkCountdown_ <= 1) {
    EndTalk(true, true);
    return;
  }
  --talkCountdown_;
  if (auto* label = PageControl(L"LbSend")) label->SetText(LangFormat("STRING_SEND_SEC", talkCountdown_));
}

void CVideoPage::OnTalkSend(DirectUICore::TNotifyUI&) { EndTalk(true, true); }

// Ends the talk's controls; `send` hands what was captured to the camera,
// `unselect` puts the option back (a cancel has toggled it already).
void CVideoPage::EndTalk(bool send, bool unselect) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(PageControl(L"BtnRecord"));
  if (option) {
    if (unselect) option->Selected(false, false);
    option->SetToolTip(LangText("STRING_AUDIO_SPEAK_MD"));
  }
  DirectUICore::CControlUI* container = PageControl(L"SendContainer");
  if (container) container->SetVisible(false);
  if (m_pPaintManager && container) m_pPaintManager->KillTimer(container, kTimerTalk);
  talkCountdown_ = 0;
  // The player is told to stop last, after the controls are reset and the timer is gone, so no
  // further tick can end the same talk twice.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopRecord(send);
}

// Puts the talk controls back as EndTalk does, whatever the arguments hold, but does not call
// StopRecord on the player. A change to the control reset in one of the two methods is needed in
// the other as well.
LRESULT CVideoPage::OnTalkStartResult(WPARAM, LPARAM, bool& handled) {
  handled = true;
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(PageControl(L"BtnRecord"));
  if (option) {
    option->Selected(false, false);
    option->SetToolTip(LangText("STRING_AUDIO_SPEAK_MD"));
  }
  DirectUICore::CControlUI* container = PageControl(L"SendContainer");
  if (container) container->SetVisible(false);
  if (m_pPaintManager && container) m_pPaintManager->KillTimer(container, kTimerTalk);
  talkCountdown_ = 0;
  return 0;
}

LRESULT CVideoPage::OnTalkAudioError(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // The message counts as handled even on a hidden page; only the reset of the controls depends on
  // the page being visible.
  if (layout_ && layout_->IsVisible()) OnTalkStartResult(wParam, lParam, handled);
  return 0;
}

// --- local recording

void CVideoPage::OnRecordVideo(DirectUICore::TNotifyUI&) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  if (player->GetRecordMp4Wnd()) {
    player->StopRecordMp4(reinterpret_cast<void*>(1));
    return;
  }
  ReportStatisticsEvent(kActionsUsageRecordingStarted);
  StartRecording();
}

void CVideoPage::OnCellRecord(DirectUICore::TNotifyUI& msg) {
  // The cast makes sure the request came from a video cell. The recording itself is made of the
  // selected cell, not of the sender, and this path reports no usage.
  if (dynamic_cast<CVideoWndUI*>(msg.sender)) StartRecording();
}

std::string CVideoPage::RecordingFileName(const std::string& storeName, const std::string& deviceName,
                                          int64_t seconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0, so 124 becomes 2024 and month 2 prints as 03. The
  // fixed-width, zero-padded parts make the names of one camera sort by time. Store and device
  // names are cleaned one by one, since either may hold characters a file name cannot.
  std::snprintf(stamp, sizeof(stamp), "%4d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return vexbase::MakeSafeComponent(storeName) + "-" + vexbase::MakeSafeComponent(deviceName) + "-" + stamp + ".mp4";
}

// Runs through the refusals in order and shows only the first that applies: demonstration login,
// no live video, missing right, shared device, no position, paused play, unusable folder. Nothing
// is kept or started until all have passed. The button and the badge change later, in
// OnRecordStarted.
void CVideoPage::StartRecording() {
  if (RefusedInDemonstration()) return;
  const HWND window = ActionSelectedWindow();
  const PlayWndInfo record = ActionPlayRecord(window);
  if (record.emState != em_RVC) {
    ShowPageNotice("STRING_SEL_NO_RT_TIP_VEP");
    return;
  }
  if (!ActionHasRight(kActionsRightRecording)) {
    ShowPageNotice("STRING_RECORD_RIGHT_TIP_VEP");
    return;
  }
  if (record.nShareFlag != 0) {
    ShowNotifyMsg(LangFormatText("STRING_DEV_NO_SUP_RECORD_VEP", ActionDeviceName(record)), ActionMainWindow());
    return;
  }
  if (record.nPosition == 0) {
    ShowPageNotice("STRING_NO_VIEW_TIP_VEP");
    return;
  }
  if (record.nPaused != 0) {
    ShowPageNotice("STRING_PAUSE_RECORD_TIP");
    return;
  }
  HubletCfg* config = GetConfigPtr();
  HubletQzSdk* player = GetQzSdkPtr();
  const std::string folder = config ? config->GetRecordSavePath() : std::string();
  // A missing configuration gives an empty folder and so ends in the same notice as a folder that
  // does not exist or a missing player.
  if (folder.empty() || !IsDirectory(Utf8ToCString(folder.c_str())) || !player) {
    ShowPageNotice("STRING_RECORDSAVE_TIP");
    return;
  }
  SdkStoreInfo store{};
  if (HubletMain* main = GetMainPtr()) main->GetStoreInfo(record.nStoreId, &store);
  // The clock gives milliseconds, while RecordingFileName takes whole seconds.
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // The name is appended directly, so the configured folder has to end with its own separator for
  // the file to land inside it. If the store lookup fills nothing in, the zeroed record gives an
  // empty store name.
  const std::string path = folder + RecordingFileName(vexbase::FieldText(store.achStoreName),
                                                      vexbase::FieldText(record.achAlias), now);
  // The length is counted in UTF-8 bytes, not characters, so a name in a script that takes three
  // bytes per character reaches the limit sooner. A path of 2047 bytes passes, one of 2048 is
  // refused.
  if (!vexbase::EnsureFolder(folder) || path.size() > kActionsRecordingPathBytes) {
    ShowPageNotice("STRING_RECORDSAVE_TIP");
    return;
  }
  // Stored before the player starts, because OnRecordStopped needs the path for its dialog and
  // takes an empty one to mean there is no recording to clean up after.
  lastRecordingPath_ = Utf8ToCString(path.c_str());
  player->StartRecordMp4(window, path.c_str());
}

LRESULT CVideoPage::OnRecordStarted(WPARAM, LPARAM, bool&) {
  HubletQzSdk* player = GetQzSdkPtr();
  // The badge goes to the cell the player says it records, since the user may have selected
  // another cell after starting.
  if (CVideoWndUI* cell = player ? CellOfWindow(player->GetRecordMp4Wnd()) : nullptr) cell->StartRecordBadge();
  SetRecordButton(true);
  return 0;
}

// The button is reset on each stop message, but the dialog or notice appears only while the page
// is visible. A nonzero wParam opens the dialog with the saved path; zero shows the plain notice.
LRESULT CVideoPage::OnRecordStopped(WPARAM wParam, LPARAM, bool&) {
  SetRecordButton(false);
  if (layout_ && layout_->IsVisible()) {
    if (wParam != 0) {
      ShowRecordSusDlg(0, lastRecordingPath_);
    } else {
      ShowPageNotice("STRING_RECORD_END_VEP");
    }
  }
  // The path must still be set at this point, so it is cleared only at the end. A further stop
  // message then finds it empty and leaves the badges alone.
  if (lastRecordingPath_.empty()) return 0;
  // The message does not say which cell was recorded, so the badge is stopped on every cell.
  for (int i = 0; i < kCells; ++i) {
    if (CVideoWndUI* cell = Cell(i)) cell->StopRecordBadge();
  }
  lastRecordingPath_.clear();
  return 0;
}

void CVideoPage::SetRecordButton(bool recording) {
  if (auto* button = dynamic_cast<DirectUICore::CButtonUI*>(PageControl(L"BtnRecordVideo"))) {
    button->SetNormalImage(recording ? kActionsRecordingImage : kActionsIdleRecordImage);
  }
  if (DirectUICore::CControlUI* label = PageControl(L"LbRecordVideo")) {
    label->SetText(LangKey(recording ? "STRING_STOP_RECORD_VDP" : "STRING_RECORD_VDP"));
  }
}

// --- snapshots and events: the main window opens their dialogs

void CVideoPage::OnSnapShot(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kActionsUsageSnapshot);
  if (RefusedInDemonstration() || !m_pOwner) return;
  // Uses the same message as OnCreateEvent; lParam 0 asks for the plain snapshot, 1 for the one
  // that creates an event.
  SendMessageW(m_pOwner->GetHWND(), WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(ActionSelectedWindow()), 0);
}

void CVideoPage::OnBatchSnapShot(DirectUICore::TNotifyUI&) {
  if (RefusedInDemonstration() || !m_pOwner) return;
  SendMessageW(m_pOwner->GetHWND(), WM_UI_VIDEO_PAGE_SHOWN, 0, 0);
}

void CVideoPage::OnReportEvent(DirectUICore::TNotifyUI&) {
  if (!m_pOwner) return;
  SendMessageW(m_pOwner->GetHWND(), WM_UI_REPORT_EVENT, reinterpret_cast<WPARAM>(ActionSelectedWindow()), 0);
}

void CVideoPage::OnCreateEvent(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kActionsUsageCreateEvent);
  HubletQzSdk* player = GetQzSdkPtr();
  // The authority switch is tested before the login's own right, so a user of an installation
  // without this function reads that it is unsupported, not that a right is missing. A missing
  // player counts as unsupported.
  if (!player || player->GetAuthoritySwitch(kActionsAuthorityCreateEvent) == 0) {
    ShowPageNotice("STRING_NO_SUPPORT");
    return;
  }
  if (RefusedInDemonstration()) return;
  if (!ActionHasRight(kActionsRightCreateEvent)) {
    ShowPageNotice("STRING_EVENT_RIGHT_TIP_VEP");
    return;
  }
  const HWND window = ActionSelectedWindow();
  // Any play will do here, not just live video, unlike talk-back and recording.
  if (ActionPlayRecord(window).emState == em_NoPlay) {
    ShowPageNotice("STRING_NO_VIDEO_WND_TIP_MDP");
    return;
  }
  if (HWND main = ActionMainWindow()) SendMessageW(main, WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(window), 1);
}

// --- online inspection

void CVideoPage::OnCheck(DirectUICore::TNotifyUI& msg) {
  if (RefusedInDemonstration()) return;
  if (!ActionHasRight(kActionsRightInspection)) {
    ShowPageNotice("STRING_STORE_KEEP_RIGHT_VEP");
    return;
  }
  if (!msg.sender) return;
  // The button's tag is the mark that an inspection has been asked for. With it set, a click only
  // brings an existing dialog to the front and never requests a second task.
  if (msg.sender->GetTag() != 0) {
    if (HWND dialog = OnlineCheckDialogWindow(); dialog && IsWindow(dialog))
      SetForegroundWindow(dialog);
    return;
  }
  const PlayWndInfo record = ActionPlayRecord(ActionSelectedWindow());
  if (record.emState == em_NoPlay) {
    ShowPageNotice("STRING_SEL_NO_RT_TIP_VEP");
    return;
  }
  if (record.nShareFlag != 0) {
    ShowNotifyMsg(LangFormatText("STRING_DEV_NO_SUP_ELAV_VEP", ActionDeviceName(record)), ActionMainWindow());
    return;
  }
  ReportStatisticsEvent(kActionsUsageInspectionOpened);
  // Marked before the task is requested, so a click made while the answer is still on its way does
  // not request it again. The dialog opens later, in OnInspectionTask.
  msg.sender->SetTag(1);
  msg.sender->SetAttribute(L"normalimage", kActionsInspectionOpenImage);
  if (DirectUICore::CControlUI* label = PageControl(L"LblVideoStartCheck")) label->SetText(LangKey("STRING_ELAV_UI_MD"));
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetExamTask(record.nStoreId, 0);
}

// The store's inspection task arrived: the online check dialog opens beside
// the inspection button, vertically centred on the monitor's work area and
// kept inside it.
LRESULT CVideoPage::OnInspectionTask(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* sent = reinterpret_cast<const SdkExamPageInfo*>(lParam);
  // The selected cell is read again when the answer arrives, so the store used is that of the cell
  // selected now. If its play has ended meanwhile, no dialog opens.
  const PlayWndInfo record = ActionPlayRecord(ActionSelectedWindow());
  if (record.emState == em_NoPlay) {
    ShowPageNotice("STRING_SEL_NO_RT_TIP_VEP");
    return 0;
  }
  if (!sent) return 0;
  // Copied before any window is created, so the rest of the method does not depend on the sender's
  // memory.
  const SdkExamPageInfo task = *sent;
  const HWND window = EnsureOnlineCheckWindowFitted(ActionMainWindow());
  if (!window) return 0;
  SdkStoreInfo store{};
  if (HubletMain* main = GetMainPtr()) main->GetStoreInfo(record.nStoreId, &store);
  // Set after the lookup, so the task carries the right store number even when there is no main
  // module or the lookup filled nothing in.
  store.nStoreId = record.nStoreId;
  BeginOnlineCheckTask(store, task);
  if (HubletLogin* login = GetLoginPtr()) login->GetUserList(record.nStoreId, 0);
  ShowBesideCheckButton(window);
  StartOnlineCheckAutosave();
  return 0;
}

void CVideoPage::ShowBesideCheckButton(HWND window) {
  RECT placed{};
  GetWindowRect(window, &placed);
  const SIZE size{placed.right - placed.left, placed.bottom - placed.top};
  POINT anchor{0, 0};
  // Only the button's right edge is used; y stays 0. Both are client coordinates until
  // ClientToScreen, and the monitor must be looked up after that, or the wrong screen could be
  // chosen.
  if (DirectUICore::CControlUI* button = PageControl(L"BtnVideoStartCheck")) anchor.x = button->GetPos().right;
  if (m_pPaintManager) ClientToScreen(m_pPaintManager->GetPaintWindow(), &anchor);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromPoint(anchor, MONITOR_DEFAULTTONEAREST), &monitor);
  POINT topLeft{anchor.x, (monitor.rcWork.bottom - size.cy) / 2};
  // Keeps the right edge on the monitor: with a work area ending at 1920, a dialog 400 wide
  // anchored at 1700 would reach 2100, so it moves left to 1520.
  if (topLeft.x + size.cx > monitor.rcWork.right) topLeft.x = monitor.rcWork.right - size.cx;
  // Neither this call nor the next activates the dialog, so the keyboard focus stays where it was.
  SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  ShowWindow(window, SW_SHOWNOACTIVATE);
}
