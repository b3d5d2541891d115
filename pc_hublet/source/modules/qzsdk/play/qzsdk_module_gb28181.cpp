// GB28181 playback: the play and speed answers of the web API's GB28181
// family start or replace the window's link and hand the session to the
// activity reporter (which keeps it alive and closes it); the playback
// speed operation; and the player's position, forced-stop and no-picture
// notifications.
#include <apigate/gb28181_api.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "activity/act_report.h"
#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "play_request_access.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "qzsdk_play_events.h"

namespace {

// Starts, replaces and speeds up GB28181 streams in windows, and passes the player's own
// notifications on to the client. An answer is first checked against the window's sequence number,
// then turned into a play request, and the session goes to the activity reporter, which has to be
// told to close it when no player took the stream. A speed change is a round trip: PlaybackControl
// closes the window's session and asks for a new stream at the new level, and the speed answer
// swaps the link and records the level. Other devices get the speed as a command over the native
// link instead.
constexpr int kGbModeLive = 1;
constexpr int kGbModePlayback = 2;
constexpr int kGbModeGroupTour = 3;
constexpr int kGbModeRotateTour = 4;
constexpr int32_t kGbCodeOccupied = -984;
constexpr int32_t kGbCodeChannelLimit = 120;
constexpr int32_t kGbCodeOffline = -986;
constexpr int32_t kGbCodeNoStream = -985;
constexpr int32_t kGbCodeUnreachable = -999;
constexpr int32_t kGbCodeNoRecord = 100002;
constexpr int kGbStopChannelLimit = 3;
constexpr int kGbStopForced = 2;
constexpr int kGbCommandBytes = 256;
// That is 2073600 pixels; only a picture above this count is large, so 1920 by 1080 itself is not.
constexpr int32_t kGbFullFramePixels = 1920 * 1080;
constexpr int32_t kGbMaxLevel = 3;
constexpr int32_t kGbCloudSource = 2;

// The failure kinds of 2904 for the service's codes; 0 for the codes told
// otherwise.
WPARAM GbFailureKind(int32_t code) {
  switch (code) {
    case kGbCodeOffline: return 5;
    case kGbCodeNoStream:
    case kGbCodeUnreachable: return 6;
    case kGbCodeNoRecord: return 8;
    // Any code not listed comes out as 1, for instance the channel limit 120 when it comes from a
    // speed answer.
    default: return 1;
  }
}

bool GbIsTour(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

// Inside the window's cloud record range: the speed is the cloud
// player's, not the device's.
bool GbIsInCloudRange(const PlayRequest& request) {
  // GB28181 requests count as in range whatever their times, which keeps PlaybackControl from
  // sending them the native device command.
  if (play_request::IsGb28181(request)) return true;
  const DeviceTokenInfo& token = request.stToken;
  // The start belongs to the range and the end does not: with a range from 100 to 200, time 100 is
  // inside and 200 is outside.
  return request.nRecordSource == kGbCloudSource && token.llCloudStart <= request.llPlayTime &&
         request.llPlayTime < token.llCloudEnd;
}

}  // namespace

void CQzSdk::RegisterGb28181Events() {
  RegisterEvent(SDKMSG_GET_DEVICE_TOKEN3, &CQzSdk::OnGB28181VideoPlayRsp);
  RegisterEvent(SDKMSG_GB28181_SPEED, &CQzSdk::OnGB28181SpeedRsp);
  RegisterEvent(EV_PLAYER_STATE, &CQzSdk::OnPlayerProgress);
  RegisterEvent(EV_PLAYER_NOTIFY_507, &CQzSdk::OnPlayerStopNtf);
  RegisterEvent(EV_PLAYER_NOTIFY_508, &CQzSdk::OnPlayerNoFrameNtf);
}

// Occupied has a message of its own. The channel limit is told as a stop with reason 3 only if the
// caller allows it, as the play answer does; the speed answer passes false, so there the limit
// becomes a plain failure.
void CQzSdk::TellGbFailure(int32_t code, uint32_t window, bool channelLimitStops) {
  if (code == kGbCodeOccupied) {
    Tell(WM_HUB_PLAYBACK_OCCUPIED, 0, 0);
  } else if (code == kGbCodeChannelLimit && channelLimitStops) {
    // The notice needs a record, but nothing plays yet, so all fields except the window stay zero.
    PlayWndInfo only{};
    only.hWnd = window;
    Notify(WM_HUB_PLAY_STOPPED, only, kGbStopChannelLimit);
  } else {
    Tell(WM_HUB_PLAY_FAILED, GbFailureKind(code), 0);
  }
}

bool CQzSdk::IsGbAnswerStale(const GB28181Session& session, const char* tag) const {
  const uint32_t current = registry_->GetSerialIndex(static_cast<uint32_t>(session.hPlayWnd));
  // Only a lower number is stale: with the window at 7, answer 6 is dropped and answer 7 goes on.
  // Both sides are compared unsigned, so a negative number would pass as the newest.
  if (current <= static_cast<uint32_t>(session.iSerialIndex)) return false;
  QZSDK_LOG(Error, "[%s] iSerialIndex=%d(cur:%u)", tag, session.iSerialIndex, current);
  return true;
}

// The request keeps the answer's sequence number: the window's record
// then holds it, and an older answer after it is still seen as stale.
PlayRequest CQzSdk::RequestOfGbSession(const GB28181Session& session) const {
  // Zeroed first, because the channel part is filled only when the device module exists.
  PlayRequest request{};
  if (HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr)
    devices->GetDeviceInfoBySn(vexbase::FieldText(session.achDeviceSn).c_str(), &request.stChannel);
  play_request::SetWindow(request, static_cast<uint32_t>(session.hPlayWnd));
  request.llPlayTime = session.tStart;
  request.nSeq = session.iSerialIndex;
  play_request::SetVolume(request, session.nVolume);
  return request;
}

int CQzSdk::OnGB28181VideoPlayRsp(void* result, void* data) {
  const auto* answer = static_cast<const SdkResult*>(result);
  if (!answer || !data) return 0;
  try {
    GB28181Session session = *static_cast<const GB28181Session*>(data);
    const uint32_t window = static_cast<uint32_t>(session.hPlayWnd);
    // A start time marks playback. Its pending request is removed before the checks below, so it
    // is gone even if this answer is then dropped. Live answers carry 0 and skip the test for a
    // stopped window.
    if (session.tStart != 0) {
      registry_->RemovePendingRequest(window);
      if (registry_->IsStoppedWnd(window)) {
        QZSDK_LOG(Error, "[OnGB28181VideoPlayRsp] have lock hwnd; %u", window);
        return 0;
      }
    }
    if (IsGbAnswerStale(session, "OnGB28181VideoPlayRsp")) return 0;
    if (answer->nCode != 0) {
      QZSDK_LOG(Error, "[OnGB28181VideoPlayRsp] code=%d", answer->nCode);
      const int32_t state = registry_->GetPlayWndState(window);
      // The client hears of a failure only when the window shows nothing; a window already playing
      // keeps its picture without a message.
      if (state == em_NoPlay) TellGbFailure(answer->nCode, window, true);
      // A tour carries on after a failed channel, so the code travels on to StartPollPlay along
      // with the address.
      if (!GbIsTour(state)) return 0;
    }
    PlayRequest request = RequestOfGbSession(session);
    const std::string url = vexbase::FieldText(session.achUrl);
    if (answer->nCode == 0) {
      // The field is overwritten for the reporter only after the stale check and
      // RequestOfGbSession have used the real sequence number; done earlier, the window would
      // record 1 and later answers would be judged against that.
      session.iSerialIndex = 1;
      CActReport::GetInstance()->UpdateGbSession(session);
    }
    // Stays -1 for a mode not handled below, which then counts as a failed start.
    int started = -1;
    switch (answer->nExtra) {
      case kGbModeLive:
      case kGbModePlayback:
        SetPosWindow(session.tStart, window, 0, request.stChannel.nStoreId);
        started = StartPlay(request, url);
        break;
      case kGbModeGroupTour:
      case kGbModeRotateTour:
        play_request::SetTourText(request, vexbase::FieldText(session.achGroupName));
        play_request::SetTourIndex(request, session.dwPlayerData);
        started = StartPollPlay(&request, answer->nCode, url);
        break;
      default: break;
    }
    // The reporter already holds the session at this point, so it is closed when no player took
    // the stream. After an error code nothing was handed over, and there is nothing to close.
    if (started != 0 && answer->nCode == 0) CActReport::GetInstance()->CloseGbSessionByHandle(session.hPlayWnd);
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[OnGB28181VideoPlayRsp] respond exception msg= %s", failure.what());
  }
  return 0;
}

int CQzSdk::OnGB28181SpeedRsp(void* result, void* data) {
  const auto* answer = static_cast<const SdkResult*>(result);
  if (!answer || !data) return 0;
  try {
    GB28181Session session = *static_cast<const GB28181Session*>(data);
    if (IsGbAnswerStale(session, "OnGB28181SpeedRsp")) return 0;
    const uint32_t window = static_cast<uint32_t>(session.hPlayWnd);
    if (answer->nCode != 0) {
      QZSDK_LOG(Error, "[OnGB28181SpeedRsp] code=%d", answer->nCode);
      TellGbFailure(answer->nCode, window, false);
      // The stop goes by serial and not by the window of the answer.
      StopPlayerWindowBySn(vexbase::FieldText(session.achDeviceSn));
      return 0;
    }
    PlayRequest request = RequestOfGbSession(session);
    // Undoes the coding of PlaybackControl: rate 3 is level 2, and rate 0 is level 0.
    const int32_t level = session.nRate > 1 ? session.nRate - 1 : 0;
    // The tour index field carries the speed level for ReplacePlay here.
    play_request::SetTourIndex(request, level);
    // The session reaches the reporter only after the link has been replaced; on failure it is
    // closed by window and the recorded level stays as it was.
    if (ReplacePlay(request, vexbase::FieldText(session.achUrl)) != 0) {
      CActReport::GetInstance()->CloseGbSessionByHandle(session.hPlayWnd);
      return 0;
    }
    SetPosWindow(session.tStart, window, 0, session.dwStoreId);
    session.iSerialIndex = 1;
    CActReport::GetInstance()->UpdateGbSession(session);
    // The stream id and channel are those PlaybackControl copied from the window's record, so they
    // lead back to it.
    std::optional<PlayWndInfo> record =
        registry_->FindPlayWndByStream(vexbase::FieldText(session.achSn).c_str(), session.dwChannelId);
    if (record) {
      // PlaybackControl compares the next request with this level and skips one that changes
      // nothing.
      record->nSpeedLevel = level;
      registry_->UpdatePlayWnd(*record);
      Notify(WM_HUB_PLAYBACK_CONTROL, *record, level);
    }
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[OnGB28181SpeedRsp] respond exception msg= %s", failure.what());
  }
  return 0;
}

// Returns -1 only when the window is not in playback; 0 does not tell whether a command or request
// went out.
int CQzSdk::PlaybackControl(HWND window, int nSpeed, bool fullframe) {
  QZSDK_LOG(Info, "[PlaybackControl] hWnd=%u nSpeed=%d fullframe=%d", WindowKey(window), nSpeed, fullframe ? 1 : 0);
  const std::optional<PlayWndInfo> found = registry_->FindPlayWnd(WindowKey(window));
  if (!found || found->emState != em_Playback) {
    QZSDK_LOG(Error, "[PlaybackControl] GetHwndPlayState Failed(Err!)");
    return -1;
  }
  const PlayWndInfo& record = *found;
  const std::vector<PlayRequest> requests = registry_->GetWindowRequests(record.hWnd);
  // The index chooses among the window's requests, so one outside the list ends the call before it
  // is used.
  if (record.dwIndex < 0 || static_cast<size_t>(record.dwIndex) >= requests.size()) return 0;
  const PlayRequest& request = requests[static_cast<size_t>(record.dwIndex)];
  const DeviceChannel key{play_request::DeviceId(request),
                          static_cast<uint8_t>(play_request::ChannelIndex(request)), 0};
  int32_t level = nSpeed;
  if (fullframe) {
    const bool large = record.nVideoWidth * record.nVideoHeight > kGbFullFramePixels;
    // Full-frame speed is capped at 2 for large pictures and at 3 for others: 2560 by 1440 is
    // 3686400 pixels, so speed 4 becomes 2, while at 1920 by 1080 it becomes 3. Negative speeds
    // pass unchanged.
    level = large && nSpeed > 2 ? 2 : std::min(nSpeed, kGbMaxLevel);
  }
  // The range is tested on the speed asked for, not on the capped level. A window in cloud range
  // that is no GB28181 device fits neither branch, and nothing is sent.
  if (nSpeed >= -2 && nSpeed <= 4 && native_ && !GbIsInCloudRange(request)) {
    // The whole buffer is sent at its fixed length, so the bytes after the text must be zero.
    char command[kGbCommandBytes] = {};
    if (fullframe && level > 0) {
      std::snprintf(command, sizeof command,
                    R"({"oem_id":100,"version":"1.0.0.1","control":"50031","channel":"%d","switch":"%d","wholeframe":"1","level":"%d","userid":"%d"})",
                    static_cast<int>(key.channel), 1, level, SignedInUserId());
    } else {
      std::snprintf(command, sizeof command,
                    R"({"oem_id":100,"version":"1.0.0.1","control":"50031","channel":"%d","switch":"%d","wholeframe":"0","level":"%d","userid":"0"})",
                    static_cast<int>(key.channel), 1, level);
    }
    QZSDK_LOG(Info, "[PlaybackControl] cmd= %s", command);
    native_->transferUserData(&key, command, kGbCommandBytes);
  } else if (record.nDeviceType == kGb28181DeviceTypeId && level != record.nSpeedLevel && level >= 0 &&
             level <= kGbMaxLevel) {
    // Reached only for a level from 0 to 3 that differs from the recorded one; speed 4 without
    // full frame is therefore not asked for.
    GB28181Session session{};
    session.hPlayWnd = static_cast<int32_t>(record.hWnd);
    vexbase::CopyToField(vexbase::FieldText(record.achDeviceSn), session.achDeviceSn, sizeof(session.achDeviceSn));
    vexbase::CopyToField(vexbase::FieldText(record.achDeviceId), session.achSn, sizeof(session.achSn));
    session.dwChannelId = record.nChannelIndex;
    session.dwStoreId = record.nStoreId;
    session.dwDeviceAutoId = record.nDeviceAutoId;
    // Level 0 goes out as 0 and the others one higher, so level 1 is sent as 2 and rate 1 is not
    // used.
    session.nRate = level > 0 ? level + 1 : 0;
    session.nVolume = record.nVolume;
    // Resumes one second after the last reported position, so 500 asks for 501; a position of 0 or
    // 1 falls back to the time the playback was started for.
    session.tStart = record.nPosition > 1 ? record.nPosition + 1 : static_cast<int32_t>(record.llPlayTime);
    // This window's stream goes, not the first kept one of the device:
    // another window may show the same camera.
    CActReport::GetInstance()->CloseGbSessionByHandle(session.hPlayWnd);
    Sdk_GB28181_Speed(&session);
  }
  return 0;
}

int CQzSdk::OnPlayerProgress(void* data, void* extra) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  // Position 0 means the window is not playing yet, so reports for it are ignored.
  if (!record || record->nPosition == 0) return 0;
  // A report without text, or with text that is no number, stores 0, and later reports are then
  // ignored until the position is set again.
  record->nPosition = extra ? std::atoi(static_cast<const char*>(extra)) : 0;
  registry_->UpdatePlayWnd(*record);
  vexbase::OutputDebugText("OnPlaybackControlReq OnPlayerProgress=" + std::to_string(record->nPosition) + " \n");
  Tell(WM_HUB_PLAY_STATE, static_cast<WPARAM>(record->hWnd), record->nPosition);
  return 0;
}

int CQzSdk::OnPlayerStopNtf(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  if (!record) return 0;
  // GB28181 windows stop through a separate call; both ways pass reason 2.
  if (record->nDeviceType == kGb28181DeviceTypeId) {
    StopPlayerWindow3(WindowHandle(record->hWnd), kGbStopForced);
  } else {
    StopPlayerWindow(WindowHandle(record->hWnd), kGbStopForced);
  }
  return 0;
}

int CQzSdk::OnPlayerNoFrameNtf(void* data, void*) {
  std::optional<PlayWndInfo> record = RecordOfKey(data);
  // Only the client is told; the window and its record are left as they are.
  if (record) Tell(WM_HUB_HLS_NO_FRAME, static_cast<WPARAM>(record->hWnd), kHlsNoFrameClipEnded);
  return 0;
}
