// Starting a window: the record registered, the device stream started on
// the facade or the media URL handed to the command thread, the client
// told. A busy window or device gives way first (SwitchPlayer).
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <exception>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/hublet_cfg.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "play_request_access.h"
#include "play_wnd_from_request.h"
#include "player_module.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "modules/qzsdk/qzsdk_module_peers.h"

namespace {

// Turns a play request that already carries its token into a running picture. StartPlay and
// ReplacePlay both go through StartWindow, which refuses tours, sends a busy window or device to
// SwitchPlayer, and otherwise lets StartWindowRecord register the record and choose the player. A
// plain device stream starts on the facade at once; a media URL or an audio clip travels in a
// PlayerTask to the command thread. StartPollPlay stands apart and moves an already registered
// record on to another tour channel. On both paths the record reaches the registry before its
// player starts.
constexpr int kStartedOrHandedOn = 0;
constexpr int kStartNoFacade = 1;
constexpr int kStartNoStream = 2;
constexpr int kStartTourOwned = 3;
constexpr int kStartNativeFailed = 4;
// StartPollPlay's failure has the same value as kStartNoFacade, so a 1 can be read only by knowing
// which entry point returned it.
constexpr int kPollStartFailed = 1;
constexpr WPARAM kStartFailedEmptyStream = 1;
constexpr int32_t kStartUrlIsMedia = 1;
constexpr int32_t kStartSourceNvr = 4;
constexpr int32_t kStartNvrDataSource = 2;
constexpr int32_t kStartStreamDataSource = 1;
constexpr int32_t kStartGroupTourStepMs = 10000;
constexpr int32_t kStartMsPerSecond = 1000;
constexpr int kStartReasonSameWindow = 2;

bool IsStartTourState(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

bool IsStartShowing(int32_t state) { return state == em_RVC || state == em_Playback; }

// The rate field doubles as the link type: a URL puts QZ_LINK_GB28181 there, a device playback 0,
// a live device stream its chosen rate. The channel is narrowed to eight bits, so an index has to
// lie within 0 to 255 to name the right channel.
DeviceChannel StartKeyOf(const PlayRequest& request, const std::string& url) {
  DeviceChannel key;
  key.serial = play_request::DeviceId(request);
  key.channel = static_cast<uint8_t>(play_request::ChannelIndex(request));
  if (!url.empty()) {
    key.upload_rate = QZ_LINK_GB28181;
  } else {
    key.upload_rate = play_request::IsPlayback(request) ? 0 : static_cast<uint16_t>(play_request::ChooseRate(request));
  }
  return key;
}

// Taking the array by reference keeps its length in the type, so sizeof gives kPlayerUrlBytes;
// with a plain char pointer it would give the size of a pointer.
void CopyStartUrl(const std::string& text, char (&field)[kPlayerUrlBytes]) {
  vexbase::CopyToField(text, field, sizeof(field));
}

}  // namespace

int CQzSdk::StartPlay(PlayRequest request, std::string url) {
  return StartWindow(request, url, {"StartPlay", false});
}

// A replace goes ahead only while the device is already showing in em_Playback, and it bypasses
// SwitchPlayer.
int CQzSdk::ReplacePlay(PlayRequest request, std::string url) {
  return StartWindow(request, url, {"ReplacePlay", true});
}

// A null tag silences the log line but still sets the adapter; StartPollPlay calls it that way.
// With no configured adapter the option keeps its default.
PlayOption CQzSdk::RenderOption(const char* tag) const {
  PlayOption option;
  if (adapter_[0] != '\0') {
    option.adapter = adapter_;
    if (tag) QZSDK_LOG(Info, "[%s] set adapter （%s）", tag, adapter_);
  }
  // Existing() may give null, as may GetConfig(); the render flag is then 0.
  HubletCfg* config = CModuleSet::Existing() ? CModuleSet::Existing()->GetConfig() : nullptr;
  option.renderFlag = config ? config->GetVideoRender() : 0;
  return option;
}

void CQzSdk::PostPlayerCommand(int command, const DeviceChannel& key, const PlayerTask& task) {
  threads_->Commands().PostCommand(command, &key, &task);
}

int CQzSdk::StartWindow(const PlayRequest& request, const std::string& url, const StartVariant& variant) {
  int result = kStartedOrHandedOn;
  try {
    const uint32_t window = play_request::Window(request);
    // Dropped before the checks, so a cloud request still waiting for its address is forgotten
    // even when this start is then refused.
    registry_->RemovePendingRequest(window);
    if (!native_ || window == 0) return kStartNoFacade;
    const std::string streamSerial = play_request::DeviceId(request);
    if (streamSerial.empty() || play_request::DeviceToken(request).empty()) {
      if (CHubletManager* manager = GetMainManager())
        manager->OnMessage(WM_HUB_PLAY_FAILED, kStartFailedEmptyStream, static_cast<LPARAM>(window));
      // The two logged numbers are presence flags: 0 means the text was empty, 1 that it was
      // there.
      QZSDK_LOG(Error, "[%s] device is empty, deviceID= %d tokenID=%d", variant.tag, streamSerial.empty() ? 0 : 1,
                play_request::DeviceToken(request).empty() ? 0 : 1);
      return kStartNoStream;
    }
    // Two states are compared from here on: that of the window asked for, and that of the window
    // now showing the device, which may be a different one. The second call also fills the record
    // used for the switch below.
    const int32_t state = GetHwndPlayState(WindowHandle(window), nullptr);
    PlayWndInfo shown{};
    const int32_t shownState = GetHwndPlayState(FindPlayWndBySn(play_request::DeviceSerial(request)), &shown);
    // A tour on either side refuses both variants. A replace needs em_Playback as well, so with
    // the device in em_RVC a ReplacePlay returns kStartTourOwned while a StartPlay goes on to the
    // switch.
    if (IsStartTourState(state) || IsStartTourState(shownState) || (variant.replace && shownState != em_Playback)) {
      QZSDK_LOG(Error, "[%s] device and windows%s, emPlayWnd= %d emPlayDev=%d", variant.tag,
                variant.replace ? "" : " is polling", state, shownState);
      return kStartTourOwned;
    }
    // The device's own window is looked at before the target window. With the device showing in
    // window 7, a request for window 9 switches window 7 with reason 0, and a request for window 7
    // switches it with reason 2.
    if (!variant.replace && IsStartShowing(shownState)) {
      if (shown.hWnd != 0) {
        SwitchPlayer(WindowHandle(shown.hWnd), shown.hWnd == window ? kStartReasonSameWindow : 0, request, url);
        // The record saved is the copy read before the switch, so it describes the picture that
        // gave way.
        PostWorkerRecord(kWorkerSaveRecords, shown);
      }
    } else if (!variant.replace && IsStartShowing(state)) {
      // Here the device is not showing, but the target window is busy with something else and has
      // to give way itself.
      SwitchPlayer(WindowHandle(window), 0, request, url);
    } else {
      result = StartWindowRecord(request, url, variant);
    }
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[StartPlay] start player back exception msg= %s", failure.what());
    result = kStartedOrHandedOn;
  }
  if (result == kStartedOrHandedOn) QZSDK_LOG(Error, "[StartPlay] end");
  return result;
}

// Tells three outcomes apart because the caller treats them differently: kNotMade leaves nothing
// to save, kMadeNotPlaying has an element to save but a failure to report, kPlaying is a success.
// The time, seek and live calls need the key that startPlay has just opened, so startPlay comes
// first.
CQzSdk::DeviceStart CQzSdk::StartDeviceStream(const PlayRequest& request, const DeviceChannel& key,
                                              const StartVariant& variant) {
  const PlayOption option = RenderOption(variant.tag);
  const std::string token = play_request::DeviceToken(request);
  if (!native_->startPlay(&key, token.c_str(), WindowHandle(play_request::Window(request)), &option))
    return DeviceStart::kNotMade;
  if (play_request::IsPlayback(request)) {
    const int32_t time = static_cast<int32_t>(request.llPlayTime);
    native_->signPlayerTime(&key, time);
    SeekRequest seek;
    seek.dc = &key;
    seek.seek_time = time;
    seek.duration = play_request::UserValue(request);
    // Record source 4 becomes data source 2; the other sources become 1.
    seek.data_source = request.nRecordSource == kStartSourceNvr ? kStartNvrDataSource : kStartStreamDataSource;
    if (native_->seekTo(seek)) return DeviceStart::kPlaying;
  } else if (variant.replace || native_->playLive(&key)) {
    // A replace arrives here without calling playLive, since the condition stops at its first
    // half; for a request that is no playback, a successful startPlay is then enough. The
    // minimum-play setting is for fresh live starts.
    if (!variant.replace) native_->enableMinPlay(&key, 1);
    return DeviceStart::kPlaying;
  }
  return DeviceStart::kMadeNotPlaying;
}

// Registers request and record first, then takes one of three ways: a URL for the command thread,
// an audio clip for the command thread, or the facade directly. The first two only fill the task,
// which is posted near the end.
int CQzSdk::StartWindowRecord(const PlayRequest& request, const std::string& url, const StartVariant& variant) {
  const uint32_t window = play_request::Window(request);
  const DeviceChannel key = StartKeyOf(request, url);
  QZSDK_LOG(Info, "[%s] hPlayWnd=%u, sn=%s, device_id = %s, channel_index=%d, rate=%d, nPlayStamp = %lld",
            variant.tag, window, play_request::DeviceSerial(request).c_str(), key.serial.c_str(),
            static_cast<int>(key.channel), static_cast<int>(key.upload_rate),
            static_cast<long long>(request.llPlayTime));
  registry_->SetWindowRequests(window, {request});
  PlayWndInfo record = play_wnd::FromRequest(request, url.c_str());
  PlayerTask task;
  task.window = window;
  task.sdk = native_;
  // Ties the command to this record, so that an event arriving after the window was stopped or
  // started again can be told from a current one.
  task.recordSerial = record.dwSerialIndex;
  // A clip waiting for this window is used once: its values move into the task and its entry is
  // removed, so the next start of the window does not pick it up again. The record is muted, and
  // nAudioState 1 steers the choice of player further down.
  if (const std::optional<AudioPlayInfo> clip = registry_->GetAudioPlay(window)) {
    record.nMute = 1;
    record.nVolume = 0;
    record.nAudioState = 1;
    CopyStartUrl(vexbase::FieldText(clip->achClipUrl), task.audioUrl);
    task.audioStartSeconds = clip->nSeek;
    task.audioSeekSeconds = clip->nDuration;
    task.audioValue = clip->nClipStartTime;
    registry_->RemoveAudioPlay(window);
  }
  // Added after the clip is handled, so the registered record already carries the mute and the
  // audio state.
  registry_->AddPlayWnd(record);
  if (!url.empty()) {
    QZSDK_LOG(Info, "[%s] start player device,ffplay sdk", variant.tag);
    task.startSeconds = static_cast<int32_t>(request.llPlayTime);
    task.playMode = kStartUrlIsMedia;
    // A replace reads its speed level from the request field that a tour uses for its index.
    if (variant.replace) task.speedLevel = play_request::TourIndex(request);
    CopyStartUrl(url, task.sourceUrl);
  } else {
    native_->setUserName(vexbase::FieldText(request.stToken.achCustomer).c_str());
    // With an audio clip the facade is not started; the device token goes into the task as the
    // source and the command thread plays it.
    if (record.nAudioState == 1) {
      task.startSeconds = static_cast<int32_t>(request.llPlayTime);
      CopyStartUrl(play_request::DeviceToken(request), task.sourceUrl);
    } else {
      const DeviceStart started = StartDeviceStream(request, key, variant);
      // An element once made is the window's: its record is saved whatever
      // the later calls gave, and a failed start keeps record and request
      // registered, so the client's stop of the window ends the element.
      if (started != DeviceStart::kNotMade) PostWorkerRecord(kWorkerSaveRecords, record);
      if (started != DeviceStart::kPlaying) {
        QZSDK_LOG(Error, "[%s] start player device error, notify ui stop paly",
                  variant.replace ? "ReplacePlay" : "StartPlayWindow");
        Notify(WM_HUB_PLAY_STOPPED, record, 0);
        return kStartNativeFailed;
      }
      native_->setAudioVolume(&key, 0);
      // A playback is announced with its whole record, a live picture with just its window.
      if (record.emState == em_Playback) {
        Notify(WM_HUB_PLAY_OPENED, record, 0);
      } else if (CHubletManager* manager = GetMainManager()) {
        manager->OnMessage(WM_HUB_PLAY_STARTED, static_cast<WPARAM>(window), 0);
      }
    }
  }
  // The source text decides whether a command is posted. The facade path leaves it empty, so a
  // stream already started there does not get a second player.
  if (task.sourceUrl[0] != '\0')
    PostPlayerCommand(variant.replace ? PlayerModule::kReplacePlay : PlayerModule::kStartPlayer, key, task);
  RequestDeviceFunctions(request);
  return kStartedOrHandedOn;
}

// Runs for a failed token too: record, tour list, client message and timer are still brought up to
// date, so a group tour moves past a channel that gave no token. Only the player start depends on
// errorCode being 0.
int CQzSdk::StartPollPlay(PlayRequest* request, int errorCode, std::string url) {
  if (!request) return kPollStartFailed;
  const uint32_t window = play_request::Window(*request);
  std::optional<PlayWndInfo> found = registry_->FindPlayWnd(window);
  // Group name and index must both match the registered record; otherwise the answer belongs to a
  // step or tour the window has left, and nothing is changed.
  if (!found || vexbase::FieldText(found->achGroupName) != play_request::TourText(*request) ||
      found->dwIndex != play_request::TourIndex(*request))
    return kPollStartFailed;
  PlayWndInfo rec = *found;
  if (!IsStartTourState(rec.emState)) StopNativePlayer(rec, 0);
  // Serves as a source of channel fields only. The record keeps its own window, serial index,
  // state, timer id, keep time and tour pause, which belong to the tour rather than to the
  // channel.
  const PlayWndInfo fresh = play_wnd::FromRequest(*request, nullptr);
  vexbase::CopyToField(vexbase::FieldText(fresh.achDeviceId), rec.achDeviceId, sizeof(rec.achDeviceId));
  vexbase::CopyToField(vexbase::FieldText(fresh.achDeviceSn), rec.achDeviceSn, sizeof(rec.achDeviceSn));
  vexbase::CopyToField(vexbase::FieldText(fresh.achAlias), rec.achAlias, sizeof(rec.achAlias));
  rec.nRate = play_request::ChooseRate(*request);
  rec.nChannelIndex = fresh.nChannelIndex;
  rec.llPlayTime = fresh.llPlayTime;
  rec.nDeviceAutoId = fresh.nDeviceAutoId;
  rec.nDeviceType = fresh.nDeviceType;
  rec.nStoreId = fresh.nStoreId;
  rec.nPlaybackDeviceAutoId = fresh.nPlaybackDeviceAutoId;
  rec.nPlaybackChannelId = fresh.nPlaybackChannelId;
  std::memcpy(rec.achPlaybackDeviceId, fresh.achPlaybackDeviceId, sizeof(rec.achPlaybackDeviceId));
  rec.nShareFlag = fresh.nShareFlag;
  rec.nPropertyId = fresh.nPropertyId;
  rec.nPaused = 0;
  // The tour's pause stays: a pause pressed while this step's token was
  // awaited would otherwise be lost here, the tour stepping on under a tab
  // that says it is paused.
  rec.nPosition = 0;
  registry_->UpdatePlayWnd(rec);
  // A step back to the channel the window's player still shows keeps it.
  const bool running = tourLists_.HasPollPlay(rec);
  // Adds the entry that HasPollPlay looks for, so the question above has to be asked first; the
  // other way round, the step would find itself and skip its start.
  const int listed = tourLists_.AddPollPlay(rec);
  Notify(listed == 1 ? WM_HUB_PLAY_WINDOW_INFO : WM_HUB_POLL_PLAY_STARTED, rec, 0);
  QZSDK_LOG(Info, "[StartPollPlay] hPlayWnd=%u, sn=%.128s, device_id=%.64s, channel_index=%d, rate=%d, ErrID=%d",
            window, rec.achDeviceSn, rec.achDeviceId, rec.nChannelIndex, rec.nRate, errorCode);
  // With a usable token the result begins as failed and turns to success once a player runs or a
  // command is posted. With a token error there is nothing to start, and 0 is returned.
  int result = errorCode == 0 ? kPollStartFailed : kStartedOrHandedOn;
  if (errorCode == 0 && native_) {
    DeviceChannel key = StartKeyOf(*request, url);
    // Overrides StartKeyOf, which gives a playback request rate 0; a tour step uses the rate
    // stored in its record.
    key.upload_rate = url.empty() ? static_cast<uint16_t>(rec.nRate) : QZ_LINK_GB28181;
    if (!url.empty()) {
      PlayerTask task;
      task.window = window;
      task.sdk = native_;
      task.recordSerial = rec.dwSerialIndex;
      CopyStartUrl(url, task.sourceUrl);
      // An idle tour entry gets no command, and the result stays failed.
      if (!tourLists_.IsPollPlayIdle(rec)) {
        PostPlayerCommand(PlayerModule::kStartPlayer, key, task);
        result = kStartedOrHandedOn;
      }
    } else if (running) {
      result = kStartedOrHandedOn;
    } else {
      const PlayOption option = RenderOption(nullptr);
      native_->setUserName(vexbase::FieldText(request->stToken.achCustomer).c_str());
      const std::string token = play_request::DeviceToken(*request);
      if (native_->startPlay(&key, token.c_str(), WindowHandle(window), &option) && native_->playLive(&key))
        result = kStartedOrHandedOn;
    }
    // Muted whichever branch ran, also when the start failed or the player was kept.
    native_->setAudioVolume(&key, 0);
    RequestDeviceFunctions(*request);
  }
  if (rec.emState == em_GroupTour) {
    HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
    const bool online = devices && devices->IsDeviceOnlineBySn(rec.achDeviceSn);
    // An online device stays for its own time, so nKeepTime 15 gives 15000 ms. An offline one, or
    // one that cannot be looked up, is left after 10000 ms.
    const UINT stepMs = static_cast<UINT>(online ? rec.nKeepTime * kStartMsPerSecond : kStartGroupTourStepMs);
    if (CHubletManager* manager = GetMainManager()) manager->OnMessage(WM_HUB_POLL_STATE, 1, 1);
    HWND driver = CMsgDriverWnd::ExistingWindow();
    // A paused tour gets no timer. Setting a timer id already in use on that window replaces the
    // old timer, so repeated steps do not pile up.
    if (driver && rec.nTourPaused == 0) SetTimer(driver, static_cast<UINT_PTR>(rec.nTimerID), stepMs, nullptr);
  }
  return result;
}
