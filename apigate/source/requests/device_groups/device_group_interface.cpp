// The command table of the device-group class.
#include "apigate/device_group_records.h"
#include "requests/device_groups/device_group_handlers.h"
#include "core/interface_classes.h"

namespace {

const CDeviceGroupInterface::Command kCommands[] = {
    {2084, &OnAddCustomChannelReq, SDKMSG_ADD_CUSTOM_CHANNEL},
    {2085, &OnUpdateCustomChannelReq, SDKMSG_MODIFY_CUSTOM_CHANNEL},
    {2086, &OnDeleteCustomChannelReq, SDKMSG_DELETE_CUSTOM_CHANNEL},
    {2087, &OnGetCustomChannelReq, SDKMSG_GET_CUSTOM_CHANNEL},
    {2088, &OnAddPollGroupReq, SDKMSG_ADD_POLL_GROUP},
    {2089, &OnUpdatePollGroupReq, SDKMSG_MODIFY_POLL_GROUP},
    {2090, &OnDeletePollGroupReq, SDKMSG_DELETE_POLL_GROUP},
    {2091, &OnGetPollGroupReq, SDKMSG_GET_POLL_GROUP},
    {2092, &OnGetPollGroupStateReq, 0},
    {2093, &OnGetPollGroupItemStateReq, 0},
    {2094, &OnSharePollGroupReq, SDKMSG_SHARE_POLL_GROUP},
    {2095, &OnOrderPollGroupReq, SDKMSG_ORDER_POLL_GROUP},
    {2096, &OnGetPollConfigReq, SDKMSG_GET_POLL_CONFIG},
    {2097, &OnSetPollConfigReq, SDKMSG_SET_POLL_CONFIG},
};

}  // namespace

const CDeviceGroupInterface::Command* CDeviceGroupInterface::FindCommand(int code) {
  return FindCommandRow(kCommands, code);
}

int CDeviceGroupInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kCommands, command, *this, param1, param2);
  return 1;
}

int CDeviceGroupInterface::FailureResultId(int command) const { return FailureResultIdOf(kCommands, command); }
