/*
 * Stores a camera's three ids in a control's tags and turns them back into the organisation
 * cache's entry at the moment of use.
 */
#include "cash/overlay/cash_camera_tags.h"

#include <vexor/directui/control.h>

#include "base/stores/org_tree_cache.h"

void SetCashCameraTags(DirectUICore::CControlUI* control, int32_t storeId, int32_t deviceId, int32_t channelId) {
  if (!control) return;
  control->SetTagAt(0, static_cast<uint32_t>(storeId));
  control->SetTagAt(1, static_cast<uint32_t>(deviceId));
  control->SetTagAt(2, static_cast<uint32_t>(channelId));
}

// The casts undo those of SetCashCameraTags, so a negative id survives: -1 is stored as 4294967295
// and read back as -1.
CDeviceItem* CashCameraOfTags(const DirectUICore::CControlUI* control) {
  if (!control) return nullptr;
  return OrgTreeCache::GetInstance()->FindStoreDevice(static_cast<int32_t>(control->GetTagAt(0)),
                                                      static_cast<int32_t>(control->GetTagAt(1)),
                                                      static_cast<int32_t>(control->GetTagAt(2)));
}
