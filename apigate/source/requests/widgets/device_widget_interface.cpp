// Dispatch of request group 9: one handler per command, each on a fresh
// instance that serves exactly one request.
#include "apigate/widget_api.h"
#include "core/interface_classes.h"
#include "requests/widgets/device_widget_commands.h"

namespace {

// A failure id of 0 marks the results whose receivers need the request's own
// record back (its reply window or caller values), which a refusal cannot
// carry.
constexpr CommandRow<CDeviceWidgetInterface> kWidgetCommands[] = {
    {widgetcmd::kGetPermissionList, &OnGetPermissionListReq, SDKMSG_GET_PERMISSION_LIST},
    {widgetcmd::kCheckDevicePermission, &OnCheckDevicePermissionReq, 0},
    {widgetcmd::kGetWidgetChannelList, &OnGetWidgetChannelListReq, SDKMSG_GET_WIDGET_CHANNEL_LIST},
    {widgetcmd::kGetHumTelChannelList, &OnGetHumTelChannelListReq, SDKMSG_GET_HUM_TEL_CHANNEL_LIST},
    {widgetcmd::kGetWidgetStoreList, &OnGetWidgetStoreListReq, SDKMSG_GET_WIDGET_STORE_LIST},
    {widgetcmd::kGetWidgetScene, &OnGetWidgetSceneReq, SDKMSG_GET_WIDGET_SCENCE},
    {widgetcmd::kGetBussAccount, &OnGetBussAccountReq, 0},
    {widgetcmd::kGetDeviceFunction, &OnGetDeviceFunctionReq, SDKMSG_GET_DEVICE_FUNCTION_USER},
    {widgetcmd::kQueryDeviceFunction, &OnQueryDeviceFunctionReq, 0},
};

}  // namespace

int CDeviceWidgetInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kWidgetCommands, command, *this, param1, param2);
  return 1;
}

int CDeviceWidgetInterface::FailureResultId(int command) const { return FailureResultIdOf(kWidgetCommands, command); }
