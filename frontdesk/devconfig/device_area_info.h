#pragma once
// The 1,776-byte channel record of the customer-flow and cash-info caches
// (Cashinfo.db keeps one per channel whose point-of-sale overlay is on): the
// three ids the caches key on, then the area data that the caches carry
// from file to file without reading it. Both caches' spellings of the
// fields name the same bytes.
#include <cstddef>
#include <cstdint>

struct DeviceAreaInfo {
  union {
    uint32_t dwStoreId;
    uint32_t nStoreId;
  };
  union {
    uint32_t dwDeviceAutoId;
    int32_t nDeviceAutoId;
  };
  union {
    uint32_t dwChannelId;
    int32_t nChannelId;
  };
  union {
    uint8_t abAreaData[1764];
    uint8_t abAreaLayout[1764];
  };
};
static_assert(sizeof(DeviceAreaInfo) == 1776);
static_assert(offsetof(DeviceAreaInfo, abAreaData) == 12);
