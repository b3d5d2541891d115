// Play requests: the checks that keep a request from asking again for what
// already plays or from reaching a window a tour owns, the windows freed
// of GB28181 streams, and the play-token request itself.
#include <apigate/apigate.h>
#include <vexor/base/text.h>

#include <cstring>
#include <optional>
#include <vector>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "play_request_access.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

constexpr int kAskModeLive = 1;
constexpr int kAskModePlayback = 2;
constexpr int kAskModeLiveAgain = 6;
constexpr int32_t kAskSourceStream = 1;
constexpr int kAskReasonReuse = 2;
constexpr int kAskUnknownDevice = 0;

bool IsPlayTourState(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

int64_t AskPlayTimeOf(int timeLow, int timeHigh) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(timeHigh)) << 32) |
                              static_cast<uint32_t>(timeLow));
}

// The request for a window with the device's channel; an unknown device
// is told to the client (2904, 0) and asks for nothing.
bool AskRequestFor(const char* deviceSn, uint32_t window, PlayRequest* request) {
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  if (!devices || !deviceSn || !devices->GetDeviceInfoBySn(deviceSn, &request->stChannel)) {
    if (CHubletManager* manager = GetMainManager())
      manager->OnMessage(WM_HUB_PLAY_FAILED, kAskUnknownDevice, static_cast<LPARAM>(window));
    return false;
  }
  play_request::SetWindow(*request, window);
  return true;
}

// The request asks for the stream, time and rate the window already plays.
bool AskIsSameRequest(const PlayRequest& request, const PlayRequest& prev, bool inSource) {
  return play_request::Window(prev) == play_request::Window(request) &&
         play_request::DeviceId(prev) == play_request::DeviceId(request) &&
         play_request::DeviceToken(prev) == play_request::DeviceToken(request) &&
         play_request::ChannelIndex(prev) == play_request::ChannelIndex(request) &&
         prev.llPlayTime == request.llPlayTime && play_request::ChooseRate(prev) == play_request::ChooseRate(request) &&
         (!inSource || prev.nRecordSource == request.nRecordSource);
}

// A playback's position (its progress, once the player reported one) has
// moved on from the time now asked for: the window no longer shows that
// time, and a seek there is a new play, not the one it shows. A position
// within a moment of the time is still the same play.
bool PlayedOnFrom(const PlayWndInfo& record, const PlayRequest& request) {
  constexpr int64_t kSamePlaySeconds = 2;
  constexpr int32_t kPictureOnlyPosition = 1;
  if (record.emState != em_Playback || request.llPlayTime == 0 || record.nPosition <= kPictureOnlyPosition) return false;
  const int64_t moved = static_cast<int64_t>(record.nPosition) - request.llPlayTime;
  return moved > kSamePlaySeconds || moved < -kSamePlaySeconds;
}

// A request for what the window already shows is answered as its first
// picture was, so that the cell that asked leaves its loading state at
// once.
void AskTellPictureShown(uint32_t window) {
  CQzSdk::Tell(WM_HUB_PLAYER_LOADING, static_cast<WPARAM>(window), 0);
  CQzSdk::Tell(WM_HUB_PLAYER_LOADING2, static_cast<WPARAM>(window), 0);
}

}  // namespace

int CQzSdk::StartPlayWindow(const char* deviceSn, HWND window, int mode, int timeLow, int timeHigh) {
  QZSDK_LOG(Info, "[StartPlayWindow] hPlayWnd=%u devicesn=%s timestamp=%d", WindowKey(window),
            deviceSn ? deviceSn : "", timeLow);
  if (!window) return 0;
  PlayRequest request{};
  if (!AskRequestFor(deviceSn, WindowKey(window), &request)) return 0;
  request.llPlayTime = AskPlayTimeOf(timeLow, timeHigh);
  if (request.llPlayTime != 0) request.nRecordSource = kAskSourceStream;
  return AskPlayToken(request, {"StartPlayWindow", mode, false});
}

int CQzSdk::SeekAndPlayInSource(const std::string& deviceSn, HWND window, int64_t time, int recordSource,
                                int duration) {
  QZSDK_LOG(Info, "[SeekAndPlayInSource] PlayWnd=%u &DevSn=%s &TimeStamp=%d &RecordSource=%d", WindowKey(window),
            deviceSn.c_str(), static_cast<int32_t>(time), recordSource);
  if (recordSource == kAskSourceStream)
    return SeekAndPlay(deviceSn, window, static_cast<int32_t>(time), static_cast<int32_t>(time >> 32));
  if (!window) return 0;
  PlayRequest request{};
  if (!AskRequestFor(deviceSn.c_str(), WindowKey(window), &request)) return 0;
  request.llPlayTime = time;
  request.nRecordSource = recordSource;
  play_request::SetUserValue(request, duration);
  return AskPlayToken(request, {"SeekAndPlayInSource", kAskModePlayback, true});
}

int CQzSdk::SeekAndPlay(const std::string& deviceSn, HWND window, int timeLow, int timeHigh) {
  QZSDK_LOG(Info, "[SeekAndPlay] hWnd=%u &dwTimeStamp=%d", WindowKey(window), timeLow);
  return StartPlayWindow(deviceSn.c_str(), window, kAskModePlayback, timeLow, timeHigh);
}

int CQzSdk::SeekAndPlayInWindow(HWND window, int timeLow, int timeHigh) {
  QZSDK_LOG(Info, "[SeekAndPlay] hWnd=%u &dwTimeStamp=%d", WindowKey(window), timeLow);
  PlayWndInfo record{};
  if (GetHwndPlayState(window, &record) == em_NoPlay) return -1;
  return StartPlayWindow(record.achDeviceSn, window, kAskModePlayback, timeLow, timeHigh);
}

std::optional<PlayRequest> CQzSdk::CurrentRequestOf(const PlayWndInfo& record) const {
  const std::vector<PlayRequest> requests = registry_->GetWindowRequests(record.hWnd);
  if (record.dwIndex < 0 || static_cast<size_t>(record.dwIndex) >= requests.size()) return std::nullopt;
  return requests[static_cast<size_t>(record.dwIndex)];
}

// Two device streams are not stopped here: the start switches them. A
// GB28181 stream gives its window and its device free first.
void CQzSdk::FreeWindowsFor(const PlayRequest& request, int32_t state, const PlayWndInfo& record, bool inSource) {
  const uint32_t window = play_request::Window(request);
  const bool recordGb = record.nDeviceType == kGb28181DeviceTypeId;
  if (state != em_NoPlay && recordGb) {
    const bool sameDevice = record.llPlayTime != 0 && play_request::DeviceSerial(request) == record.achDeviceSn;
    if (sameDevice) {
      StopPlayerWindow3(WindowHandle(window), kAskReasonReuse);
    } else {
      StopPlayerWindow(WindowHandle(window), kAskReasonReuse);
    }
  } else if (state != em_NoPlay && !inSource && play_request::IsGb28181(request)) {
    StopPlayerWindow(WindowHandle(window), kAskReasonReuse);
  }
  HWND deviceWindow = FindPlayWndBySn(play_request::DeviceSerial(request));
  PlayWndInfo shown{};
  if (GetHwndPlayState(deviceWindow, &shown) == em_NoPlay) return;
  // The shown play keeps its position until a new play replaces it (the
  // new one's record starts without one): a seek whose token never comes
  // leaves that play running, and its time and its restart after an
  // outage go by the position.
  if (shown.nDeviceType == kGb28181DeviceTypeId && shown.hWnd != window) {
    StopPlayerWindow3(deviceWindow, kAskReasonReuse);
  } else if (shown.nAudioState > 0) {
    StopPlayerWindow(deviceWindow, kAskReasonReuse);
  }
}

int CQzSdk::AskPlayToken(PlayRequest request, const PlayAsk& ask) {
  const uint32_t window = play_request::Window(request);
  int mode = ask.mode;
  PlayWndInfo record{};
  const int32_t state = GetHwndPlayState(WindowHandle(window), &record);
  if (IsPlayTourState(state)) return 0;
  PlayWndInfo shown{};
  const int32_t shownState =
      GetHwndPlayState(FindPlayWndBySn(play_request::DeviceSerial(request)), &shown);
  if (IsPlayTourState(shownState)) return 0;
  const std::optional<PlayRequest> prev =
      state == em_RVC || state == em_Playback ? CurrentRequestOf(record) : std::nullopt;
  // The new request carries no token yet: it is compared with the token the
  // registry keeps for its device, which is what its answer would bring.
  PlayRequest compared = request;
  if (const std::optional<DeviceTokenInfo> cached =
          registry_->FindTokenBySerial(play_request::DeviceSerial(request).c_str()))
    compared.stToken = *cached;
  // Only a window whose picture came plays what it was asked: one whose
  // start failed or never showed a picture is asked for again.
  const bool pictureShown = record.nPosition != 0;
  if (prev && pictureShown && !PlayedOnFrom(record, request) && AskIsSameRequest(compared, *prev, ask.inSource)) {
    if (ask.inSource) QZSDK_LOG(Info, "[SeekAndPlayInSource] device and window no change, so.");
    // A GB28181 playback asked again goes on.
    if (ask.inSource || !play_request::IsGb28181(request) || state == em_RVC) {
      AskTellPictureShown(window);
      return 0;
    }
  } else if (prev && !ask.inSource && mode == kAskModeLive && prev->stChannel.nStoreId == request.stChannel.nStoreId) {
    // Another channel of the same store: the web-API layer skips the check.
    mode = kAskModeLiveAgain;
  }
  if (request.llPlayTime != 0) {
    if (shownState != em_NoPlay && shown.hWnd == window && !shown.nMute) play_request::SetVolume(request, shown.nVolume);
    if (play_request::IsGb28181(request)) {
      if (registry_->HasPendingRequest(window)) {
        QZSDK_LOG(Info, "[%s] exist urlplay PlayWnd=%u ", ask.tag, window);
        return 0;
      }
      registry_->AddPendingRequest(request);
    }
  }
  FreeWindowsFor(request, state, record, ask.inSource);
  // A playback the user asks for replaces one asked again for the window.
  if (request.llPlayTime == 0) {
    tokenRetries_.Asked(window);
  } else {
    tokenRetries_.Forget(window);
  }
  if (request.llPlayTime != 0) registry_->RemoveStoppedWnd(window);
  return Sdk_Get_Device_Token(&request, mode);
}
