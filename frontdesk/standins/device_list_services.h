#pragma once
// Stand-ins for what the device list page opens of other areas: the
// snapshot dialog's device source. Each records its use (standin_log.h).
#include <vexor/win32/win_types.h>

namespace standins {

// The snapshot dialog with a device as its picture source (offline event);
// the real dialog's entry (video/snap_shot_dlg_openers.cpp).
void SnapshotDialogForDevice(int storeId, int deviceId, int channelId);


}  // namespace standins
