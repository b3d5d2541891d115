// The play-token answer: stale and locked answers dropped, failures told,
// the token cached, then the start the request's mode asks for (live,
// playback from the device or from the cloud, a tour step, or the token
// handed to the client).
#include <apigate/apigate.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <exception>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "play_request_access.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// Decides what a play-token answer leads to. OnGetDeviceTokenRsp hands it to AnswerToken, which
// drops stale answers, puts unanswered asks back in the queue, refuses failed live windows, caches
// a good token and then branches on the mode carried in nExtra. Retries form a loop:
// RetryTokenLater notes the failure and sets a timer, OnTokenRetryTimer asks again, and the new
// answer comes back through AnswerToken. The registry holds tokens, sequence numbers and pending
// cloud requests, while tokenRetries_ knows which windows still wait.
constexpr int kTokenModeOnly = 0;
constexpr int kTokenModeLive = 1;
constexpr int kTokenModePlayback = 2;
constexpr int kTokenModeGroupTour = 3;
constexpr int kTokenModeRotateTour = 4;
constexpr int32_t kTokenCodeSessionLost = 16;
constexpr int32_t kTokenCodeChannelLimit = 120;
constexpr int32_t kTokenSourceStream = 1;
constexpr int32_t kTokenSourceCloud = 2;
constexpr int32_t kTokenSourceDevice = 3;
constexpr int32_t kTokenSourceNvr = 4;
constexpr int kTokenStopChannelLimit = 3;
constexpr WPARAM kTokenFailedDeviceInfo = 2;
constexpr WPARAM kTokenFailedNoPlayback = 3;
constexpr int32_t kTokenCodeNotSent = 1;
constexpr int32_t kTokenCodeUnreadable = 2;
constexpr UINT kTokenRetryTickMs = 250;

// The service was not reached or its answer did not read: nothing was
// refused, so the token is worth asking for again.
bool ServiceGaveNoAnswer(int32_t code) { return code == kTokenCodeNotSent || code == kTokenCodeUnreadable; }

bool TokenHasText(const char* field, size_t size) { return !vexbase::FieldText(field, size).empty(); }

// Within the cloud's record window, start included, end not.
bool IsTokenCloudTime(const PlayRequest& request) {
  const DeviceTokenInfo& token = request.stToken;
  // Sources 1 and 2 qualify, and a zero bound means there is no cloud window. With a window of
  // 1000 to 2000, a play time of 1000 is inside and 2000 is outside.
  const bool source = request.nRecordSource == kTokenSourceStream || request.nRecordSource == kTokenSourceCloud;
  return source && token.llCloudStart != 0 && token.llCloudEnd != 0 && token.llCloudStart <= request.llPlayTime &&
         request.llPlayTime < token.llCloudEnd;
}

// An id counts only together with its token, either the playback pair or the live pair. A request
// for the cloud source has no device stream, whatever the token holds.
bool TokenHasDeviceStream(const PlayRequest& request) {
  const DeviceTokenInfo& token = request.stToken;
  if (request.nRecordSource == kTokenSourceCloud) return false;
  const bool playback = TokenHasText(token.achPlaybackDeviceId, sizeof(token.achPlaybackDeviceId)) &&
                        TokenHasText(token.achPlaybackToken, sizeof(token.achPlaybackToken));
  const bool live = TokenHasText(token.achLiveDeviceId, sizeof(token.achLiveDeviceId)) &&
                    TokenHasText(token.achLiveToken, sizeof(token.achLiveToken));
  return playback || live;
}

// Keeps the low 32 bits as a signed number: 4294967297 becomes "1", and seconds above 2147483647
// come out changed.
std::string TokenDecimalOfLowWord(int64_t seconds) { return std::to_string(static_cast<int32_t>(seconds)); }

}  // namespace

// Stops exceptions here, so the caller gets 0 whatever happens. AnswerToken takes the request by
// value and may change it without touching the caller's record.
int CQzSdk::OnGetDeviceTokenRsp(void* result, void* request) {
  if (!result || !request) return 0;
  try {
    AnswerToken(*static_cast<const SdkResult*>(result), *static_cast<const PlayRequest*>(request));
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[OnGetDeviceTokenRsp] respond exception msg= %s", failure.what());
  }
  return 0;
}

bool CQzSdk::IsAnswerDropped(const PlayRequest& request) const {
  const uint32_t current = registry_->GetPlaybackSerialIndex(play_request::DeviceSerial(request).c_str());
  const uint32_t sequence = static_cast<uint32_t>(request.nSeq);
  // Only a strictly older answer is dropped: with 8 registered for the device, sequence 7 goes and
  // 8 passes.
  if (current > sequence) {
    QZSDK_LOG(Error, "[OnGetDeviceTokenRsp] get palyer token; iSerialIndex=%u(cur:%u)", sequence, current);
    return true;
  }
  const uint32_t window = play_request::Window(request);
  // The stopped-window lock is checked for requests with a play time; a live request has 0 there
  // and passes.
  if (request.llPlayTime != 0 && registry_->IsStoppedWnd(window)) {
    QZSDK_LOG(Error, "[OnGetDeviceTokenRsp] have lock hwnd; %u", window);
    return true;
  }
  return false;
}

// A refused live channel stops its window; a window that plays nothing is
// told it stopped (reason 3).
void CQzSdk::RefuseFailedLive(const SdkResult& result, uint32_t window) {
  // Failures other than the channel limit are told without naming a window.
  if (result.nCode != kTokenCodeChannelLimit) {
    Tell(WM_HUB_PLAY_FAILED, kTokenFailedDeviceInfo, 0);
    return;
  }
  if (window == 0) return;
  if (GetHwndPlayState(WindowHandle(window), nullptr) != em_NoPlay) {
    StopPlayerWindow(WindowHandle(window), kTokenStopChannelLimit);
    return;
  }
  // There is no registered record to send, so a blank one carrying just the window stands in for
  // the message.
  PlayWndInfo only{};
  only.hWnd = window;
  Notify(WM_HUB_PLAY_STOPPED, only, kTokenStopChannelLimit);
}

// The 250 ms tick only looks whether something is due; tokenRetries_ settles when, from the time
// noted here. Setting the same timer id again restarts that timer and adds no second one.
void CQzSdk::RetryTokenLater(const PlayRequest& request) {
  const uint32_t window = play_request::Window(request);
  tokenRetries_.Failed(request, vexbase::Clock().MonotonicMs());
  QZSDK_LOG(Warning, "[OnGetDeviceTokenRsp] no answer for the play token of window %u; asking again", window);
  Tell(WM_HUB_PLAY_WAITING, static_cast<WPARAM>(window), 1);
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) SetTimer(driver, TIMER_TOKEN_RETRY, kTokenRetryTickMs, nullptr);
}

int CQzSdk::OnTokenRetryTimer(void*, void*) {
  for (PlayRequest request : tokenRetries_.TakeDue(vexbase::Clock().MonotonicMs())) {
    QZSDK_LOG(Info, "[OnTokenRetryTimer] the play token of window %u again", play_request::Window(request));
    // The mode is rebuilt from the play time, as a retried request is either live (0) or a
    // playback (non-zero).
    Sdk_Get_Device_Token(&request, request.llPlayTime != 0 ? kTokenModePlayback : kTokenModeLive);
  }
  // The tick ends once nothing is left to retry; a later failure starts it again through
  // RetryTokenLater.
  if (tokenRetries_.Empty()) {
    if (HWND driver = CMsgDriverWnd::ExistingWindow()) KillTimer(driver, TIMER_TOKEN_RETRY);
  }
  return 0;
}

// Applies to playbacks, recognised by a non-zero play time. Asked for at 5000 and stopped at
// position 5600, it resumes at 5600; a position of 0 or 1 is no real time, so 5000 is kept.
void CQzSdk::PlayAgainWhereItStopped(const PlayWndInfo& record) {
  std::optional<PlayRequest> request = CurrentRequestOf(record);
  if (!request || request->llPlayTime == 0) return;
  constexpr int32_t kPictureOnlyPosition = 1;
  if (record.nPosition > kPictureOnlyPosition) request->llPlayTime = record.nPosition;
  QZSDK_LOG(Warning, "[PlayAgainWhereItStopped] the playback of window %u is asked for again at %d", record.hWnd,
            static_cast<int32_t>(request->llPlayTime));
  Tell(WM_HUB_PLAY_WAITING, static_cast<WPARAM>(record.hWnd), 1);
  // Noted before the token is asked for, because AnswerToken treats a playback answer as a waiting
  // one only if tokenRetries_ wants its window.
  tokenRetries_.Asked(record.hWnd);
  Sdk_Get_Device_Token(&*request, kTokenModePlayback);
}

void CQzSdk::AnswerToken(const SdkResult& result, PlayRequest request) {
  if (IsAnswerDropped(request)) return;
  const uint32_t window = play_request::Window(request);
  // A playback asked again after its source gave up waits for the service
  // as a live window does.
  const bool waitsForService = result.nExtra == kTokenModeLive ||
                               (result.nExtra == kTokenModePlayback && tokenRetries_.Wants(window));
  // Runs for good and failed answers alike, before the code is looked at, so a window stopped in
  // the meantime is neither started nor asked for again.
  if (waitsForService && !tokenRetries_.Answered(window, result.nCode == 0)) {
    QZSDK_LOG(Info, "[OnGetDeviceTokenRsp] window %u was stopped while its token was asked for again",
              play_request::Window(request));
    return;
  }
  if (result.nCode != 0) {
    QZSDK_LOG(Error, "[OnGetDeviceTokenRsp] get palyer token; code=%d, info=%.131s", result.nCode,
              result.achReserved);
    // A lost session is reported in addition to the handling below, not in place of it.
    if (result.nCode == kTokenCodeSessionLost)
      Tell(WM_HUB_LOGIN_KICKED, reinterpret_cast<WPARAM>(&result), 0);
    // Asking again needs a waiting mode, a code meaning no answer, and a window still wanted. A
    // real refusal such as code 120 goes on to the branches below.
    if (waitsForService && ServiceGaveNoAnswer(result.nCode) && tokenRetries_.Wants(window)) {
      RetryTokenLater(request);
      return;
    }
    // A failed live answer ends here. The other modes carry on with their error code: playback
    // picks its own message, a tour step still advances, and a token-only ask is still answered.
    if (result.nExtra == kTokenModeLive) {
      RefuseFailedLive(result, window);
      return;
    }
  }
  // A failed answer carries an empty token record: the cached token of the
  // channel stays (later plays and token-only asks still find it).
  const DeviceTokenInfo& token = request.stToken;
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  if (result.nCode == 0) {
    // The old token of the channel goes before the new one is added, so the two do not stand side
    // by side.
    if (registry_->HasToken(token.nDeviceAutoId, token.nLiveChannelId))
      registry_->RemoveToken(token.nDeviceAutoId, token.nLiveChannelId);
    registry_->AddToken(token);
    if (devices) devices->SetChannelRateList(token);
  }
  // Stays zeroed when there is no device module, so store and channel id are then 0.
  SdkChannelInfo channel{};
  if (devices) devices->GetDeviceInfoBySn(play_request::DeviceSerial(request).c_str(), &channel);
  switch (result.nExtra) {
    case kTokenModeOnly:
      Tell(WM_HUB_DEVICE_TOKEN_RSP, static_cast<WPARAM>(play_request::Window(request)),
                  static_cast<LPARAM>(play_request::UserValue(request)));
      break;
    // Reached with code 0 only, as failed live answers have already returned.
    case kTokenModeLive: StartPlay(request, std::string()); break;
    case kTokenModePlayback: PlayAnsweredPlayback(result, request, channel); break;
    case kTokenModeGroupTour:
    case kTokenModeRotateTour: StartPollPlay(&request, result.nCode, std::string()); break;
    default: break;
  }
}

// The order matters: a time inside the cloud window goes to the cloud first, then a token without
// a device stream is reported, and only then does the channel limit refuse. The limit therefore
// does not hold back a cloud recording.
void CQzSdk::PlayAnsweredPlayback(const SdkResult& result, PlayRequest request, const SdkChannelInfo& channel) {
  if (IsTokenCloudTime(request)) {
    AskCloudRecording(request, channel);
    return;
  }
  if (!TokenHasDeviceStream(request)) {
    const DeviceTokenInfo& token = request.stToken;
    QZSDK_LOG(Error, "[OnGetDeviceTokenRsp] palyer NVR id and token; achNVRId= %.63s achNVRToken= %zu",
              token.achPlaybackDeviceId, vexbase::FieldText(token.achPlaybackToken).size());
    // A token the service never gave says nothing of the device: the user
    // is told the device's details could not be had, to try again later.
    const WPARAM kind = ServiceGaveNoAnswer(result.nCode) ? kTokenFailedDeviceInfo : kTokenFailedNoPlayback;
    Tell(WM_HUB_PLAY_FAILED, kind, static_cast<LPARAM>(play_request::Window(request)));
    return;
  }
  if (result.nCode == kTokenCodeChannelLimit) {
    RefuseFailedLive(result, play_request::Window(request));
    return;
  }
  // Source 4 is kept because StartDeviceStream turns it into data source 2; the rest become 3 and
  // so end up as data source 1.
  if (request.nRecordSource != kTokenSourceNvr) request.nRecordSource = kTokenSourceDevice;
  SetPosWindow(request.llPlayTime, play_request::Window(request), 0, channel.nStoreId);
  StartPlay(request, std::string());
}

// Only the newest cloud request of a window waits for its address.
void CQzSdk::AskCloudRecording(PlayRequest request, const SdkChannelInfo& channel) {
  const uint32_t window = play_request::Window(request);
  if (std::optional<PlayRequest> pending = registry_->GetPendingRequest(window)) {
    QZSDK_LOG(Error, "[OnGetDeviceTokenRsp] get playDeviceInfo index err");
    // An equal sequence counts as a repeat: with 5 pending, another 5 is dropped and 6 takes its
    // place.
    if (static_cast<uint32_t>(request.nSeq) <= static_cast<uint32_t>(pending->nSeq)) {
      QZSDK_LOG(Error, "[OnGetDeviceTokenRsp] get playDeviceInfo iSerialIndex err");
      return;
    }
    registry_->RemovePendingRequest(window);
  }
  // PlayAnsweredPlayback comes here with source 1 or 2, and both leave as 2.
  if (request.nRecordSource != 0) request.nRecordSource = kTokenSourceCloud;
  // Stored before the address is asked for, so the request is already in place when the answer
  // arrives. The window serves as the tag that links the two.
  registry_->AddPendingRequest(request);
  SdkCloudStorageParam ask{};
  ask.nTag = static_cast<int32_t>(window);
  vexbase::CopyToField(play_request::DeviceId(request), ask.achDeviceId, sizeof(ask.achDeviceId));
  ask.nChannelId = channel.nChannelId;
  ask.strStartTime = TokenDecimalOfLowWord(request.llPlayTime);
  // The search runs from the requested time up to now; the clock's milliseconds are divided by
  // 1000 to match the play time's seconds.
  ask.strEndTime = TokenDecimalOfLowWord(vexbase::Clock().WallTimeMs() / 1000);
  Sdk_Get_CloudStorage(&ask);
}
