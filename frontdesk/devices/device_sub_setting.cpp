/*
 * Tells whether a device channel has an entry in the business layer's telephone map, looked up by
 * its three ids as text; without a device module the answer is false.
 */
#include <hublet/hublet.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "base/stores/device_item.h"

bool CDeviceItem::HasSubSetting() const {
  HubletDevice* device = GetDevicePtr();
  if (!device) return false;
  // Ids 12, 3 and 1 give "12&&3&&1"; three ten-digit ids need 35 bytes with the NUL.
  char key[48];
  std::snprintf(key, sizeof key, "%u&&%u&&%u", static_cast<unsigned>(deviceId), static_cast<unsigned>(channelId),
                static_cast<unsigned>(propertyId));
  std::map<std::string, int32_t> telephones;
  device->GetHumanAlarmTelList(&telephones);
  return telephones.count(key) > 0;
}
