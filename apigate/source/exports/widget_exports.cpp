// The exports of the permission and widget requests: each copies its
// arguments into the blocks of one message of group 9 and posts it without
// dropping an older request of the same command.
#include "apigate/widget_api.h"
#include "exports/export_support.h"
#include "requests/widgets/device_widget_commands.h"

namespace {

// Permission and widget queries are turned into messages whose blocks hold a number, a text or a
// copy of a parameter record. PostWidgetBlocks supplies the group and the keep flag, so an export
// chooses just the command and its blocks. The order of the two blocks is part of the agreement
// with the command's handler, which receives them as its first and second parameter.
constexpr bool kWidgetKeeps = false;

// The builder refers to the export's arguments by reference, so it must run before this call
// returns.
template <typename BuildBlocks>
int PostWidgetBlocks(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kDeviceWidget, command, kWidgetKeeps, build);
}

}  // namespace

extern "C" {

int Sdk_Get_Permission_List(int userId) {
  return PostWidgetBlocks(widgetcmd::kGetPermissionList, [&] { return Blocks{NewIntBlock(userId), nullptr}; });
}

int Sdk_Check_Device_Permission(const SdkCheckDevicePermissionParam* param) {
  return PostWidgetBlocks(widgetcmd::kCheckDevicePermission, [&] { return Blocks{RecordBlock(param), nullptr}; });
}

// The device id travels as text and the channel as a number, so the two blocks cannot be swapped.
int Sdk_Get_DeviceFunction_User(const char* deviceAutoId, int channelId) {
  return PostWidgetBlocks(widgetcmd::kGetDeviceFunction,
                          [&] { return Blocks{NewTextBlock(deviceAutoId), NewIntBlock(channelId)}; });
}

int Sdk_Query_DeviceFunction(const SdkQueryDeviceFunctionParam* param) {
  return PostWidgetBlocks(widgetcmd::kQueryDeviceFunction, [&] { return Blocks{RecordBlock(param), nullptr}; });
}

int Sdk_Get_Widget_Channel_List(const SdkWidgetChannelListParam* param) {
  return PostWidgetBlocks(widgetcmd::kGetWidgetChannelList, [&] { return Blocks{RecordBlock(param), nullptr}; });
}

// Takes the same record as the widget channel list; the command alone tells the two requests
// apart.
int Sdk_Get_Hum_Tel_Channel_List(const SdkWidgetChannelListParam* param) {
  return PostWidgetBlocks(widgetcmd::kGetHumTelChannelList, [&] { return Blocks{RecordBlock(param), nullptr}; });
}

int Sdk_Get_Widget_Store_List(const char* widgetId) {
  return PostWidgetBlocks(widgetcmd::kGetWidgetStoreList, [&] { return Blocks{NewTextBlock(widgetId), nullptr}; });
}

int Sdk_Get_Widget_Scence(const SdkWidgetSceneParam* param) {
  return PostWidgetBlocks(widgetcmd::kGetWidgetScene, [&] { return Blocks{RecordBlock(param), nullptr}; });
}

// Both values are plain numbers, so an accidental swap would still compile and post.
int Sdk_Get_Business_Account(int value1, int value2) {
  return PostWidgetBlocks(widgetcmd::kGetBussAccount,
                          [&] { return Blocks{NewIntBlock(value1), NewIntBlock(value2)}; });
}

}  // extern "C"
