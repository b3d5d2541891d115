/*
 * Turns a play request into the record kept for a playing window. The choice between the live and
 * playback side of the token is left to play_request, so device id and channel index follow the
 * same rule, while the play time alone decides the state.
 */
#include "play_wnd_from_request.h"

#include <vexor/base/text.h>

#include "play_request_access.h"

namespace play_wnd {

namespace {

constexpr int32_t kUrlLinkRate = 2;

// Live video takes the offered rate nearest the desired one. Playback has no such choice: 2 with a
// URL, 0 when it is null or empty.
int32_t UploadRateOf(const PlayRequest& request, const char* url) {
  if (!play_request::IsPlayback(request)) return play_request::ChooseRate(request);
  return url && *url ? kUrlLinkRate : 0;
}

}  // namespace

PlayWndInfo FromRequest(const PlayRequest& request, const char* url) {
  const SdkChannelInfo& channel = request.stChannel;
  const DeviceTokenInfo& token = request.stToken;
  // Zeroed first, so fields not set below read as 0 or empty text.
  PlayWndInfo record{};
  record.hWnd = play_request::Window(request);
  record.nRestartFlag = play_request::RestartFlag(request);
  vexbase::CopyToField(play_request::DeviceId(request), record.achDeviceId, sizeof(record.achDeviceId));
  vexbase::CopyToField(play_request::DeviceSerial(request), record.achDeviceSn, sizeof(record.achDeviceSn));
  vexbase::CopyToField(vexbase::FieldText(channel.achAlias), record.achAlias, sizeof(record.achAlias));
  record.nRate = UploadRateOf(request, url);
  record.nChannelIndex = play_request::ChannelIndex(request);
  record.nDeviceAutoId = channel.nDeviceAutoId;
  record.nDeviceType = channel.nDeviceTypeId;
  record.nStoreId = channel.nStoreId;
  record.nPropertyId = channel.nPropertyId;
  record.nShareFlag = channel.nShareDeviceFlag;
  record.dwSerialIndex = static_cast<uint32_t>(request.nSeq);
  record.llPlayTime = request.llPlayTime;
  // Copied from the token even for live video, whichever side was chosen above.
  record.nPlaybackDeviceAutoId = token.nPlaybackDeviceAutoId;
  record.nPlaybackChannelId = token.nPlaybackChannelId;
  vexbase::CopyToField(vexbase::FieldText(token.achPlaybackDeviceId), record.achPlaybackDeviceId,
                       sizeof(record.achPlaybackDeviceId));
  record.emState = request.llPlayTime != 0 ? em_Playback : em_RVC;
  record.nVolume = play_request::Volume(request);
  record.nMute = record.nVolume < 1 ? 1 : 0;
  record.nSpeedLevel = 0;
  return record;
}

}  // namespace play_wnd
