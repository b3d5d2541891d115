// Dispatch of request group 9: one handler per command, each on a fresh
// instance that serves exactly one request.
#include <iterator>

#include "device_widget_commands.h"
#include "interface_classes.h"

namespace {

using Handler = void (*)(CDeviceWidgetInterface& self, void* param1, void* param2);

// Pairs a command code with the free function that serves it; the function is no member, so it
// gets the interface object as `self`.
struct WidgetCommand {
  int code;
  Handler handler;
};

// A new command needs a row here and no change in Dispatch. Codes must stay distinct, because the
// scan runs from the top and stops at the first match, which would leave a second row with the
// same code unreached.
constexpr WidgetCommand kWidgetCommands[] = {
    {widgetcmd::kGetPermissionList, &OnGetPermissionListReq},
    {widgetcmd::kCheckDevicePermission, &OnCheckDevicePermissionReq},
    {widgetcmd::kGetWidgetChannelList, &OnGetWidgetChannelListReq},
    {widgetcmd::kGetHumTelChannelList, &OnGetHumTelChannelListReq},
    {widgetcmd::kGetWidgetStoreList, &OnGetWidgetStoreListReq},
    {widgetcmd::kGetWidgetScene, &OnGetWidgetSceneReq},
    {widgetcmd::kGetBussAccount, &OnGetBussAccountReq},
    {widgetcmd::kGetDeviceFunction, &OnGetDeviceFunctionReq},
    {widgetcmd::kQueryDeviceFunction, &OnQueryDeviceFunctionReq},
};

}  // namespace

int CDeviceWidgetInterface::Dispatch(int command, void* param1, void* param2) {
  for (const WidgetCommand& row : kWidgetCommands) {
    if (row.code == command) {
      row.handler(*this, param1, param2);
      break;
    }
  }
  return 1;
}
