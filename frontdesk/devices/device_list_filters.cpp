/*
 * Keeps the filter state in one static, built on first use.
 */
#include "devices/device_list_filters.h"

DeviceListFilters& GetDeviceListFilters() {
  static DeviceListFilters filters;
  return filters;
}

const std::vector<int32_t>& GetTymbrList() { return GetDeviceListFilters().tagStores; }
