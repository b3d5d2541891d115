#pragma once
// The 1,776-byte area record of a camera channel, shared with the
// customer-flow area store; Cashinfo.db keeps one per channel whose
// point-of-sale overlay is on. Only the three ids are read here; the area
// layout behind them is carried unchanged.
#include <cstddef>
#include <cstdint>

struct DeviceAreaInfo {
  uint32_t nStoreId;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  uint8_t abAreaLayout[1764];
};
static_assert(sizeof(DeviceAreaInfo) == 1776);
static_assert(offsetof(DeviceAreaInfo, abAreaLayout) == 12);
