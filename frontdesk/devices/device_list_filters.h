#pragma once
// The device column's screening filters besides the online filter of
// AppContext: the store-type filter (0 none, 1 only stores of type 2,
// 2 every other type) and the store-tag set (store ids; empty: no tag
// filter). Process-wide, GUI thread.
#include <cstdint>
#include <vector>

struct DeviceListFilters {
  int32_t storeType = 0;
  std::vector<int32_t> tagStores;
};

DeviceListFilters& GetDeviceListFilters();
// The store-tag set the tree's filters read.
const std::vector<int32_t>& GetTymbrList();
