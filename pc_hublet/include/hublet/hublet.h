#pragma once
// The exports of libhublet.so, called by the client on its GUI thread.
//
// The first of InitHublet, SetNotifyWnd, FreeHublet or GetMainManager
// creates the manager, its six modules and the hidden driver window on the
// calling thread, whose message loop then runs every queued event and timer
// of hublet. The getters, Login and Logout do nothing before that.
#include <apigate/sdk_result.h>
#include <vexor/win32/win_types.h>

#include "hublet/export.h"
#include "hublet/hublet_avstream.h"
#include "hublet/hublet_cfg.h"
#include "hublet/hublet_device.h"
#include "hublet/hublet_login.h"
#include "hublet/hublet_main.h"
#include "hublet/hublet_qzsdk.h"

extern "C" {

// Registers the notify callback with the web-API and record clients,
// starts the web SDK and the address-change watcher; the watcher's handle,
// 0 on failure. Every call does all of it again.
HUBLET_API int InitHublet();
// Key 0 is the client's relay window, key 1 its settings dialog.
HUBLET_API void SetNotifyWnd(int key, HWND window);
// Detaches from the web-API client and releases the lower libraries;
// hublet's own objects stay, emptied of the session as by Logout (queued
// events, the main, login, device and player modules). 0 when the manager
// cannot be created.
HUBLET_API int FreeHublet();
HUBLET_API int Login(const SdkLoginParam* param);
// Signs out, drops every queued event and resets the main, login, device
// and player modules.
HUBLET_API void Logout();

HUBLET_API HubletCfg* GetConfigPtr();
HUBLET_API HubletMain* GetMainPtr();
HUBLET_API HubletLogin* GetLoginPtr();
HUBLET_API HubletDevice* GetDevicePtr();
HUBLET_API HubletQzSdk* GetQzSdkPtr();
HUBLET_API HubletAVStream* GetStreamPtr();

HUBLET_API const char* GetHubletVersion();
HUBLET_API const char* GetHubletBuildId();

}  // extern "C"
