// The player events on the GUI thread: what the facade's callbacks and
// the player-command thread queued becomes a change of the window's
// record, a restart or stop of the window, or a notification to the
// client. An event whose channel has no window record does nothing.
#include <apigate/apigate.h>
#include <apigate/gb28181_api.h>
#include <apigate/sdk_records.h>
#include <json/json.h>
#include <vexor/base/text.h>
#include <vexor/base/json_number.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "activity/act_report.h"
#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_connectivity.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "qzsdk_play_events.h"

namespace {

// EventUserHasStoreLimit asks the login for this right; it decides both the store-limit check and
// the query for a device's current viewing.
constexpr int kEventRightStoreLimit = 21;
// AskPlayToken rewrites only mode 1, so this one reaches the token request as given. It has the
// value of kAskModeLiveAgain, which the play requests use where the web-API layer skips its check;
// the two must stay equal.
constexpr int kEventReplayMode = 6;
constexpr int kEventStopReasonForced = 2;
// Goes out as the WPARAM of WM_HUB_PLAY_FAILED, where a play request sends 0 for an unknown
// device, so the client can tell the two causes apart.
constexpr WPARAM kEventFfplayerFailed = static_cast<WPARAM>(-1);
// ReapplyVideoFlip sleeps this long on the thread that handles the events, so a larger value also
// delays the events queued behind it.
constexpr int kEventFlipSettleMs = 100;

void EventTellWindow(UINT message, uint32_t window, LPARAM lParam = 0) {
  CQzSdk::Tell(message, static_cast<WPARAM>(window), lParam);
}

// Null without a module set. The callers take a null login as nobody signed in: no store limit
// applies and the user id is 0.
HubletLogin* EventLogin() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetLogin() : nullptr;
}

// The right counts as held for the exact answer 1; another value, or no login, means no limit.
bool EventUserHasStoreLimit() {
  HubletLogin* login = EventLogin();
  return login && login->HasRight(kEventRightStoreLimit) == 1;
}

// The tours run their own windows, so the handlers that stop or restart a window test this first
// and leave such a window alone.
bool EventIsTour(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

bool EventIsGb28181(const PlayWndInfo& record) { return record.nDeviceType == kGb28181DeviceTypeId; }

// A null extra becomes an empty text, so strchr, strtod and the JSON parser can be given the
// result without a check.
const char* EventText(const void* extra) { return extra ? static_cast<const char*>(extra) : ""; }

// "width:height"; false unless the text holds at least two parts.
bool EventPictureSize(const char* text, int32_t* width, int32_t* height) {
  // For "1920:1080" the first atoi stops at the colon and gives 1920, the second starts behind it
  // and gives 1080. Without a colon both outputs keep what the caller had in them.
  const char* colon = std::strchr(text, ':');
  if (!colon) return false;
  *width = std::atoi(text);
  *height = std::atoi(colon + 1);
  return true;
}

// Takes 2 and "2" alike, since a number may come quoted. A value that is neither string nor number
// gives 0, as does a number the conversion yields no int32 for.
int32_t EventJsonNumber(const Json::Value& value) {
  if (value.isString()) return std::atoi(value.asCString());
  if (value.isNumeric()) return vexbase::JsonNumberAs<int32_t>(value.asDouble()).value_or(0);
  return 0;
}

// A root that is not an object is refused here because isMember may be asked of an object only. An
// empty text fails to parse, so a null extra ends as nullopt too.
std::optional<Json::Value> EventJsonObject(const char* text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  const size_t length = std::strlen(text);
  if (!reader->parse(text, text + length, &root, nullptr) || !root.isObject()) return std::nullopt;
  return root;
}

}  // namespace

// Without a main manager the message is dropped, so a handler must finish its own work whether or
// not the client heard it.
void CQzSdk::Tell(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CHubletManager* manager = GetMainManager()) manager->OnMessage(static_cast<int>(message), wParam, lParam);
}

// 0 stands for nobody signed in; OnPlaybackControl therefore tests for an id above 0 before it
// compares the two.
int32_t CQzSdk::SignedInUserId() {
  HubletLogin* login = EventLogin();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  return user ? user->dwUserId : 0;
}

// The data pointer is untyped and its type depends on the event: the handlers down to
// OnPlayerReconnected read it as a DeviceChannel. Registering a handler for an event with other
// data would make its cast read the wrong type.
void CQzSdk::RegisterPlayEvents() {
  RegisterEvent(EV_PLAYER_LOADING, &CQzSdk::OnLoadPlayerLoading);
  RegisterEvent(EV_PLAYER_READY, &CQzSdk::OnPlayerReady);
  RegisterEvent(EV_PLAYER_NOTIFY_506, &CQzSdk::OnPlayLimitCheck);
  RegisterEvent(EV_PLAYER_NETWORK_DATA_FAILED, &CQzSdk::OnLoadNetworkDataFailed);
  RegisterEvent(EV_PLAYER_PROGRESS, &CQzSdk::OnMinPlayProgress);
  RegisterEvent(EV_PLAYER_PLAYBACK_OCCUPIED, &CQzSdk::OnPlaybackOccupied);
  RegisterEvent(EV_PLAYER_EXCEED_MAX_STREAM, &CQzSdk::OnExceedMaxStreemNum);
  RegisterEvent(EV_PLAYER_DEVICE_REPLAY, &CQzSdk::OnDeviceReplay);
  RegisterEvent(EV_DEVICE_USER_DATA, &CQzSdk::OnPlaybackControl);
  RegisterEvent(EV_PLAYER_LOADING2, &CQzSdk::OnPlayerLoading2);
  RegisterEvent(EV_PLAYER_HLS_NO_FRAME, &CQzSdk::OnHlsNoframe);
  RegisterEvent(EV_PLAYER_RECONNECTING, &CQzSdk::OnPlayerReconnecting);
  RegisterEvent(EV_PLAYER_RECONNECTED, &CQzSdk::OnPlayerReconnected);
  // These two events come from the command thread with a PlayerEventTag as data, not a
  // DeviceChannel, so their handlers go through RecordOfPlayerEvent instead of RecordOfKey.
  RegisterEvent(EV_FFPLAYER_PLAY_SUCCESS, &CQzSdk::OnFfplayerPlaySuccess);
  RegisterEvent(EV_FFPLAYER_PLAY_ERROR, &CQzSdk::OnFfplayerPlayError);
}

// Looks up by serial and channel; the key's upload_rate plays no part, so a handler that cares
// about the kind of link tests it itself. The result is a copy: a change reaches the registry only
// through UpdatePlayWnd. A record in hand also proves that data was not null.
std::optional<PlayWndInfo> CQzSdk::RecordOfKey(const void* data) const {
  if (!data) return std::nullopt;
  const auto* key = static_cast<const DeviceChannel*>(data);
  return registry_->FindPlayWndByStream(key->serial.c_str(), key->channel);
}

int CQzSdk::OnLoadPlayerLoading(void* data, void* extra) {
  if (!data) return 0;
  const auto& key = *static_cast<const DeviceChannel*>(data);
  // Sound that starts is not a picture: this branch returns before the replay count, the position
  // and the size are touched, and tells the client only if the record has its audio on.
  if (key.upload_rate == QZ_LINK_AUDIO) {
    std::optional<PlayWndInfo> record = RecordOfKey(data);
    if (record && record->nAudioState > 0) EventTellWindow(WM_HUB_PLAYER_LOADED, record->hWnd);
    return 0;
  }
  // Cleared before the record is looked up, so the count goes even if the window has closed
  // meanwhile.
  registry_->RemoveReplayCounter(key.serial.c_str(), key.channel);
  std::optional<PlayWndInfo> found = RecordOfKey(data);
  if (!found) return 0;
  PlayWndInfo record = *found;
  // The result is ignored on purpose of the fallback: a text without a colon leaves the size the
  // record already had.
  EventPictureSize(EventText(extra), &record.nVideoWidth, &record.nVideoHeight);
  // 1 means a picture came but no progress yet. AskPlayToken takes a position other than 0 as a
  // shown picture, and PlayedOnFrom does not read 1 as a time, so a repeated request is recognised
  // as the same play.
  record.nPosition = 1;
  registry_->UpdatePlayWnd(record);
  // A volume kept in the record is applied now that the stream runs, unless the record has an
  // audio state of its own.
  if (record.nVolume > 0 && record.nAudioState == 0) SetSpeakerVol(WindowHandle(record.hWnd), record.nVolume, 0);
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  if (native_) native_->setWindowRatio(&key, devices && devices->GetDeviceWndRatio(record.achDeviceSn) != 0 ? 1 : 0);
  // The tour's lists are told about the record only here, once its picture is there, and not when
  // its play was asked for.
  if (EventIsTour(record.emState)) {
    tourLists_.StopOtherPollPlays(record);
    tourLists_.StopOtherRecentPlays(record);
  }
  // The same pair that AskTellPictureShown sends for a play that is reused; the two places must
  // stay alike, or a cell would leave its loading state in one case and not in the other.
  EventTellWindow(WM_HUB_PLAYER_LOADING, record.hWnd);
  EventTellWindow(WM_HUB_PLAYER_LOADING2, record.hWnd);
  QZSDK_LOG(Info, "[OnLoadPlayerLoading] hPlayWnd=%u, sn=%.128s, device_id=%.64s, channel_index=%d, rate=%d",
            record.hWnd, record.achDeviceSn, record.achDeviceId, record.nChannelIndex, record.nRate);
  ReportPlayStart(record);
  // May sleep, so it stands after the messages above: the cell has then been told of its picture
  // before the wait begins.
  ReapplyVideoFlip(vexbase::FieldText(record.achDeviceSn));
  if (EventIsGb28181(record)) {
    GB28181Session session{};
    // OnGB28181LossRateRsp finds the record again by this window and compares achDeviceSn with it,
    // so both must come from the same record.
    session.hPlayWnd = static_cast<int32_t>(record.hWnd);
    vexbase::CopyToField(vexbase::FieldText(record.achDeviceSn), session.achDeviceSn, sizeof(session.achDeviceSn));
    vexbase::CopyToField(vexbase::FieldText(record.achDeviceId), session.achSn, sizeof(session.achSn));
    session.dwStoreId = record.nStoreId;
    session.tStart = static_cast<int32_t>(record.llPlayTime);
    Sdk_GB28181_LossRate(&session);
  }
  if (EventUserHasStoreLimit()) Sdk_Get_Device_Viewing(record.nDeviceAutoId);
  return 0;
}

// The flips of both channels are applied once more when the picture has
// settled; without a stored flip nothing waits.
void CQzSdk::ReapplyVideoFlip(const std::string& deviceSn) {
  // Both channels are read first so that a device without a flip costs no wait. With a flip on
  // channel 1 alone there is one wait, and then only channel 1 is set.
  const bool anyFlip = GetVideoImageFlip(deviceSn, 0) != 0 || GetVideoImageFlip(deviceSn, 1) != 0;
  if (!anyFlip) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(kEventFlipSettleMs));
  for (int channel : {0, 1}) {
    if (GetVideoImageFlip(deviceSn, channel) != 0) SetVideoImageFlip(deviceSn, channel, true);
  }
}

int CQzSdk::OnPlayerReady(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  // A play time of 0 marks a live view, for which this event is not passed on.
  if (record && record->llPlayTime != 0) EventTellWindow(WM_HUB_PLAYER_READY, record->hWnd);
  return 0;
}

int CQzSdk::OnPlayLimitCheck(void* data, void*) {
  if (!EventUserHasStoreLimit()) return 0;
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  // The key may be read here without a null check because RecordOfKey found a record for it. A
  // GB28181 stream is known by its link or by the device type of its record, and either one
  // exempts it from the check.
  if (!record || static_cast<const DeviceChannel*>(data)->upload_rate == QZ_LINK_GB28181 || EventIsGb28181(*record))
    return 0;
  QueueStoreLimitCheck(record->nStoreId, WindowHandle(record->hWnd));
  return 0;
}

int CQzSdk::OnLoadNetworkDataFailed(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (!record) return 0;
  QZSDK_LOG(Error, "[OnLoadNetworkDataFailed] network loading failed, deviceID=%.64s, channelId=%d",
            record->achDeviceId, record->nChannelIndex);
  // Only the client is told; the record stays as it is. Starting a stream again is left to
  // OnDeviceReplay and OnHlsNoframe.
  Notify(WM_HUB_NETWORK_DATA_FAILED, *record, 0);
  return 0;
}

int CQzSdk::OnMinPlayProgress(void* data, void* extra) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (!record) return 0;
  // Without a native player the duration is 0, and the test below then reports 0 percent instead
  // of dividing by it.
  const int32_t duration = native_ ? native_->getMinPlayDuration(static_cast<const DeviceChannel*>(data)) : 0;
  const double position = std::strtod(EventText(extra), nullptr);
  // The division is done in double and cut to a whole number: position 30 of 120 gives 25, where
  // an integer division would give 0.
  const int percent = duration != 0 ? static_cast<int>(position / duration * 100) : 0;
  EventTellWindow(WM_HUB_PLAY_PROGRESS, record->hWnd, percent);
  return 0;
}

// The stream server ended the stream and will not take it back: a playback
// is occupied; a live window is stopped, so its cell says so instead of
// holding its last picture as if it played, and the user's next play asks
// anew (nothing reconnects by itself).
int CQzSdk::OnPlaybackOccupied(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (!record) return 0;
  // Playback is told from live by the play time. A live window of a tour matches neither branch,
  // so it is neither stopped nor reported.
  if (record->llPlayTime != 0) {
    EventTellWindow(WM_HUB_PLAYBACK_OCCUPIED, record->hWnd);
  } else if (!EventIsTour(record->emState)) {
    QZSDK_LOG(Error, "[OnPlaybackOccupied] live stream forced offline, hwnd=%u", record->hWnd);
    StopPlayerWindow(WindowHandle(record->hWnd), 0);
  }
  return 0;
}

int CQzSdk::OnExceedMaxStreemNum(void* data, void* extra) {
  if (!data || !extra) return 0;
  const auto& key = *static_cast<const DeviceChannel*>(data);
  // Here the device id comes as the extra text and only the channel from the key, so RecordOfKey,
  // which reads the key's serial, does not fit.
  std::optional<PlayWndInfo> record = registry_->FindPlayWndByStream(EventText(extra), key.channel);
  if (!record) return 0;
  QZSDK_LOG(Error, "[OnExceedMaxStreemNum] network ExceedMaxStreemNum, deviceID=%s, channelId=%d", EventText(extra),
            static_cast<int>(key.channel));
  EventTellWindow(WM_HUB_EXCEED_MAX_STREAM, record->hWnd, key.upload_rate);
  return 0;
}

// A lost stream is played again, at most kMaxReplays times in a row; the
// next loss only clears the count, and a picture clears it too.
int CQzSdk::OnPlayerReconnecting(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  // Only a notice for a live window: 1 shows the waiting state and OnPlayerReconnected takes it
  // back with 0. No replay turn is spent, since nothing is started again here.
  if (record && record->emState == em_RVC) EventTellWindow(WM_HUB_PLAY_WAITING, record->hWnd, 1);
  return 0;
}

int CQzSdk::OnPlayerReconnected(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (record && record->emState == em_RVC) EventTellWindow(WM_HUB_PLAY_WAITING, record->hWnd, 0);
  return 0;
}

int CQzSdk::OnDeviceReplay(void* data, void*) {
  if (!data) return 0;
  // Tested before a turn is taken, so losses reported while the network is down do not use up the
  // replays.
  if (!ConnectivityProbe().IsConnected()) {
    QZSDK_LOG(Error, "[OnDeviceReplay] network disconnect");
    return 0;
  }
  const auto& key = *static_cast<const DeviceChannel*>(data);
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (!record || EventIsTour(record->emState)) return 0;
  if (!TakeReplayTurn(key)) return 0;
  if (record->emState == em_Playback) {
    // A playback goes on from where it had got to: a start without a time
    // would turn it into the camera's live view.
    PlayAgainWhereItStopped(*record);
  } else {
    // The stop comes before the start: with the lost stream's record and its picture mark still in
    // place, AskPlayToken could take the new request for the one already playing and ask for no
    // token. Serial and window come from the local copy, which outlasts the stop.
    const std::string deviceSn = vexbase::FieldText(record->achDeviceSn);
    StopPlayerWindow(WindowHandle(record->hWnd), 0);
    StartPlayWindow(deviceSn.c_str(), WindowHandle(record->hWnd), kEventReplayMode, 0, 0);
    // The camera was never closed: the window says it waits for its stream.
    EventTellWindow(WM_HUB_PLAY_WAITING, record->hWnd, 1);
  }
  return 0;
}

// The count belongs to a serial and channel and is shared by OnDeviceReplay and OnHlsNoframe, so
// replays from both add up. A caller must ask last, after its other conditions, because a granted
// turn is spent at once.
bool CQzSdk::TakeReplayTurn(const DeviceChannel& key) {
  const char* serial = key.serial.c_str();
  registry_->AddReplayCounter(serial, key.channel);
  // Tested before the increment: a refused call removes the count instead of raising it, so the
  // loss after it starts a new row of replays.
  if (registry_->GetReplayCounter(serial, key.channel) >= kMaxReplays) {
    QZSDK_LOG(Error, "[OnDeviceReplay] restart video times > %d", kMaxReplays - 1);
    registry_->RemoveReplayCounter(serial, key.channel);
    return false;
  }
  registry_->IncReplayCounter(serial, key.channel);
  return true;
}

// The device's answer to a speed change: its level goes into the record;
// the native speed follows for the user who asked (or for nobody's ask).
int CQzSdk::OnPlaybackControl(void* data, void* extra) {
  if (!data) return 0;
  const auto& key = *static_cast<const DeviceChannel*>(data);
  const char* text = EventText(extra);
  if (extra) QZSDK_LOG(Info, "[OnPlaybackControl] msg= %s", text);
  std::optional<Json::Value> root = EventJsonObject(text);
  if (!root || !root->isMember("state")) return 0;
  const int32_t state = EventJsonNumber((*root)["state"]);
  std::optional<PlayWndInfo> record;
  // The answer has two forms. Without a userid it needs a level, and the channel may be missing;
  // with one it needs both value and channel. An answer that lacks a needed member changes
  // nothing.
  if (!root->isMember("userid")) {
    if (!root->isMember("level")) return 0;
    // The channel named in the answer wins over that of the stream it came through.
    const int32_t channel = root->isMember("channel") ? EventJsonNumber((*root)["channel"]) : key.channel;
    record = registry_->FindPlayWndByStream(key.serial.c_str(), channel);
    if (!record) {
      QZSDK_LOG(Error, "[OnPlaybackControl] GetPlayStateData Failed(device_id:%s,channel_index:%d!)",
                key.serial.c_str(), channel);
      return 0;
    }
    record->nSpeedLevel = EventJsonNumber((*root)["level"]);
    // In this form the level goes only into the record; the player itself is set to 0.
    if (state == 0 && native_) native_->setPlayerSpeed(&key, 0);
  } else {
    if (!root->isMember("value") || !root->isMember("channel")) return 0;
    const int32_t channel = EventJsonNumber((*root)["channel"]);
    record = registry_->FindPlayWndByStream(key.serial.c_str(), channel);
    if (!record) {
      QZSDK_LOG(Error, "[OnPlaybackControl] GetPlayStateData Failed(device_id:%s,channel_index:%d - %d !)",
                key.serial.c_str(), channel, static_cast<int>(key.channel));
      return 0;
    }
    record->nSpeedLevel = EventJsonNumber((*root)["value"]);
    const int32_t user = EventJsonNumber((*root)["userid"]);
    // With user 7 signed in, state 0 and value 2, a userid of 7 sets the player to 2, a userid of
    // 8 changes only the record, and a userid of 0 sets the player to 0 below.
    if (state == 0 && user > 0 && user == SignedInUserId() && native_)
      native_->setPlayerSpeed(&key, record->nSpeedLevel);
    if (state == 0 && user <= 0 && native_) native_->setPlayerSpeed(&key, 0);
  }
  // Stored before the client is told, so a client that reads the record on the notification finds
  // the new level.
  registry_->UpdatePlayWnd(*record);
  Notify(WM_HUB_PLAYBACK_CONTROL, *record, state);
  return 0;
}

int CQzSdk::OnPlayerLoading2(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (!record) return 0;
  // The same picture mark as in OnLoadPlayerLoading; without it a repeated request would not count
  // as already shown.
  record->nPosition = 1;
  registry_->UpdatePlayWnd(*record);
  if (record->hWnd != 0) EventTellWindow(WM_HUB_PLAYER_LOADING, record->hWnd);
  return 0;
}

int CQzSdk::OnHlsNoframe(void* data, void*) {
  if (!data) return 0;
  const auto& key = *static_cast<const DeviceChannel*>(data);
  QZSDK_LOG(Warning, "[OnHlsNoframe] deviceID=%s, channelId=%d", key.serial.c_str(), static_cast<int>(key.channel));
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (!record) return 0;
  // The order of the branches matters: sound without frames is only reported and takes no replay
  // turn, a GB28181 stream has its session closed, and only a playback of another device is
  // started again, its turn being asked for last.
  if (key.upload_rate == QZ_LINK_AUDIO && record->nAudioState > 0) {
    EventTellWindow(WM_HUB_HLS_NO_FRAME, record->hWnd, kHlsNoFrameSourceFailed);
  } else if (EventIsGb28181(*record)) {
    CActReport::GetInstance()->CloseGbSessionByHandle(static_cast<int32_t>(record->hWnd));
  } else if (key.upload_rate != QZ_LINK_AUDIO && record->emState == em_Playback && TakeReplayTurn(key)) {
    // The picture would stay frozen with the controls saying it plays; a
    // source that gives up again before any picture is not asked for for
    // ever.
    PlayAgainWhereItStopped(*record);
  }
  return 0;
}

// The record the command thread's event is about; none when the window
// has stopped, or started another stream, since the command was posted.
std::optional<PlayWndInfo> CQzSdk::RecordOfPlayerEvent(const void* data, const char* tag) const {
  // The window alone is not enough, as it may play something else by now. If a command was posted
  // for serial 5 and the window's record has serial 6, the event is dropped; otherwise a late
  // error would tear down the new play.
  if (!data) return std::nullopt;
  const auto& event = *static_cast<const PlayerEventTag*>(data);
  std::optional<PlayWndInfo> record = registry_->FindPlayWnd(event.window);
  if (!record || record->dwSerialIndex != event.recordSerial) {
    QZSDK_LOG(Info, "[%s] window %u has gone since (serial %u); dropped", tag, event.window, event.recordSerial);
    return std::nullopt;
  }
  return record;
}

int CQzSdk::OnFfplayerPlaySuccess(void* data, void*) {
  QZSDK_LOG(Info, "[StartPlay] ffplayer play success");
  std::optional<PlayWndInfo> record = RecordOfPlayerEvent(data, "OnFfplayerPlaySuccess");
  if (!record) return 0;
  // A playback is announced with its record, a live view with its window only, and a tour's live
  // window not at all.
  if (record->llPlayTime != 0) {
    Notify(WM_HUB_PLAY_OPENED, *record, 0);
  } else if (!EventIsTour(record->emState)) {
    EventTellWindow(WM_HUB_PLAY_STARTED, record->hWnd);
  }
  return 0;
}

int CQzSdk::OnFfplayerPlayError(void* data, void*) {
  QZSDK_LOG(Error, "[StartPlay] ffplayer play error");
  std::optional<PlayWndInfo> record = RecordOfPlayerEvent(data, "OnFfplayerPlayError");
  if (!record) return 0;
  // The failure names its window, so the cell that waits for pictures
  // learns that none will come.
  Tell(WM_HUB_PLAY_FAILED, kEventFfplayerFailed, static_cast<LPARAM>(record->hWnd));
  // The player is stopped while the registry still holds the window's entries; they are removed
  // afterwards.
  StopNativePlayer(*record, kEventStopReasonForced);
  // Requests and record go together: CurrentRequestOf uses the record's dwIndex as a position in
  // this list, so one must not outlive the other.
  registry_->RemoveWindowRequests(record->hWnd);
  registry_->RemovePlayWnd(record->hWnd);
  return 0;
}
