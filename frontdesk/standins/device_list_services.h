#pragma once
// Stand-ins for what the device list page opens of other areas: the device
// configuration dialog (CDeviceConfigDlg) and the snapshot dialog's device
// source. Each records its use (standin_log.h); the few answers they give
// are set by tests.
#include <vexor/win32/win_types.h>

namespace standins {

// The device configuration dialog: one instance, created by Show over the
// main window, hidden between uses.
bool DeviceConfigExists();
void DeviceConfigShow(HWND mainWindow);
void DeviceConfigHide();
void DeviceConfigSetDevice(int deviceId, int channelId);
void DeviceConfigShowLoading(bool loading);
void DeviceConfigShowWindow();
// Whether the dialog shows that device, and its answer to the functions
// request.
bool DeviceConfigShows(int deviceId, int channelId);
void DeviceConfigTakeFunctions(int deviceId, int channelId);
void DestroyDeviceConfig();

// The snapshot dialog with a device as its picture source (offline event);
// the real dialog's entry (video/snap_shot_dlg_openers.cpp).
void SnapshotDialogForDevice(int storeId, int deviceId, int channelId);


}  // namespace standins
