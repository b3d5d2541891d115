/*
 * Plays the camera video around one cashier trade beside a timeline, lays the receipt over the
 * picture when the trade's moment comes, and starts an event for the case. Init requests the
 * receipt; its answer requests the device token, whose answer queries the device's records and
 * arms a timer, and PlayCase then picks those records or the service's clip. The timeline's device
 * key and centre time, case_ and busy_ link these steps, so the key must be set before the receipt
 * arrives. Event creation is a second chain: widget check, screenshot, polling for the file,
 * message to the main window.
 */
#include "cash/protect/cash_protect_play_dlg.h"

#include <apigate/gb28181_session.h>
#include <apigate/sdk_result.h>
#include <apigate/store_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <hublet/record_segment_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cash/protect/cash_protect_list_dlg.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "cash/overlay/single_play_dialog.h"
#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "playback/scale_time_tip_dlg.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_imp.h"

namespace {

SinglePlayDialog<CCashProtectPlayDlg> cashProtectPlay;

// Passed to the base dialog's constructor as a callback, so that the holder can let go of a window
// and OpenCashProtectPlayWindow does not hand out its handle afterwards.
void ForgetCashProtectPlay(HWND window) { cashProtectPlay.ForgetWindow(window); }

constexpr int kProtectAudioFunction = 5;
constexpr int kProtectDeviceSource = 3;
constexpr const wchar_t* kProtectPauseImage = L"file='Cash_Overlay/cash_pause.png'";
constexpr const wchar_t* kProtectPlayImage = L"file='Cash_Overlay/cash_play.png'";

// A control that is not a button still gets its tooltip, and a null control is ignored, since
// dynamic_cast of null gives null.
void SetProtectButtonLook(DirectUICore::CControlUI* control, const wchar_t* image, const char* tooltipKey) {
  if (auto* button = dynamic_cast<DirectUICore::CButtonUI*>(control)) button->SetNormalImage(image);
  if (control) control->SetToolTip(LangText(tooltipKey));
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CCashProtectPlayDlg, CCashPlayDialog)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_ON_NOTIFY(L"click", L"btnCashVideoPause", OnPauseClick)
UI_ON_NOTIFY(L"click", L"BtnSpeak", OnSpeakClick)
UI_ON_NOTIFY(L"valuechanged", L"VolumnSlider", OnVolumeChanged)
UI_ON_NOTIFY(L"click", L"btnCashEvent", OnEventClick)
UI_ON_NOTIFY(L"timer", L"HtCashDevice", OnTimer)
UI_ON_NOTIFY(L"timer", L"htCashProtect", OnTimer)
UI_ON_MESSAGE(WM_UI_PLAY_START_RESULT, OnPlayStartResult)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADING, OnPlayerLoading)
UI_ON_MESSAGE(WM_UI_NETWORK_DATA_FAILED, OnNetworkDataFailed)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADED, OnPlayerLoaded)
UI_ON_MESSAGE(WM_UI_PLAY_FAILED, OnPlayFailed)
UI_ON_MESSAGE(WM_UI_OVERLAY_PICTURE, OnOverlayPicture)
UI_ON_MESSAGE(WM_UI_DEVICE_TOKEN, OnDeviceToken)
UI_ON_MESSAGE(WM_UI_PLAY_REQUEST, OnPlayRequest)
UI_ON_MESSAGE(WM_UI_CASH_INFO, OnCashInfo)
UI_ON_MESSAGE(WM_UI_TALK_STATE, OnTalkState)
UI_ON_MESSAGE(WM_UI_EVENT_CREATED, OnEventCreated)
UI_ON_MESSAGE(WM_UI_CASH_REPLAY_LIST, OnCloudClip)
UI_ON_MESSAGE(WM_UI_WIDGET_STATE_CASH, OnWidgetState)
UI_ON_MESSAGE(WM_UI_CASH_UNUSUAL, OnCashUnusual)
UI_END_EVENT_TABLE()

CCashProtectPlayDlg::CCashProtectPlayDlg(const SdkCashUnusualInfo& head, int32_t deviceId, int32_t channelId)
    : CCashPlayDialog(kLayout, ForgetCashProtectPlay), receipt_(std::make_unique<TradeInfo>()) {
  // The dialog keeps its own copy of the trade's fields: the answers that use them arrive long
  // after the constructor has returned, when the caller's head may be gone.
  case_.nStoreId = head.nStoreId;
  case_.nDeviceId = deviceId;
  case_.nChannel = channelId;
  vexbase::CopyToField(vexbase::FieldText(head.achTradeId, sizeof(head.achTradeId)), case_.achTradeId,
                       sizeof(case_.achTradeId));
  vexbase::CopyToField(vexbase::FieldText(head.achTradeNo, sizeof(head.achTradeNo)), case_.achTradeNumber,
                       sizeof(case_.achTradeNumber));
  const std::string timeText = vexbase::FieldText(head.achTradeTime, sizeof(head.achTradeTime));
  vexbase::CopyToField(timeText, case_.achTradeTimeText, sizeof(case_.achTradeTimeText));
  // The trade time in seconds is the base of all later time arithmetic: the timeline's start, the
  // receipt's delay and the clip's bounds.
  case_.llTradeTime = CashLocalTextSeconds(timeText);
  case_.nCaseType = head.nType;
  case_.nCaseStatus = head.nStatus;
  case_.nEventId = head.nEventId;
}

// Order matters here: the cell and the timeline are bound first, ShowCaseTitle then gives the
// timeline its device key, and the trade query goes out last because its answer continues with
// that key.
void CCashProtectPlayDlg::Init() {
  BindCellAndScale(0);
  timerHost_ = FindControl(L"htCashProtect");
  pauseButton_ = FindControl(L"btnCashVideoPause");
  speakButton_ = FindControl(L"BtnSpeak");
  volumeSlider_ = FindControl(L"VolumnSlider");
  eventButton_ = FindControl(L"btnCashEvent");
  const std::wstring number = vexbase::Utf8ToWide(vexbase::FieldText(case_.achTradeNumber));
  if (DirectUICore::CControlUI* label = FindControl(L"LbCashOrderNum")) {
    label->SetText(number);
    label->SetToolTip(number);
  }
  if (DirectUICore::CControlUI* label = FindControl(L"LbCashTime"))
    label->SetText(vexbase::Utf8ToWide(vexbase::FieldText(case_.achTradeTimeText)));
  TellAppContext(true);
  ShowCaseTitle();
  HubletMain* main = GetMainPtr();
  // Only a flagged trade whose status is still 0 is looked up. OnCashUnusual takes over the status
  // and event id, which decide about the event button the next time OnPlayerLoaded runs.
  if (main && case_.nCaseType != 0 && case_.nCaseStatus == 0) main->FindCashUnusual(case_.achTradeId);
  SdkTradeInfoParam query{};
  vexbase::CopyToField(vexbase::FieldText(case_.achTradeId), query.achTradeId, sizeof(query.achTradeId));
  // The window handle goes along as the request's tag. Narrowing it to 32 bits loses nothing, as
  // Windows keeps only 32 significant bits in a window handle.
  query.nRequestTag = static_cast<int32_t>(VexHandleValue(GetHWND()));
  if (main) main->GetTradeInfo(&query);
}

void CCashProtectPlayDlg::ShowCaseTitle() {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  CGroup* store = cache->FindStore(case_.nStoreId);
  // A store or camera that the cache does not hold leaves the title text empty and sets no key on
  // the timeline here. With an empty key neither the token nor the records are requested.
  CDeviceItem* device = store ? cache->FindStoreDevice(case_.nStoreId, case_.nDeviceId, case_.nChannel) : nullptr;
  std::wstring storeAndCamera;
  if (device) {
    if (scale_) scale_->SetDeviceSn(CashTimelineKey(device->serial));
    storeAndCamera = store->name + L" - " + device->name;
  }
  ShowTitle(storeAndCamera);
  if (!scale_) return;
  // The timeline starts the lead time before the trade: for a trade at second 36000 and a lead of
  // 10 it is centred on 35990. OnPlayerLoading measures the receipt's time window from this same
  // value.
  scale_->selectedTradeStart = static_cast<uint32_t>(case_.llTradeTime - advanceSeconds_);
  scale_->SetDayTime(scale_->selectedTradeStart);
  scale_->ResetDC();
}

// The timeline is the only place where the key is kept. Without a timeline the key is empty, which
// callers take as "no device".
std::string CCashProtectPlayDlg::DeviceKey() const { return scale_ ? scale_->GetDeviceSn() : std::string(); }

// The time tip gets each notification first. The two timeline notifications are consumed even
// without a timeline; everything else goes on to the window's own handling.
bool CCashProtectPlayDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (FollowTimeTip(msg)) return true;
  if (msg.type == L"scale_timechangedfinish") {
    if (scale_) PlayFrom(scale_->GetCentreTime());
    return true;
  }
  if (msg.type == L"scale_dbclick_seek") {
    if (!scale_) return true;
    // The timeline moves before playback is tried: if PlayFrom has to query the records first,
    // PlayCase later reads the wanted time back from the timeline's centre.
    scale_->SetDayTime(static_cast<uint32_t>(msg.wParam));
    PlayFrom(static_cast<uint32_t>(msg.wParam));
    scale_->ResetDC();
    return true;
  }
  return CAppWindow::Notify(msg);
}

void CCashProtectPlayDlg::Notice(const std::wstring& text) { ShowNotifyMsg(text, GetHWND(), 0, 0); }

// Timers belong to the host control and come back as its "timer" notification, which the event
// table routes to OnTimer. Without the host no timer starts.
void CCashProtectPlayDlg::StartTimer(UINT id, UINT ms) {
  if (timerHost_) pm_.SetTimer(timerHost_, id, ms);
}

void CCashProtectPlayDlg::StopTimer(UINT id) {
  if (timerHost_) pm_.KillTimer(timerHost_, id);
}

// --- the chain: receipt, token, records, play

LRESULT CCashProtectPlayDlg::OnCashInfo(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // A failed or empty answer ends the chain here: no token is requested, so playback does not
  // start by itself.
  if (wParam != 0 || lParam == 0) {
    Notice(LangText("STRING_CASHP_INFO_FAIL"));
    return 0;
  }
  *receipt_ = *reinterpret_cast<const TradeInfo*>(lParam);
  // The receipt is kept by now, so it is ready when the cell reports playback, however long the
  // token and the records take.
  const std::string key = DeviceKey();
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && !key.empty())
    player->GetDeviceToken(key.c_str(), reinterpret_cast<void*>(static_cast<uintptr_t>(VexHandleValue(GetHWND()))),
                           false, nullptr);
  return 0;
}

LRESULT CCashProtectPlayDlg::OnDeviceToken(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // Without a timeline the time is 0, but then the key is empty too and QueryDeviceRecords sends
  // nothing.
  QueryDeviceRecords(scale_ ? scale_->GetCentreTime() : 0);
  // The timer is the fallback for a records answer that does not come. Whichever is first, the
  // timer or play request 2, runs PlayCase, and busy_ turns the other into a no-op. It is cleared
  // here to allow that one run.
  StartTimer(kPlayCaseTimer, kPlayCaseMs);
  busy_ = false;
  return 0;
}

void CCashProtectPlayDlg::QueryDeviceRecords(uint32_t t) {
  const std::string key = DeviceKey();
  HubletQzSdk* player = GetQzSdkPtr();
  // The query begins kRecordsBefore seconds ahead of the wanted time, so that a recording already
  // running at that time can be found as well.
  if (player && !key.empty()) player->QueryLocalHistory(key, static_cast<int>(t) - kRecordsBefore, 0);
}

LRESULT CCashProtectPlayDlg::OnPlayRequest(WPARAM wParam, LPARAM, bool& handled) {
  // Other play requests are left unhandled, so they stay open to other handlers.
  if (wParam != 2) return 0;
  handled = true;
  PlayCase();
  return 0;
}

// Looks the time up in the spans the player already has for the key; nothing is requested here.
// Device and recorder spans each count only while the timeline's state for that source is
// positive. Both ends of a span belong to it: a span from 100 to 200 holds 100 and 200, but not
// 201.
bool CCashProtectPlayDlg::InDeviceRecords(uint32_t t) const {
  const std::string key = DeviceKey();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!scale_ || key.empty() || !player) return false;
  RecordSegmentInfo segments;
  player->GetRecordSegments(key, &segments);
  const auto holds = [t](const std::vector<RecordSpan>& spans) {
    return std::any_of(spans.begin(), spans.end(), [t](const RecordSpan& s) { return s.start <= t && t <= s.end; });
  };
  return (scale_->GetDeviceState() >= 1 && holds(segments.deviceSpans)) ||
         (scale_->GetThirdState() > 0 && holds(segments.recorderSpans));
}

void CCashProtectPlayDlg::PlayCase() {
  // busy_ stays set after a run, also after one that ended in a notice. A new run needs
  // OnDeviceToken or PlayFrom to clear it.
  if (busy_ || !scale_) return;
  StopTimer(kPlayCaseTimer);
  busy_ = true;
  const uint32_t t = scale_->GetCentreTime();
  if (InDeviceRecords(t)) {
    SeekAndPlay(t);
  } else if (static_cast<int64_t>(t) + advanceSeconds_ == case_.llTradeTime) {
    // The timeline still stands at the case's start: the service's clip.
    PlayCloudClip(advanceSeconds_);
  } else {
    Notice(LangText("STRING_NO_REPLAY_LIST_MRP"));
  }
}

void CCashProtectPlayDlg::SeekAndPlay(uint32_t t) {
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // Nothing can be recorded yet for the present second or later, so such a time is refused before
  // the player is asked.
  if (static_cast<int64_t>(t) >= now) {
    Notice(LangText("STRING_LARGE_PLAYBACK_TIME"));
    return;
  }
  if (HubletQzSdk* player = GetQzSdkPtr(); player && cell_)
    player->SeekAndPlayInSource(DeviceKey(), cell_->GetHWND(), static_cast<int64_t>(t), kProtectDeviceSource, 0);
}

// The request reuses a general session record: tStart carries the trade time, nRate the offset and
// achGroupName the trade id. The answer arrives in OnCloudClip.
void CCashProtectPlayDlg::PlayCloudClip(int32_t offset) {
  GB28181Session clip{};
  clip.hPlayWnd = static_cast<int32_t>(cell_ ? VexHandleValue(cell_->GetHWND()) : 0);
  vexbase::CopyToField(DeviceKey(), clip.achDeviceSn, sizeof(clip.achDeviceSn));
  clip.dwDeviceAutoId = case_.nDeviceId;
  clip.dwChannelId = case_.nChannel;
  clip.tStart = static_cast<int32_t>(case_.llTradeTime);
  clip.nRate = offset;
  vexbase::CopyToField(vexbase::FieldText(case_.achTradeId), clip.achGroupName, sizeof(clip.achGroupName));
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetCloudSignedUrl(&clip);
}

LRESULT CCashProtectPlayDlg::OnCloudClip(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* clip = reinterpret_cast<const GB28181Session*>(lParam);
  if (wParam != 0 || !clip) {
    Notice(LangText("STRING_NO_REPLAY_LIST_MRP"));
    return 0;
  }
  // From now on a non-empty clipKey_ sends every seek in PlayFrom to the clip; the device's
  // records are no longer tried there.
  clipKey_ = vexbase::FieldText(clip->achUrl, sizeof(clip->achUrl));
  // The answer also uses general fields: iSerialIndex holds the seconds the clip reaches back
  // before the trade, and dwStoreId the seconds PlayFrom accepts after it.
  clipStart_ = clip->iSerialIndex;
  clipLength_ = clip->dwStoreId;
  if (scale_) {
    scale_->SetCloudState(1);
    scale_->ResetDC();
  }
  return 0;
}

// Seeks to a time chosen on the timeline. A known clip comes first, then records already loaded,
// and otherwise the records are queried and PlayCase decides later.
void CCashProtectPlayDlg::PlayFrom(uint32_t t) {
  if (!clipKey_.empty()) {
    const int64_t clipStart = case_.llTradeTime - clipStart_;
    // With a trade at 36000, clipStart_ 10 and clipLength_ 30, times from 35990 to 36030 are
    // accepted, both ends included; any other time only gives the notice.
    if (static_cast<int64_t>(t) < clipStart || static_cast<int64_t>(t) > case_.llTradeTime + clipLength_) {
      Notice(LangText("STRING_NO_REPLAY_LIST_MRP"));
      return;
    }
    PlayCloudClip(static_cast<int32_t>(static_cast<int64_t>(t) - clipStart));
    return;
  }
  if (InDeviceRecords(t)) {
    SeekAndPlay(t);
    return;
  }
  QueryDeviceRecords(t);
  StartTimer(kPlayCaseTimer, kPlayCaseMs);
  // Without this PlayCase would return at once, because an earlier run left busy_ set, and the
  // seek would have no effect.
  busy_ = false;
}

// --- play notifications of the cell

LRESULT CCashProtectPlayDlg::OnPlayStartResult(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  ShowCellStarting(wParam);
  return 0;
}

LRESULT CCashProtectPlayDlg::OnPlayerLoading(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!cell_) return 0;
  ShowCellPlaying(wParam);
  if (!scale_ || !ReceiptPresent()) return 0;
  const uint32_t now = scale_->GetCentreTime();
  const uint32_t start = scale_->selectedTradeStart;
  // The receipt belongs only to the stretch of displaySeconds_ after the trade's start on the
  // timeline. Playback resumed outside it shows none.
  if (now < start || now > start + static_cast<uint32_t>(displaySeconds_)) return 0;
  if (advanceSeconds_ > 0) {
    // The wait is what is left until the trade, at most the lead. With a trade at 36000 and a lead
    // of 10, playback at 35994 waits 6 seconds; at 36003 the difference is -3 and the receipt
    // shows at once.
    const int64_t d = std::min<int64_t>(advanceSeconds_, case_.llTradeTime - now);
    if (d >= 0) {
      StartTimer(kReceiptTimer, static_cast<UINT>(d * 1000));
      return 0;
    }
  }
  ShowReceiptNow();
  return 0;
}

void CCashProtectPlayDlg::ShowReceiptNow() {
  // The timer would repeat, so it is stopped before the receipt is shown.
  StopTimer(kReceiptTimer);
  if (cell_ && ReceiptPresent()) cell_->ShowTrade(*receipt_);
}

LRESULT CCashProtectPlayDlg::OnPlayerLoaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!ShowCellStopped(wParam)) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  SetProtectButtonLook(pauseButton_, kProtectPauseImage, "STRING_PAUSE_VEP");
  talkEnabled_ = player->CheckDeviceFunction(kProtectAudioFunction, cell_->GetHWND()) != 0;
  auto* slider = dynamic_cast<DirectUICore::CProgressUI*>(volumeSlider_);
  if (talkEnabled_) {
    if (speakButton_) speakButton_->SetEnabled(true);
    if (volumeSlider_) volumeSlider_->SetEnabled(true);
    HubletCfg* config = GetConfigPtr();
    // A muted or absent configuration starts at 0. The volume goes straight to the window instead
    // of through ApplyVolume, which would save that 0 over the user's stored volume.
    const int volume = !config || config->GetMute() ? 0 : config->GetVolume();
    if (slider) slider->SetValue(volume);
    VideoPlayController::GetInstance()->SetWindowVolume(cell_->GetHWND(), volume);
  } else {
    if (auto* speak = dynamic_cast<DirectUICore::COptionUI*>(speakButton_)) speak->Selected(true, false);
    if (speakButton_) {
      speakButton_->SetToolTip(LangText("STRING_CANCEL_SPEAK_VEP"));
      speakButton_->SetEnabled(false);
    }
    if (slider) slider->SetValue(0);
    if (volumeSlider_) volumeSlider_->SetEnabled(false);
  }
  if (eventButton_) {
    // Status 1 offers to create an event. Status 2 offers the existing one, but only if its id is
    // known. For any other status the button is hidden.
    const bool shown = case_.nCaseStatus == 1 || (case_.nCaseStatus == 2 && case_.nEventId != 0);
    eventButton_->SetVisible(shown);
    if (case_.nCaseStatus == 1) eventButton_->SetText(LangKey("STRING_CREATE_EVENT"));
    if (case_.nCaseStatus == 2) eventButton_->SetText(LangKey("STRING_CREATE_EVEVT_MGPEX"));
  }
  if (timerHost_) timerHost_->SetVisible(true);
  return 0;
}

LRESULT CCashProtectPlayDlg::OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // A null wParam leaves a zeroed record, which IsCellRecord then judges like any other.
  PlayWndInfo record{};
  if (wParam) record = *reinterpret_cast<const PlayWndInfo*>(wParam);
  const int kind = static_cast<int>(lParam);
  // Kind 1 leaves the cell's display alone, and so does a record that is not this cell's. Kinds 2
  // and 3 change only the cell's state; the remaining kinds also reset the timeline.
  if (kind != 1 && IsCellRecord(record)) {
    if (kind == 2) {
      cell_->ShowPlayState(record, kCellClosedQuiet);
    } else if (kind == 3) {
      cell_->ShowPlayState(record, kCellViewLimit);
    } else {
      cell_->ShowPlayState(record, kCellClosed);
      ResetScale();
    }
  }
  if (timerHost_) timerHost_->SetVisible(false);
  return 0;
}

void CCashProtectPlayDlg::ResetScale() {
  if (!scale_) return;
  scale_->SetCloudState(-1);
  scale_->SetDeviceState(-1);
  scale_->tradeWindow = nullptr;
  scale_->ResetDC();
  if (cell_) cell_->Invalidate();
}

// Marks the message as handled and does nothing else with it.
LRESULT CCashProtectPlayDlg::OnOverlayPicture(WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

// --- pause and sound

void CCashProtectPlayDlg::OnPauseClick(DirectUICore::TNotifyUI&) {
  const PlayWndInfo record = CellRecord();
  if (record.emState == 0) {
    Notice(LangText("STRING_SEL_NO_RT_WND_VCP"));
    return;
  }
  const bool paused = record.nPaused != 0;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SetPausePlay(cell_->GetHWND(), !paused, 0);
  // `paused` is the state before the click, and the button shows what the next click will do:
  // after resuming it offers pause, after pausing it offers play.
  if (paused)
    SetProtectButtonLook(pauseButton_, kProtectPauseImage, "STRING_PAUSE_VEP");
  else
    SetProtectButtonLook(pauseButton_, kProtectPlayImage, "STRING_PLAY_VEP");
}

void CCashProtectPlayDlg::ApplyVolume(int volume) {
  if (auto* slider = dynamic_cast<DirectUICore::CProgressUI*>(volumeSlider_)) slider->SetValue(volume);
  if (!cell_) return;
  // The volume is saved only once the window has accepted it, so a refused change does not reach
  // the configuration.
  if (!VideoPlayController::GetInstance()->SetWindowVolume(cell_->GetHWND(), volume)) return;
  if (HubletCfg* config = GetConfigPtr()) config->SetVolume(volume);
}

void CCashProtectPlayDlg::OnSpeakClick(DirectUICore::TNotifyUI&) {
  auto* speak = dynamic_cast<DirectUICore::COptionUI*>(speakButton_);
  if (!speak) return;
  if (speak->IsSelected()) {
    speak->SetToolTip(LangText("STRING_SPEAK_VEP"));
    ApplyVolume(0);
    return;
  }
  HubletCfg* config = GetConfigPtr();
  speak->SetToolTip(LangText("STRING_CANCEL_SPEAK_VEP"));
  ApplyVolume(config ? config->GetVolume() : 0);
}

void CCashProtectPlayDlg::OnVolumeChanged(DirectUICore::TNotifyUI&) {
  auto* slider = dynamic_cast<DirectUICore::CProgressUI*>(volumeSlider_);
  // While the device has no sound the slider's changes are ignored; otherwise the 0 set by
  // OnPlayerLoaded could end up as the saved volume.
  if (talkEnabled_ && slider) ApplyVolume(slider->GetValue());
}

LRESULT CCashProtectPlayDlg::OnTalkState(WPARAM, LPARAM, bool& handled) {
  handled = true;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !cell_) return 0;
  const bool muted = player->GetMuteSpeaker(cell_->GetHWND()) != 0;
  if (auto* speak = dynamic_cast<DirectUICore::COptionUI*>(speakButton_)) speak->Selected(muted, false);
  if (speakButton_) speakButton_->SetToolTip(LangText(muted ? "STRING_CANCEL_SPEAK_VEP" : "STRING_SPEAK_VEP"));
  const PlayWndInfo record = CellRecord();
  // The slider can be used only for a cell that holds a device and whose device is not a shared
  // one.
  const bool real = record.nShareFlag == 0 && !vexbase::FieldText(record.achDeviceSn).empty();
  if (volumeSlider_) volumeSlider_->SetEnabled(real);
  if (auto* slider = dynamic_cast<DirectUICore::CProgressUI*>(volumeSlider_))
    slider->SetValue(player->GetSpeakerVol(cell_->GetHWND()));
  return 0;
}

// --- the event of the case

void CCashProtectPlayDlg::OnEventClick(DirectUICore::TNotifyUI&) {
  // A click only asks whether the store may use the event widget. The action itself waits for the
  // answer in OnWidgetState.
  SdkStoreWidgetParam check{};
  check.nStoreId = case_.nStoreId;
  check.nWidgetId = kEventWidget;
  check.anCaller1[0] = kEventRight;
  check.anCaller1[1] = kWidgetOrigin;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->CheckStoreWidget(&check);
}

LRESULT CCashProtectPlayDlg::OnWidgetState(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Nothing is created unless the service says the widget may be used.
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* widget = reinterpret_cast<const SdkStoreWidgetParam*>(lParam);
  if (!result || result->nCode != 0 || !widget || widget->nIsWidgetExpired != 0) return 0;
  // The button's text tells the two actions apart. Anything but "create event" means the event
  // exists: the main window is told to refresh, and the list and this dialog close. OnEventCreated
  // therefore has to change the text.
  if (eventButton_ && eventButton_->GetText() != LangText("STRING_CREATE_EVENT")) {
    AppContext* context = GetAppContext();
    if (context && context->hMainWnd) ::PostMessageW(context->hMainWnd, WM_UI_APP_CENTER_REFRESH, 0, 0);
    CloseCashProtectListFromOutside();
    DirectUICore::TNotifyUI close;
    OnClose(close);
    return 0;
  }
  CreateEvent();
  return 0;
}

// CreateEvent and PollSnapshot both build the path here, so the file waited for is the one
// requested. The folder is joined without a separator and has to end with one.
std::string CCashProtectPlayDlg::SnapshotFile() const {
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetSnapshotPath() : std::string();
  // The trade id comes from the service: it names the file only made safe.
  return folder + std::to_string(case_.nStoreId) + "_" + vexbase::MakeSafeComponent(vexbase::FieldText(case_.achTradeId)) +
         ".jpg";
}

// Stops any earlier polling, then checks in turn the event right, a video in the cell, the
// snapshot right, a device that is not shared and an existing folder. The first check that fails
// gives its notice and ends the attempt.
void CCashProtectPlayDlg::CreateEvent() {
  StopTimer(kSnapshotTimer);
  HubletLogin* login = GetLoginPtr();
  if (!login || !login->HasRight(kEventRight)) return Notice(LangText("STRING_EVENT_RIGHT_TIP_VEP"));
  const PlayWndInfo record = CellRecord();
  if (record.emState == 0) return Notice(LangText("STRING_NO_VIDEO_WND_TIP_MDP"));
  if (!login->HasRight(kSnapshotRight)) return Notice(LangText("STRING_SNAP_RIGHT_TIP_MDP"));
  if (record.nShareFlag != 0) {
    const std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias));
    return Notice(LangFormatText("STRING_DEV_NO_SUP_SNAP_MDP", name) + LangText("STRING_CREATE_EVENT_FAIL_MDP"));
  }
  HubletCfg* config = GetConfigPtr();
  std::error_code error;
  if (!config || config->GetSnapshotPath().empty() || !std::filesystem::is_directory(config->GetSnapshotPath(), error))
    return Notice(LangText("STRING_SNAPSHOT_TIP"));
  // The call's result is not used: the screenshot counts as taken when its file appears, which
  // PollSnapshot checks on each timer tick.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetScreenShot(cell_->GetHWND(), SnapshotFile().c_str(), false);
  snapshotPolls_ = 0;
  StartTimer(kSnapshotTimer, kSnapshotMs);
}

void CCashProtectPlayDlg::PollSnapshot() {
  ++snapshotPolls_;
  std::error_code error;
  // The file is checked before the limit, so the last tick can still succeed. With a limit of 3, a
  // file found on tick 3 is passed on; if it is missing then, the failure notice appears.
  if (snapshotPolls_ <= kSnapshotPolls && std::filesystem::exists(SnapshotFile(), error)) {
    StopTimer(kSnapshotTimer);
    AppContext* context = GetAppContext();
    if (context && context->hMainWnd)
      ::SendMessageW(context->hMainWnd, WM_UI_CASH_SNAPSHOT, reinterpret_cast<WPARAM>(&case_),
                     static_cast<LPARAM>(VexHandleValue(GetHWND())));
    return;
  }
  if (snapshotPolls_ >= kSnapshotPolls) {
    StopTimer(kSnapshotTimer);
    Notice(LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
  }
}

LRESULT CCashProtectPlayDlg::OnEventCreated(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // Status and text change together, so that the next click opens the existing event instead of
  // creating a second one.
  case_.nCaseStatus = 2;
  if (eventButton_) {
    eventButton_->SetText(LangKey("STRING_CREATE_EVEVT_MGPEX"));
    eventButton_->SetVisible(true);
  }
  Notice(LangText("STRING_EVENT_SUC_MRP"));
  return 0;
}

LRESULT CCashProtectPlayDlg::OnCashUnusual(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  if (const auto* unusual = reinterpret_cast<const SdkCashUnusualInfo*>(lParam)) {
    case_.nCaseStatus = unusual->nStatus;
    case_.nEventId = unusual->nEventId;
  }
  return 0;
}

void CCashProtectPlayDlg::OnTimer(DirectUICore::TNotifyUI& msg) {
  switch (static_cast<UINT>(msg.wParam)) {
    case kTipHideTimer:
      StopTimer(kTipHideTimer);
      // The tip window is only hidden, not destroyed, so it can be shown again.
      if (timeTip_ && timeTip_->GetHWND()) timeTip_->ShowWindow(false, false);
      return;
    case kReceiptTimer:
      ShowReceiptNow();
      return;
    case kPlayCaseTimer:
      PlayCase();
      return;
    case kSnapshotTimer:
      PollSnapshot();
      return;
    default:
      return;
  }
}

// --- closing

void CCashProtectPlayDlg::StopOwnTimers() {
  StopTimer(kReceiptTimer);
  StopTimer(kSnapshotTimer);
  StopTimer(kPlayCaseTimer);
}

// --- opening

HWND OpenCashProtectPlayWindow() { return cashProtectPlay.Window(); }

CCashProtectPlayDlg* OpenCashProtectPlayDialog() { return cashProtectPlay.Open(); }

// Builds a new dialog for this trade and hands its ownership to the holder. The result is null
// when the holder shows none.
HWND OpenCashProtectPlayDlg(HWND owner, const SdkCashUnusualInfo& head, int32_t deviceId, int32_t channelId) {
  CCashProtectPlayDlg* shown =
      cashProtectPlay.Show(owner, std::make_unique<CCashProtectPlayDlg>(head, deviceId, channelId));
  return shown ? shown->GetHWND() : nullptr;
}
