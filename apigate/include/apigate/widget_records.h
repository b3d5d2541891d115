#pragma once
// Records of the permission and widget requests (request group 9): the
// user's rights, the widget check of a device channel, device functions and
// NVR channel abilities, widget channel and store lists, widget scenes and
// the business account. Texts are UTF-8, cut to their field less one byte
// and always NUL-terminated.
#include <cstddef>
#include <cstdint>

// One right of the signed-in user (data of SDKMSG_GET_ALL_MODULE_ITEM).
struct PermissionItem {
  char achPermissionID[128];
  // The id without its last four characters; "1" for an id of four
  // characters or fewer (ids grow by four characters per tree level).
  char achParentID[128];
  // The widget the user's widget list assigns to the right; empty when none.
  char achWidgetID[128];
  char achPermissionName[128];
  // Widget index of achWidgetID when set, else of achPermissionID; 0 when
  // the id has none. The business layer tests rights against this number.
  int32_t emPermission;
};
static_assert(sizeof(PermissionItem) == 516);
static_assert(offsetof(PermissionItem, achParentID) == 128);
static_assert(offsetof(PermissionItem, achWidgetID) == 256);
static_assert(offsetof(PermissionItem, achPermissionName) == 384);
static_assert(offsetof(PermissionItem, emPermission) == 512);

// Whether a widget is enabled on one device channel (command 1925; extra
// record of SDKMSG_CHECK_DEVICE_PERMISSION).
struct SdkCheckDevicePermissionParam {
  char achWidgetID[32];
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  // The window that waits for the answer; carried back as the result's
  // nExtra, never interpreted.
  uint32_t hReplyWnd;
};
static_assert(sizeof(SdkCheckDevicePermissionParam) == 44);
static_assert(offsetof(SdkCheckDevicePermissionParam, hReplyWnd) == 40);

// One ability of an NVR channel (command 2065; extra record of
// SDKMSG_QUERY_DEVICE_FUNCTION).
struct SdkQueryDeviceFunctionParam {
  int32_t nStoreId;       // not sent
  int32_t nDeviceAutoId;
  int32_t nChannelId;     // counted from 1
  int32_t nAbilityType;   // kAbilityTalk: two-way audio
  int32_t nAbilityValue;  // the answer; unchanged when the request fails
  int32_t nUserData;      // carried back unchanged
};
static_assert(sizeof(SdkQueryDeviceFunctionParam) == 24);
static_assert(offsetof(SdkQueryDeviceFunctionParam, nUserData) == 20);

inline constexpr int32_t kAbilityTalk = 6;

// The functions of a device's model (extra record of
// SDKMSG_GET_DEVICE_FUNCTION_USER).
inline constexpr int kDeviceFunctionSlots = 9;
struct SdkDeviceFunctionInfo {
  int32_t nReserved;
  int32_t nActiveStatus;
  // 8 when the model's function list holds the code 22.
  int32_t nDeviceFuncType;
  int32_t nDeviceAutoId;
  int32_t nChannelId;  // the channel the request asked for
  // One slot per function code, in the order 4, 9, 10, 5, 6, 11, 12, 18, 20:
  // the code when the model has it, else 0 (4 is pan-tilt-zoom control).
  int32_t anFunction[kDeviceFunctionSlots];
  char achOemDeviceSn[32];
  char achDeviceId[32];
  char achDeviceFunction[64];  // the model's comma-separated function codes
};
static_assert(sizeof(SdkDeviceFunctionInfo) == 184);
static_assert(offsetof(SdkDeviceFunctionInfo, anFunction) == 20);
static_assert(offsetof(SdkDeviceFunctionInfo, achOemDeviceSn) == 56);
static_assert(offsetof(SdkDeviceFunctionInfo, achDeviceFunction) == 120);

// Channels of a widget (command 1939) and the human-alarm telephone
// channels (command 1940).
struct SdkWidgetChannelListParam {
  int32_t nStoreId;     // store filter; sent only when greater than 0
  char achWidgetID[32];  // empty: the human-alarm widget "1000063"
  int32_t nUserData;    // carried back as the result's nExtra
};
static_assert(sizeof(SdkWidgetChannelListParam) == 40);
static_assert(offsetof(SdkWidgetChannelListParam, nUserData) == 36);

// The scene settings of a widget (command 1942); the store, device and
// channel are sent only when nStoreId is not 0.
struct SdkWidgetSceneParam {
  int32_t nSceneType;
  int32_t nStoreId;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
};
static_assert(sizeof(SdkWidgetSceneParam) == 16);

// One scene setting (data of SDKMSG_GET_WIDGET_SCENCE_ITEM).
struct SdkWidgetSceneItem {
  char achWidgetID[32];
  char achModelID[32];
  char achValue[32];
  char achTitle[384];
};
static_assert(sizeof(SdkWidgetSceneItem) == 480);
static_assert(offsetof(SdkWidgetSceneItem, achTitle) == 96);

// The account's billing state (extra record of SDKMSG_GET_BUSINESS_ACCOUNT).
struct SdkBusinessAccountInfo {
  int32_t nCallerValue1;  // the export's two arguments, carried back
  int32_t nCallerValue2;
  int32_t nIsKa;            // key-account flag
  int32_t nPaymentDueTime;  // payment deadline, seconds since 1970 (UTC)
  int32_t nStatus;
};
static_assert(sizeof(SdkBusinessAccountInfo) == 20);
