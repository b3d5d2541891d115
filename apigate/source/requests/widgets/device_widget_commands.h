#pragma once
// The handlers of request group 9 (permissions, device functions and
// widgets); their codes are widgetcmd's. Each handler is given the request's two
// parameter blocks by CDeviceWidgetInterface::Dispatch, runs on the pool
// worker of its request and reports through self.Notify.
#include "core/request_codes.h"

class CDeviceWidgetInterface;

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
