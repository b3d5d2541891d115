#pragma once
// The payload of a device dragged from the device list (message 1281) onto
// the live page.
#include <cstdint>

// One record of a 1281 drag: a camera with its store, chained by `next`.
struct DragDeviceRecord {
  char16_t serial[64];
  char16_t storeId[22];
  uint32_t next;  // 32-bit link field of the chain; 0 ends it
};
static_assert(sizeof(DragDeviceRecord) == 176);
