// Request group 13, CGB28181Interface: the command table of the GB28181
// family.
#include "apigate/gb28181_api.h"
#include "apigate/result_ids.h"
#include "core/interface_classes.h"
#include "core/request_codes.h"
#include "requests/gb28181/gb28181_commands.h"

namespace {

// Routes the commands of this group to their handlers through one table of command, handler and
// result id. Dispatch runs the row for a command and FailureResultId searches the same table for
// the id, so one new row serves both. The rows for closing a video and closing its heartbeat have
// 0 as their result id.
constexpr CommandRow<CGB28181Interface> kGb28181Commands[] = {
    {devicesettingcmd::kGetDeviceSetting, &gb28181req::OnGetProtocolReq, SDKMSG_GET_DEVICE_SETTING},
    {devicesettingcmd::kSetDeviceSetting, &gb28181req::OnSetProtocolReq, SDKMSG_SET_DEVICE_SETTING},
    {generalcmd::kPlayerControl, &gb28181req::OnPlayerControlReq1, SDKMSG_PLAYER_CONTROL},
    {gb28181cmd::kGetPlayLink, &gb28181req::OnPlayVideoReq, SDKMSG_GET_DEVICE_TOKEN3},
    {gb28181cmd::kCloseVideo, &gb28181req::OnCloseVideoReq, 0},
    {gb28181cmd::kCloseHeart, &gb28181req::OnCloseHeartReq, 0},
    {gb28181cmd::kQueryRecord, &gb28181req::OnQueryRecordReq, SDKMSG_GB28181_QUERY_RECORD},
    {gb28181cmd::kDownloadRecord, &gb28181req::OnDownloadRecordReq, SDKMSG_GB28181_DOWNLOAD_RECORD},
    {gb28181cmd::kLossRate, &gb28181req::OnLossRateReq, SDKMSG_GB28181_LOSS_RATE},
    {gb28181cmd::kSpeed, &gb28181req::OnPlaybackControlReq, SDKMSG_GB28181_SPEED},
};

}  // namespace

int CGB28181Interface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kGb28181Commands, command, *this, param1, param2);
  // The return value is 1 for any command, so it does not tell whether a row matched or how the
  // handler fared.
  return 1;
}

int CGB28181Interface::FailureResultId(int command) const { return FailureResultIdOf(kGb28181Commands, command); }
