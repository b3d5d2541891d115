#pragma once
// Stand-ins for what the device list page opens of other areas: the video
// play controller's device opening and its open and stop lists, the device
// configuration dialog (CDeviceConfigDlg) and the snapshot dialog's device
// source. Each records its use (standin_log.h); the few answers they give
// are set by tests.
#include <vexor/win32/win_types.h>

#include <cstddef>

namespace standins {

// As VideoPlayController::OpenDevice once its checks pass: mode 1 (the
// device plays) closes it, any other mode sends WM_UI_PLAY_REQUEST to the
// main window with the device module's record of `deviceSn` and a pointer
// to `extra` (1 from the device lists: the live page picks the cell).
void OpenDeviceInGrid(const char* deviceSn, int mode, int extra);
// The controller's open list (queued when idle) and stop list.
void PlayControllerOpenList(size_t channels, const char* firstSerial);
void PlayControllerStopList(size_t channels);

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

// The snapshot dialog with a device as its picture source (offline event).
void SnapshotDialogForDevice(int storeId, int deviceId, int channelId);


}  // namespace standins
