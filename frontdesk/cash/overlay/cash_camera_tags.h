#pragma once
// A camera named on a control of the cash windows (a tile, a row's button)
// by store, device id and channel in its tags 0 to 2, never by a pointer to
// its device entry: the entry is looked up again when the control is used,
// so a device-list reload in between leaves nothing dangling.
#include <cstdint>

namespace DirectUICore {
class CControlUI;
}
class CDeviceItem;

void SetCashCameraTags(DirectUICore::CControlUI* control, int32_t storeId, int32_t deviceId, int32_t channelId);
// The organisation cache's entry of the camera in the tags; null when none.
CDeviceItem* CashCameraOfTags(const DirectUICore::CControlUI* control);
