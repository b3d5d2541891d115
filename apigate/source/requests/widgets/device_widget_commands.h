#pragma once
// The commands of request group 9 (permissions, device functions and
// widgets) and their handlers. Each handler is given the request's two
// parameter blocks by CDeviceWidgetInterface::Dispatch, runs on the pool
// worker of its request and reports through self.Notify.
class CDeviceWidgetInterface;

namespace widgetcmd {

inline constexpr int kGetPermissionList = 1924;
inline constexpr int kCheckDevicePermission = 1925;
inline constexpr int kGetWidgetChannelList = 1939;
inline constexpr int kGetHumTelChannelList = 1940;
inline constexpr int kGetWidgetStoreList = 1941;
inline constexpr int kGetWidgetScene = 1942;
inline constexpr int kGetBussAccount = 1943;
inline constexpr int kGetDeviceFunction = 2064;
inline constexpr int kQueryDeviceFunction = 2065;

}  // namespace widgetcmd

// Permissions (webinterface_widget_permissions.cpp).
void OnGetPermissionListReq(CDeviceWidgetInterface& self, void* param1, void* param2);

// Device checks and functions (webinterface_widget_devices.cpp).
void OnCheckDevicePermissionReq(CDeviceWidgetInterface& self, void* param1, void* param2);
void OnGetDeviceFunctionReq(CDeviceWidgetInterface& self, void* param1, void* param2);
void OnQueryDeviceFunctionReq(CDeviceWidgetInterface& self, void* param1, void* param2);

// Widget lists and the business account (webinterface_widget_lists.cpp).
void OnGetWidgetChannelListReq(CDeviceWidgetInterface& self, void* param1, void* param2);
void OnGetHumTelChannelListReq(CDeviceWidgetInterface& self, void* param1, void* param2);
void OnGetWidgetStoreListReq(CDeviceWidgetInterface& self, void* param1, void* param2);
void OnGetWidgetSceneReq(CDeviceWidgetInterface& self, void* param1, void* param2);
void OnGetBussAccountReq(CDeviceWidgetInterface& self, void* param1, void* param2);
