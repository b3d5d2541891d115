#pragma once
// The channel record of the customer-flow and cash-info caches: the three
// ids the caches key on, then the area data that the caches carry from
// file to file without reading it.
#include <cstddef>
#include <cstdint>

struct DeviceAreaInfo {
  uint32_t dwStoreId;
  uint32_t dwDeviceAutoId;
  uint32_t dwChannelId;
  uint8_t abAreaData[1764];
};
static_assert(sizeof(DeviceAreaInfo) == 1776);
static_assert(offsetof(DeviceAreaInfo, abAreaData) == 12);
