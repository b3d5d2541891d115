// The command table of the device-group class.
#include "apigate/device_group_records.h"
#include "core/interface_classes.h"
#include "core/request_codes.h"
#include "requests/device_groups/device_group_handlers.h"

namespace {

// Each row ties a command code to its handler and a message id; the two state requests have 0
// there. Lookup, dispatch and failure id all work from this one table, so a new request needs a
// single row here besides its handler.
const CDeviceGroupInterface::Command kGroupCommands[] = {
    {devicegroupcmd::kAddCustomChannel, &OnAddCustomChannelReq, SDKMSG_ADD_CUSTOM_CHANNEL},
    {devicegroupcmd::kUpdateCustomChannel, &OnUpdateCustomChannelReq, SDKMSG_MODIFY_CUSTOM_CHANNEL},
    {devicegroupcmd::kDeleteCustomChannel, &OnDeleteCustomChannelReq, SDKMSG_DELETE_CUSTOM_CHANNEL},
    {devicegroupcmd::kGetCustomChannel, &OnGetCustomChannelReq, SDKMSG_GET_CUSTOM_CHANNEL},
    {devicegroupcmd::kAddPollGroup, &OnAddPollGroupReq, SDKMSG_ADD_POLL_GROUP},
    {devicegroupcmd::kUpdatePollGroup, &OnUpdatePollGroupReq, SDKMSG_MODIFY_POLL_GROUP},
    {devicegroupcmd::kDeletePollGroup, &OnDeletePollGroupReq, SDKMSG_DELETE_POLL_GROUP},
    {devicegroupcmd::kGetPollGroup, &OnGetPollGroupReq, SDKMSG_GET_POLL_GROUP},
    {devicegroupcmd::kGetPollGroupState, &OnGetPollGroupStateReq, 0},
    {devicegroupcmd::kGetPollGroupItemState, &OnGetPollGroupItemStateReq, 0},
    {devicegroupcmd::kSharePollGroup, &OnSharePollGroupReq, SDKMSG_SHARE_POLL_GROUP},
    {devicegroupcmd::kOrderPollGroup, &OnOrderPollGroupReq, SDKMSG_ORDER_POLL_GROUP},
    {devicegroupcmd::kGetPollConfig, &OnGetPollConfigReq, SDKMSG_GET_POLL_CONFIG},
    {devicegroupcmd::kSetPollConfig, &OnSetPollConfigReq, SDKMSG_SET_POLL_CONFIG},
};

}  // namespace

const CDeviceGroupInterface::Command* CDeviceGroupInterface::FindCommand(int code) {
  return FindCommandRow(kGroupCommands, code);
}

// Returns 1 whatever the command was and however its handler fared. Handlers report their outcome
// through self.Notify, so a caller must not read success into this value; FindCommand is the way
// to look up a code beforehand.
int CDeviceGroupInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kGroupCommands, command, *this, param1, param2);
  return 1;
}

// Uses the rows that Dispatch runs from, so a command's handler and its failure id are kept side
// by side.
int CDeviceGroupInterface::FailureResultId(int command) const { return FailureResultIdOf(kGroupCommands, command); }
