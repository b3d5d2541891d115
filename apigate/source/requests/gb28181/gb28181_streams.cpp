// The commands of a running GB28181 stream: play (live or playback, with
// the channel-limit check in front), close, heartbeat, speed change and
// pan-tilt-zoom.
#include <algorithm>
#include <cstring>

#include "apigate/device_records.h"
#include "apigate/gb28181_api.h"
#include "apigate/result_ids.h"
#include "apigate/sdk_records.h"
#include "apigate/store_records.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/devices/webinterface_devices.h"
#include "requests/gb28181/gb28181_commands.h"
#include "requests/stores/webinterface_stores.h"

namespace gb28181req {
namespace {

// Carries out the commands on a stream, each on a private copy of the caller's block. Play and
// speed change close what the channel may be running, ask for the new stream and send the session
// back with its addresses filled in. Close and heartbeat send their request and notify nobody,
// while pan-tilt-zoom hands a received answer to ParsePlayerControlResponse. The kind of stream is
// not stored but follows from two fields: tStart 0 means live, and otherwise nRate tells playback
// from download, by the same rule as in CloseVideo.
constexpr int kGbModeSeek = 2;
constexpr int kGbModeRestart = 6;
constexpr int kGbModeLive = 1;
constexpr int32_t kGbSubStreamRate = 700;
constexpr int32_t kGbDayAhead = 86400;
constexpr int32_t kGbViewingRefused = 120;
constexpr int kGbPtzStop = 7;

// A null block gives a zeroed session, which reads as live. Any other block must hold a whole
// GB28181Session, since that many bytes are copied. The addresses parsed later land in this copy
// and not in the caller's block.
GB28181Session SessionCopy(const void* block) {
  GB28181Session session{};
  if (block != nullptr) std::memcpy(&session, block, sizeof(session));
  return session;
}

// A null block reads as 0, which as a play mode skips the limit check and as a control type has no
// request.
int BlockInt(const void* block) {
  int32_t value = 0;
  if (block != nullptr) std::memcpy(&value, block, sizeof(value));
  return value;
}

// start_time, end_time (a day on), [sn], channel_id and client_id.
void AddPlaybackTail(RequestUrl& url, const GB28181Session& session) {
  // The sum is made unsigned because a start close to the 32-bit limit would overflow a signed
  // int, which is undefined. A start of 1000 gives an end of 87400.
  url.Key("start_time", session.tStart).Key("end_time", static_cast<int32_t>(static_cast<uint32_t>(session.tStart) + kGbDayAhead));
  AddSerial(url, session.achSn, sizeof(session.achSn));
  url.Key("channel_id", session.dwChannelId).Key("client_id", ClientId());
}

// Fills achUrl and achKeepAliveUrl from a play or speed answer.
int ParsePlayVideoResponse(GB28181Session& session, const std::string& answer) {
  return ReadStreamAddress("[ParsePlayVideoResponse]", answer, session.achUrl, sizeof(session.achUrl),
                           session.achKeepAliveUrl, sizeof(session.achKeepAliveUrl));
}

// 0 when the stream may open; 120 when the check refuses the channel. A
// check that could not be made leaves the channel open: the service itself
// still refuses a stream beyond its limit.
int CheckChannelLimit(const GB28181Session& session) {
  SdkDeviceLimitItem item{};
  item.nDeviceAutoId = session.dwDeviceAutoId;
  item.nChannelId = session.dwChannelId;
  // For the check, a rate of exactly 700 is stream type 1 and every other rate is type 0.
  item.nStreamType = session.nRate == kGbSubStreamRate ? 1 : 0;
  // Preset to open, so an item that the check leaves untouched does not count as refused.
  item.nIsOpened = 1;
  RunDeviceLimitCheck(&item, 1);
  return item.nIsOpened == 0 ? kGbViewingRefused : 0;
}

// The check needs the manager with its widget flag set, and a mode other than 0, 2 and 6. Seeking
// and restarting therefore skip it, and so does a play without a mode.
bool LimitChecked(int mode) {
  CMainManager* manager = CMainManager::GetInstance();
  return manager != nullptr && manager->GetWidgetFlag() != 0 && mode != 0 && mode != kGbModeSeek &&
         mode != kGbModeRestart;
}

// Only the live address carries the rate. A playback address has a start and an end time instead.
std::string PlayUrl(const GB28181Session& session) {
  if (session.tStart == 0) {
    RequestUrl url = ServiceUrl("/gb28181/device/play_video");
    url.Key("rate", session.nRate);
    AddSerial(url, session.achSn, sizeof(session.achSn));
    url.Key("channel_id", session.dwChannelId).Key("client_id", ClientId());
    return url.Text();
  }
  RequestUrl url = ServiceUrl("/gb28181/device/play_back");
  AddPlaybackTail(url, session);
  return url.Text();
}

// Levels below 2 are plain playback. From 2 on the stream comes from the download path, and each
// level doubles the speed: level 2 asks for 2, level 3 for 4 and level 5 for 16.
std::string SpeedUrl(const GB28181Session& session) {
  if (session.nRate < 2) {
    RequestUrl url = ServiceUrl("/gb28181/device/play_back");
    AddPlaybackTail(url, session);
    return url.Text();
  }
  RequestUrl url = ServiceUrl("/gb28181/device/download");
  // Levels past 30 doublings name no speed a stream can run at.
  url.Key("speed", int64_t{1} << std::min(session.nRate - 1, 30));
  AddPlaybackTail(url, session);
  return url.Text();
}

// "" for a control type outside 1 to 7.
std::string PtzUrl(int control, const SdkChannelInfo& channel) {
  const char* path = nullptr;
  if (control >= 1 && control <= 4) path = "/gb28181/direction/ctl";
  if (control == 5 || control == 6) path = "/gb28181/zoom/ctl";
  if (control == kGbPtzStop) path = "/gb28181/ptz/stop";
  if (path == nullptr) return {};
  RequestUrl url = ServiceUrl(path);
  if (control <= 4) url.Key("direction", control);
  // Control 5 is sent as zoom 0 and control 6 as zoom 1.
  if (control == 5 || control == 6) url.Key("zoom", control - 5);
  // The speed of the movement travels in the channel record's nUploadRate; a stop carries none.
  if (control != kGbPtzStop) url.Key("speed", channel.nUploadRate);
  url.Key("sn", FieldText(channel.achDeviceId, sizeof(channel.achDeviceId))).Key("channel_id", channel.nChannelId);
  return url.Text();
}

}  // namespace

void OnPlayVideoReq(CGB28181Interface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnPlayVideoReq]";
  GB28181Session session = SessionCopy(param1);
  session.iSerialIndex = self.Sequence();
  const int mode = BlockInt(param2);
  SdkResult result{};
  // The check comes before the close below, so a refused play leaves a running playback alone.
  const int limit = LimitChecked(mode) ? CheckChannelLimit(session) : 0;
  if (limit != 0) {
    result.nCode = limit;
  } else {
    // Only a playback closes its predecessor first; a live start closes nothing. The session's own
    // nRate decides whether a playback or a download stream is named in the close.
    if (session.tStart != 0) CloseVideo(session);
    std::string answer;
    if (SendOrMarkFailure(Get(kTag, PlayUrl(session)), answer, result)) {
      result.nCode = ParsePlayVideoResponse(session, answer);
    }
  }
  // A restart (6) is reported as live (1); the other modes go back as they came.
  result.nExtra = mode == kGbModeRestart ? kGbModeLive : mode;
  self.Notify(SDKMSG_GET_DEVICE_TOKEN3, &result, &session, sizeof(result), sizeof(session));
}

void OnCloseVideoReq(CGB28181Interface&, void* param1, void*) { CloseVideo(SessionCopy(param1)); }

void OnCloseHeartReq(CGB28181Interface&, void* param1, void*) {
  static constexpr char kTag[] = "[OnCloseHeartReq]";
  const GB28181Session session = SessionCopy(param1);
  const std::string keepAlive = FieldText(session.achKeepAliveUrl, sizeof(session.achKeepAliveUrl));
  // The address is filled in by a successful play or speed answer, so a session without one has
  // nothing to keep alive.
  if (keepAlive.empty()) {
    WEB_LOG_ERROR("%s no keep-alive address; nothing sent", kTag);
    return;
  }
  const char* type = session.tStart == 0 ? "live" : (session.nRate <= 0 ? "playback" : "download");
  // The keep-alive address already ends in "?sn=...", so further keys join with '&'. A zero
  // hPlayWnd sends keep_live=false.
  std::string url = "http://" + keepAlive + "&type=" + type + "&keep_live=" + (session.hPlayWnd != 0 ? "true" : "false");
  std::string answer;
  SendRequest(Get(kTag, url), answer);
}

void OnPlaybackControlReq(CGB28181Interface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnPlaybackControlReq]";
  GB28181Session session = SessionCopy(param1);
  session.iSerialIndex = self.Sequence();
  // The record names the speed wanted, not the one running: the stream it
  // replaces is the channel's playback or its fast (download) stream, and
  // whichever runs is closed before the new one is asked for.
  GB28181Session replaced = session;
  // With tStart 0 CloseVideo would name the live stream, so 1 stands in for a missing start.
  replaced.tStart = session.tStart != 0 ? session.tStart : 1;
  // Rate 0 makes the first close name the playback stream (2); rate 1 makes the second name the
  // download stream (3).
  replaced.nRate = 0;
  CloseVideo(replaced);
  replaced.nRate = 1;
  CloseVideo(replaced);
  // Built from `session` and not from `replaced`, whose start and rate served only the two closes.
  const std::string url = SpeedUrl(session);
  DebugPrintf("%s%s", kTag, MaskCredentials(url).c_str());
  SdkResult result{};
  std::string answer;
  if (SendOrMarkFailure(Get(kTag, url), answer, result)) result.nCode = ParsePlayVideoResponse(session, answer);
  self.Notify(SDKMSG_GB28181_SPEED, &result, &session, sizeof(result), sizeof(session));
}

void OnPlayerControlReq1(CGB28181Interface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnPlayerControlReq1]";
  int32_t control = BlockInt(param1);
  SdkChannelInfo channel{};
  if (param2 != nullptr) std::memcpy(&channel, param2, sizeof(channel));
  const std::string url = PtzUrl(control, channel);
  std::string answer;
  SdkResult result{};
  if (url.empty()) {
    WEB_LOG_ERROR("%s control type %d has no request", kTag, control);
    // Nothing was sent, but the result is marked as a failure so the caller still gets its notice
    // below.
    MarkTransportFailure(result);
  } else if (SendOrMarkFailure(Get(kTag, url), answer, result)) {
    ParsePlayerControlResponse(self, control, answer);
    // Leaves before the notice below, which is only for requests that got no answer.
    return;
  }
  self.Notify(SDKMSG_PLAYER_CONTROL, &result, &control, sizeof(result), sizeof(control));
}

}  // namespace gb28181req
