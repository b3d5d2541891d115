#pragma once
// The single-instance dialogs of other areas that the relay window and the
// main window address, each reached through its own getter: the window of
// the dialog when it is open, else null. `create` opens the dialog first
// where the relay's route says so (the device configuration dialog owned
// by the main window, centred and not shown; the online check dialog's
// window). GUI thread only.
#include <vexor/win32/win_types.h>


HWND DeviceConfigWindow(bool create = false);
// Hides the device configuration dialog when it is open.
void HideDeviceConfigDlg();
HWND OnlineCheckWindow(bool create = false);
HWND SnapshotWindow();
HWND ReportEventWindow();
HWND BatchExportWindow();
HWND FaceShopWindow();
HWND EyeDistanceWindow();
HWND FactoryDistanceWindow();

// The dialog a route table names: "DeviceConfig", "OnlineCheck",
// "Snapshot", "ReportEvent", "BatchExport", "FaceShop", "EyeDistanceSet",
// "FactoryDistanceSet"; null for any other name.
HWND SingletonDialogWindow(const char* name, bool create = false);
