#pragma once
// The permission and widget requests (request group 9) and their result ids.
//
// Every export copies its arguments into its request, queues it (an older
// request of the same kind is never dropped, so each call is answered) and
// returns 0, or -1 when the manager cannot be created. Results arrive
// through the notify callback on a pool worker (sdk_result.h).
//
// Sdk_Get_Permission_List runs a chain of requests and answers with one
// SDKMSG_GET_PERMISSION_LIST (the SdkResult of the chain); when its code is
// 0, one SDKMSG_GET_ALL_MODULE_ITEM per right follows (a PermissionItem) and
// then SDKMSG_GET_ALL_MODULE_END with no record. A business widget list that
// holds the open device-view widget sends its SDKMSG_GET_ALL_MODULE_ITEM
// before the SDKMSG_GET_PERMISSION_LIST.
#include <cstdint>

#include "apigate/export.h"
#include "apigate/widget_records.h"

enum WidgetMessageId : int {
  SDKMSG_GET_PERMISSION_LIST = 2254,
  SDKMSG_GET_ALL_MODULE_ITEM = 2255,
  SDKMSG_GET_ALL_MODULE_END = 2256,
  SDKMSG_CHECK_DEVICE_PERMISSION = 2257,
  SDKMSG_GET_WIDGET_CHANNEL_LIST = 2279,
  SDKMSG_GET_HUM_TEL_CHANNEL_LIST = 2280,
  SDKMSG_GET_WIDGET_STORE_LIST = 2281,
  SDKMSG_GET_WIDGET_SCENCE = 2282,
  SDKMSG_GET_WIDGET_SCENCE_ITEM = 2283,
  SDKMSG_GET_BUSINESS_ACCOUNT = 2284,
  SDKMSG_GET_DEVICE_FUNCTION_USER = 2385,
  SDKMSG_QUERY_DEVICE_FUNCTION = 2386,
};

// The device-view widget; once the user is known to hold it the permission
// chain stops asking for the business widget list (until Sdk_Reset).
inline constexpr char kDeviceViewWidgetId[] = "1000091";
inline constexpr int kDeviceViewWidgetIndex = 21;

extern "C" {

// The rights of the signed-in user; userId is the user information's id.
APIGATE_API int Sdk_Get_Permission_List(int userId);
// Answered by SDKMSG_CHECK_DEVICE_PERMISSION: nCode 0 when the widget is
// enabled on the channel, 2 when not (or the answer says nothing usable),
// 1 when the request could not be sent; nExtra is hReplyWnd.
APIGATE_API int Sdk_Check_Device_Permission(const SdkCheckDevicePermissionParam* param);
// The functions of a device's model; channelId 0 asks without a channel.
// Answered by SDKMSG_GET_DEVICE_FUNCTION_USER with nExtra = channelId and an
// SdkDeviceFunctionInfo (none when the request could not be sent).
APIGATE_API int Sdk_Get_DeviceFunction_User(const char* deviceAutoId, int channelId);
// One ability of an NVR channel; answered by SDKMSG_QUERY_DEVICE_FUNCTION
// with the record, nAbilityValue filled on success.
APIGATE_API int Sdk_Query_DeviceFunction(const SdkQueryDeviceFunctionParam* param);

// The channels of a widget, appended to the cache Get_ChannelList hands
// out; the human-alarm telephone map (Get_HumanAlarmTelList) is refreshed
// first. Answered by SDKMSG_GET_WIDGET_CHANNEL_LIST, nExtra = nUserData.
APIGATE_API int Sdk_Get_Widget_Channel_List(const SdkWidgetChannelListParam* param);
// Replaces the human-alarm telephone map; SDKMSG_GET_HUM_TEL_CHANNEL_LIST.
APIGATE_API int Sdk_Get_Hum_Tel_Channel_List(const SdkWidgetChannelListParam* param);
// The stores and groups of a widget, replacing the cache Get_StoreList
// hands out when the answer lists any; SDKMSG_GET_WIDGET_STORE_LIST.
APIGATE_API int Sdk_Get_Widget_Store_List(const char* widgetId);
// One SDKMSG_GET_WIDGET_SCENCE_ITEM per scene setting, then
// SDKMSG_GET_WIDGET_SCENCE.
APIGATE_API int Sdk_Get_Widget_Scence(const SdkWidgetSceneParam* param);
// The account's payment deadline; SDKMSG_GET_BUSINESS_ACCOUNT with an
// SdkBusinessAccountInfo carrying the two values back.
APIGATE_API int Sdk_Get_Business_Account(int value1, int value2);

}  // extern "C"
