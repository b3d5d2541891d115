/*
 * Shows one human alarm in a window of its own, with its picture, a timeline and the camera's
 * video. ShowHumanAlarmDetail keeps one such window open at a time and hands it the alarm; Prepare
 * finds the controls and ShowAlarm fills them and asks for a device token. The token's answer
 * starts the record query, and a play request then leads to the first seek. Player messages arrive
 * through HandleUiMessage and count only when they name this window's video control. Closing stops
 * the player, the talk and the alarm sound.
 */
#include "alarms/human_alarms/human_alarm_detail_dlg.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/win32/windows.h>

#include <cwchar>
#include <filesystem>
#include <vector>

#include "alarms/human_alarms/human_alarm_marked_picture.h"
#include "alarms/human_alarms/human_deal_dlgs.h"
#include "alarms/human_alarms/human_scale_ui.h"
#include "alarms/human_alarms/human_wnd_ui.h"
#include "ui/controls/cash_scale_ui.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "playback/detail_playback.h"
#include "playback/scale_time_tip_dlg.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kHumanDetailStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr size_t kHumanDetailTitleTipLength = 100;
constexpr size_t kHumanDetailSerialBytes = 63;
constexpr int kHumanDetailZoom = 4;
constexpr int kHumanDetailSourceAll = 1;
constexpr int kHumanDetailPlaybackRight = 15;
constexpr const wchar_t* kHumanDetailGrey = L"file='RGN_GRAY_BK.png'";

// The detail now open, or null. It does not own the window, and it is cleared on closing and in
// the destructor, so Open does not return a window that has gone.
CHumanAlarmDetailDlg* g_openHumanDetail = nullptr;

std::wstring HumanDetailField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

std::string HumanDetailSerial(const CDeviceItem& device) {
  return vexbase::WideToUtf8(device.serial).substr(0, kHumanDetailSerialBytes);
}

bool HumanDetailFileExists(const std::string& path) {
  std::error_code unreadable;
  return !path.empty() && std::filesystem::exists(path, unreadable);
}

}  // namespace

// Timers are set on SendContainer, so their notifications carry that control's name and reach
// OnTimer through the last entry.
UI_BEGIN_EVENT_TABLE(CHumanAlarmDetailDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnTitleClose)
UI_ON_NOTIFY(L"click", L"BtnRecord", OnCall)
UI_ON_NOTIFY(L"click", L"BtnSend", OnSendNow)
UI_ON_NOTIFY(L"click", L"btnRtVideo", OnLiveClick)
UI_ON_NOTIFY(L"click", L"BtnCreateEvent", OnCreateEvent)
UI_ON_NOTIFY(L"click", L"BtnOfflineProcess", OnOfflineProcess)
UI_ON_NOTIFY(L"click", L"BtnDeviceAlarm", OnDeviceAlarm)
UI_ON_NOTIFY(L"timer", L"SendContainer", OnTimer)
UI_END_EVENT_TABLE()

CHumanAlarmDetailDlg::CHumanAlarmDetailDlg() : CAppWindow(kLayout) {}

// The time tip is a window of its own that this dialog owns: its window is destroyed before the
// object is deleted.
CHumanAlarmDetailDlg::~CHumanAlarmDetailDlg() {
  if (timeTip_) {
    if (::IsWindow(timeTip_->GetHWND())) ::DestroyWindow(timeTip_->GetHWND());
    delete timeTip_;
  }
  // A newer detail may already be registered here, so the pointer is cleared only while it still
  // names this one.
  if (g_openHumanDetail == this) g_openHumanDetail = nullptr;
}

CHumanAlarmDetailDlg* CHumanAlarmDetailDlg::Open() { return g_openHumanDetail; }

// Replaces an open detail by a new one for this alarm and returns its window, or null when it
// cannot be created.
HWND CHumanAlarmDetailDlg::ShowHumanAlarmDetail(HWND parent, const SdkHumanAlarmInfo& alarm) {
  if (CHumanAlarmDetailDlg* previous = g_openHumanDetail) {
    g_openHumanDetail = nullptr;
    // SendMessageW waits until the former detail has handled WM_CLOSE, so its player is stopped
    // and its handles are withdrawn before the new window registers its own.
    if (::IsWindow(previous->GetHWND())) ::SendMessageW(previous->GetHWND(), WM_CLOSE, 0, 0);
  }
  auto* dialog = new CHumanAlarmDetailDlg();
  // The alarm is stored before the window exists, so that ShowAlarm finds it when Prepare runs.
  dialog->SetAlarmInfo(alarm);
  if (!dialog->Create(parent, LangText("STRING_TIP").c_str(), kHumanDetailStyle, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  g_openHumanDetail = dialog;
  return dialog->GetHWND();
}

// Sees to the picture files before the window shows them. An existing framed file ends the work at
// once. Otherwise the plain file is fetched if needed and looked for again, because the download
// may have failed; the framed one is made only when the alarm has frames to draw.
void CHumanAlarmDetailDlg::SetAlarmInfo(const SdkHumanAlarmInfo& alarm) {
  alarm_ = alarm;
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetHumanPicPath() : std::string();
  if (folder.empty()) return;
  const std::string boxed = folder + std::to_string(alarm_.id) + "_1.jpg";
  const std::string plain = folder + std::to_string(alarm_.id) + ".jpg";
  if (HumanDetailFileExists(boxed)) return;
  if (!HumanDetailFileExists(plain)) {
    const std::string url = vexbase::FieldText(alarm_.pic, sizeof(alarm_.pic));
    HubletMain* main = GetMainPtr();
    if (main && !url.empty()) main->DownloadPic(url.c_str(), plain.c_str());
  }
  if (alarm_.rect_count > 0 && HumanDetailFileExists(plain)) human_alarm::SaveMarkedAlarmPicture(plain, boxed, alarm_);
}

// Turns the class names used in the layout into this dialog's own controls. The casts in Prepare
// and FindControls rely on these types; with another type the member would stay null.
DirectUICore::CControlUI* CHumanAlarmDetailDlg::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (std::wcscmp(className, L"HumanVideoWnd") == 0) return new CHumanWndUI();
  if (std::wcscmp(className, L"HumanScale") == 0) return new CHumanScaleUI();
  if (std::wcscmp(className, L"HumanPic") == 0) return new CHumanPicUI();
  return nullptr;
}

// The order matters: the scale is found before the video control is linked to it, and the controls
// and window handles are in place before ShowAlarm uses them and sends its request.
void CHumanAlarmDetailDlg::Prepare() {
  scale_ = dynamic_cast<CHumanScaleUI*>(FindControl(L"scaleHuman"));
  if (scale_) scale_->SetTag(1);
  videoWnd_ = dynamic_cast<CHumanWndUI*>(FindControl(L"videoWnd"));
  if (videoWnd_) videoWnd_->linkedScale = scale_;
  timeTip_ = new CScaleTimeTipDlg();
  // The tip is not essential: if its window cannot be made, the pointer goes back to null and the
  // detail opens all the same.
  if (!timeTip_->Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete timeTip_;
    timeTip_ = nullptr;
  }
  FindControls();
  if (AppContext* context = GetAppContext()) {
    context->hHumanAlarmDetailDlg = GetHWND();
    context->hHumanAlarmDetailFore = VideoHwnd();
  }
  ShowAlarm();
}

void CHumanAlarmDetailDlg::FindControls() {
  picture_ = dynamic_cast<CHumanPicUI*>(FindControl(L"hpAlarm"));
  btnRecord_ = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnRecord"));
  lbRecord_ = FindControl(L"lbRecord");
  lbSend_ = FindControl(L"LbSend");
  sendContainer_ = FindControl(L"SendContainer");
  soundSendHt_ = FindControl(L"SoundSendHt");
  btnCreateEvent_ = FindControl(L"BtnCreateEvent");
  btnOffline_ = FindControl(L"BtnOfflineProcess");
  btnDeviceAlarm_ = FindControl(L"BtnDeviceAlarm");
}

HWND CHumanAlarmDetailDlg::VideoHwnd() const { return videoWnd_ ? videoWnd_->GetHWND() : nullptr; }

CDeviceItem* CHumanAlarmDetailDlg::AlarmDevice() const {
  return OrgTreeCache::GetInstance()->FindStoreDevice(alarm_.store_id, alarm_.device_auto_id, alarm_.channel_id);
}

// Returns a zeroed record when there is no player or no video window, so callers need no check of
// their own.
PlayWndInfo CHumanAlarmDetailDlg::VideoRecord() const {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && VideoHwnd()) player->GetHwndPlayState(VideoHwnd(), &record);
  return record;
}

// A null window never matches, not even while the video control is missing and VideoHwnd is null
// as well.
bool CHumanAlarmDetailDlg::Names(HWND window) const { return window && window == VideoHwnd(); }

// If either name is missing from the alarm and the device is known, both are taken from the store
// tree, so the title does not mix the two sources. Unless both names are there in the end, the
// title stays empty.
void CHumanAlarmDetailDlg::ShowTitle(const CDeviceItem* device, const std::wstring& storeName) {
  std::wstring store = HumanDetailField(alarm_.store_name, sizeof(alarm_.store_name));
  std::wstring camera = HumanDetailField(alarm_.alias, sizeof(alarm_.alias));
  if ((store.empty() || camera.empty()) && device) {
    store = storeName;
    camera = device->name;
  }
  std::wstring title;
  if (!store.empty() && !camera.empty()) {
    // Both names go in as text, never as a format.
    title = LangFormatText("STRING_HUMAN_DETAIL_TITLE", store);
    // The store has filled the first place, and the camera goes into the one left over: a text "%s
    // / %s" with A and B becomes "A / %s" and then "A / B".
    const size_t second = title.find(L"%s");
    if (second != std::wstring::npos) title.replace(second, 2, camera);
  }
  DirectUICore::CControlUI* label = FindControl(L"lbTitleName");
  if (!label) return;
  label->SetText(title);
  if (title.size() > kHumanDetailTitleTipLength) label->SetToolTip(title);
}

// Fills the window from alarm_. A store or device that is not in the tree costs only the name
// fallback and the scale's serial; the time and the picture are shown regardless.
void CHumanAlarmDetailDlg::ShowAlarm() {
  CGroup* store = OrgTreeCache::GetInstance()->FindStore(alarm_.store_id);
  CDeviceItem* device = store ? AlarmDevice() : nullptr;
  ShowTitle(device, store ? store->name : std::wstring());
  if (device && scale_) scale_->SetDeviceSn(HumanDetailSerial(*device));
  if (alarm_.is_deal == 1) MarkDealt();
  if (DirectUICore::CControlUI* time = FindControl(L"lbHumanAlarmTime"))
    time->SetText(HumanDetailField(alarm_.alarm_time, sizeof(alarm_.alarm_time)));
  // "YYYY-MM-DD hh:mm:ss" in local time; 0 when it does not read as one.
  const uint32_t t = CashLocalTextSeconds(vexbase::FieldText(alarm_.alarm_time, sizeof(alarm_.alarm_time)));
  // Playback starts kLeadSeconds before the alarm. The test keeps the unsigned subtraction from
  // wrapping round, which an unreadable time, read as 0, would cause.
  if (scale_ && t > kLeadSeconds) {
    scale_->SetZoomLevel(kHumanDetailZoom);
    scale_->SetAlarmTime(t - kLeadSeconds);
    RedrawTimeline(t - kLeadSeconds);
  }
  HubletQzSdk* player = GetQzSdkPtr();
  // The answer comes back to this window as WM_UI_DEVICE_TOKEN, which asks for the records and
  // prepares the first seek.
  if (player && videoWnd_) player->GetDeviceToken(videoWnd_->GetScaleDeviceSn().c_str(), GetHWND(), false, nullptr);
  if (!picture_) return;
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetHumanPicPath() : std::string();
  const std::string boxed = folder + std::to_string(alarm_.id) + "_1.jpg";
  const std::string plain = folder + std::to_string(alarm_.id) + ".jpg";
  // The framed picture is preferred and the plain one is the fallback; with neither on disk the
  // control gets no file.
  if (HumanDetailFileExists(boxed)) picture_->SetLocalFile(boxed);
  else if (HumanDetailFileExists(plain)) picture_->SetLocalFile(plain);
}

// Takes away both ways of handling the alarm. It runs when an alarm that is already handled is
// opened, and again from OnDealt when that happens while the window is open.
void CHumanAlarmDetailDlg::MarkDealt() {
  for (DirectUICore::CControlUI* button : {btnCreateEvent_, btnOffline_}) {
    if (!button) continue;
    button->SetEnabled(false);
    button->SetBkImage(kHumanDetailGrey);
  }
}

void CHumanAlarmDetailDlg::RedrawTimeline(uint32_t t) {
  if (!scale_) return;
  scale_->SetDayTime(t);
  scale_->ResetDC();
  scale_->Invalidate();
}

// Device records from half a day before t and the cloud records of the
// day around it.
void CHumanAlarmDetailDlg::QueryRecords(uint32_t t) {
  if (scale_) playback::QueryDetailRecords(scale_->GetDeviceSn(), VideoHwnd(), t);
}

// Seeks to the scale's alarm time, which ShowAlarm set kLeadSeconds early, or tells the user that
// there is no recording to play.
void CHumanAlarmDetailDlg::FirstSeek() {
  if (!scale_) return;
  if (scale_->FindRecordEnd(1) == 0) SeekPlayback(scale_->AlarmTime());
  else ShowNotifyMsg(LangText("STRING_NO_REPLAY_LIST_MRP"), GetHWND());
}

// Recording and the device alarm are switched off and the timeline is moved before the checks, so
// this also happens when the seek is refused for a missing right or a time still to come.
void CHumanAlarmDetailDlg::SeekPlayback(uint32_t t) {
  SetRecordUsable(false);
  SetDeviceAlarmCountdown(-1);
  RedrawTimeline(t);
  HubletLogin* login = GetLoginPtr();
  if (!login || login->HasRight(kHumanDetailPlaybackRight) == 0) {
    ShowNotifyMsg(LangText("STRING_PLAYBACK_RIGHT_TIP_VEP"), GetHWND());
    return;
  }
  // The clock counts milliseconds and t seconds, hence the division; the current second itself is
  // still accepted.
  if (static_cast<int64_t>(t) > vexbase::Clock().WallTimeMs() / 1000) {
    ShowNotifyMsg(LangText("STRING_LARGE_PLAYBACK_TIME"), GetHWND());
    return;
  }
  CDeviceItem* device = AlarmDevice();
  HubletQzSdk* player = GetQzSdkPtr();
  if (device && player)
    player->SeekAndPlayInSource(HumanDetailSerial(*device), VideoHwnd(), static_cast<int64_t>(t), kHumanDetailSourceAll, 0);
}

// The counterpart of SeekPlayback: recording and the device alarm become usable again. If the
// window already plays live, nothing is restarted.
void CHumanAlarmDetailDlg::SwitchToLive() {
  if (VideoRecord().emState == em_RVC) return;
  CDeviceItem* device = AlarmDevice();
  HubletQzSdk* player = GetQzSdkPtr();
  if (device && player) player->StartPlayWindow(HumanDetailSerial(*device).c_str(), VideoHwnd(), em_RVC, 0, 0);
  SetRecordUsable(true);
  SetDeviceAlarmCountdown(0);
}

// The scale's notifications are handled first, and a time picked there comes back through the
// lambda as a seek. What neither branch takes goes to the base class, which serves the event
// table.
bool CHumanAlarmDetailDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (playback::HandleDetailScaleNotify(msg, GetHWND(), timeTip_, [this](uint32_t t) { SeekPlayback(t); })) return true;
  if (msg.type == L"rtVideo") {
    SwitchToLive();
    return true;
  }
  return CAppWindow::Notify(msg);
}

// Withdraws this window from the shared context. Each handle is cleared only if it is still this
// window's, since another detail may have entered its own.
void CHumanAlarmDetailDlg::ForgetRegistration() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && VideoHwnd()) player->StopPlayerWindow(VideoHwnd(), 0);
  if (AppContext* context = GetAppContext()) {
    if (context->hHumanAlarmDetailDlg == GetHWND()) context->hHumanAlarmDetailDlg = nullptr;
    if (context->hHumanAlarmDetailFore == VideoHwnd()) context->hHumanAlarmDetailFore = nullptr;
  }
  if (g_openHumanDetail == this) g_openHumanDetail = nullptr;
}

void CHumanAlarmDetailDlg::OnTitleClose(DirectUICore::TNotifyUI&) { Close(1); }

// Every way out (the title button, WM_CLOSE from a newer detail or the
// system) stops the player, the talk and the alarm sound.
LRESULT CHumanAlarmDetailDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Done before the base class handles the close, while the video window needed to stop the player
  // can still be named.
  ForgetRegistration();
  StopTalkUi();
  SetDeviceAlarmCountdown(-1);
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

void CHumanAlarmDetailDlg::PlayState(int code) {
  if (videoWnd_) videoWnd_->ShowPlayState(VideoRecord(), code);
}

// The message carries only a window, so the player is asked for its record, and a window other
// than this dialog's is ignored. The timeline then moves to the current time.
void CHumanAlarmDetailDlg::OnPlayStarted(HWND window) {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player) player->GetHwndPlayState(window, &record);
  if (!Names(VexHandleFromValue(record.hWnd))) return;
  if (videoWnd_) videoWnd_->ShowPlayState(record, kCellLoading);
  if (scale_) {
    const std::string serial = vexbase::FieldText(record.achDeviceSn, sizeof(record.achDeviceSn));
    if (!serial.empty()) scale_->SetDeviceSn(serial.substr(0, kHumanDetailSerialBytes));
    scale_->SetDayTime(static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000));
    // During the first seek the records were already asked for when the device token arrived, so
    // the query is skipped once; later starts ask again around the timeline's centre.
    if (!firstSeekPending_) QueryRecords(scale_->GetCentreTime());
  }
  firstSeekPending_ = false;
}

// Like OnPlayStarted, but the record comes with the message and the timeline stays where it is
// instead of moving to the current time.
void CHumanAlarmDetailDlg::OnPlayStartResult(const PlayWndInfo* record) {
  if (!record || !Names(VexHandleFromValue(record->hWnd))) return;
  if (videoWnd_) videoWnd_->ShowPlayState(*record, kCellReplayLoading);
  if (scale_) {
    const std::string serial = vexbase::FieldText(record->achDeviceSn, sizeof(record->achDeviceSn));
    if (!serial.empty()) scale_->SetDeviceSn(serial.substr(0, kHumanDetailSerialBytes));
    if (!firstSeekPending_) QueryRecords(scale_->GetCentreTime());
  }
  firstSeekPending_ = false;
}

// Each failure is shown on the video control; only a time-out or a closed stream also resets the
// timeline's segments and redraws both.
void CHumanAlarmDetailDlg::OnPlayFailed(const PlayWndInfo* record, LPARAM kind) {
  if (!record || !Names(VexHandleFromValue(record->hWnd))) return;
  const int code = PlayFailureState(kind);
  if (videoWnd_) videoWnd_->ShowPlayState(*record, code);
  if (code != kCellTimedOut && code != kCellClosed) return;
  if (scale_) {
    scale_->ResetSegmentStates();
    scale_->ResetDC();
    scale_->Invalidate();
  }
  if (videoWnd_) videoWnd_->Invalidate();
}

// One deal can cover several alarms, as batch handling sends a list of ids, so Covers decides
// whether this alarm is among them. A failed deal leaves the buttons usable.
void CHumanAlarmDetailDlg::OnDealt(int code, const SdkHumanAlarmDeal* deal) {
  if (code == 0 && deal && COfflineProcessDlg::Covers(*deal, alarm_.id)) MarkDealt();
}

// Asks first whether the store may use the widget; the event itself follows in OnWidgetUsable. No
// alarm id is sent along, because the answer comes to this dialog, which knows its alarm.
void CHumanAlarmDetailDlg::OnCreateEvent(DirectUICore::TNotifyUI&) {
  SdkStoreWidgetParam check{};
  check.nStoreId = alarm_.store_id;
  check.nWidgetId = 1000067;
  check.anCaller1[0] = 30;
  check.anCaller1[1] = 1;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->CheckStoreWidget(&check);
}

void CHumanAlarmDetailDlg::OnWidgetUsable() {
  SdkHumanAlarmDeal deal{};
  deal.reserved = 1;
  deal.alarm_id = alarm_.id;
  deal.deal_way = kHumanAlarmDealByEvent;
  // The main window gets a local copy, which stays valid until SendMessageW returns even if this
  // dialog is closed meanwhile.
  SdkHumanAlarmInfo copy = alarm_;
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd)
    ::SendMessageW(context->hMainWnd, WM_UI_HUMAN_ALARM_SNAPSHOT, reinterpret_cast<WPARAM>(&copy),
                   reinterpret_cast<LPARAM>(&deal));
}

// Returns true for a message that is dealt with here, even if it named another window, and
// HandleMessage then answers 0 without the base class.
bool CHumanAlarmDetailDlg::HandleUiMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Depending on the message, wParam is a pointer to a record or a window handle as a number;
  // record may be read only in the cases that send a pointer.
  const auto* record = reinterpret_cast<const PlayWndInfo*>(wParam);
  switch (msg) {
    case WM_UI_PLAY_STARTED: OnPlayStarted(VexHandleFromValue(static_cast<uint32_t>(wParam))); return true;
    case WM_UI_PLAY_START_RESULT: OnPlayStartResult(record); return true;
    case WM_UI_PLAYER_LOADING:
      if (Names(VexHandleFromValue(static_cast<uint32_t>(wParam)))) PlayState(7);
      return true;
    case WM_UI_PLAYER_LOADED:
      if (Names(VexHandleFromValue(static_cast<uint32_t>(wParam)))) PlayState(8);
      return true;
    case WM_UI_NETWORK_DATA_FAILED:
      if (record && Names(VexHandleFromValue(record->hWnd)) && videoWnd_) videoWnd_->ShowPlayState(*record, kCellPlayInfo);
      return true;
    case WM_UI_PLAY_FAILED: OnPlayFailed(record, lParam); return true;
    case WM_UI_TALK_START_RESULT: OnTalkFailed(true); return true;
    case WM_UI_TALK_AUDIO_ERROR: OnTalkFailed(false); return true;
    case WM_UI_TALK_SEND: return true;
    case WM_UI_DEVICE_FUNCTION: OnDeviceFunction(static_cast<int>(wParam), static_cast<int>(lParam)); return true;
    case WM_UI_DEVICE_TOKEN:
      if (scale_) {
        // The records are requested before the timer starts; a WM_UI_PLAY_REQUEST stops that timer
        // and does the first seek itself.
        QueryRecords(scale_->AlarmTime());
        pm_.SetTimer(sendContainer_, kFirstSeekTimer, kFirstSeekMs);
      }
      return true;
    case WM_UI_PLAY_REQUEST:
      // Only the first play request counts. Once playback has started the flag is down, and a
      // later request must not throw the user back to the alarm's time.
      if (!firstSeekPending_) return true;
      if (sendContainer_) pm_.KillTimer(sendContainer_, kFirstSeekTimer);
      FirstSeek();
      return true;
    case WM_UI_HUMAN_ALARM_DEALT:
      OnDealt(static_cast<int>(wParam), reinterpret_cast<const SdkHumanAlarmDeal*>(lParam));
      return true;
    case WM_UI_WIDGET_STATE_HUMAN: OnWidgetUsable(); return true;
    default: return false;
  }
}

LRESULT CHumanAlarmDetailDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (HandleUiMessage(msg, wParam, lParam)) return 0;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}
