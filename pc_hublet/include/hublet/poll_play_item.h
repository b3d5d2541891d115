#pragma once
// What a page hands the player module for a group tour or a tour start:
// one channel per item, with the tour group's name and its keep time.
#include <cstddef>
#include <cstdint>
#include <map>

#include <vexor/win32/windows.h>

struct PollPlayItem {
  char achGroupName[512];  // NUL-terminated UTF-8
  int32_t nKeepTime;       // seconds; 0 takes the tour's default
  int32_t nReserved;
  char achDeviceSn[128];  // the channel's serial as the device module knows it
  uint8_t abReserved[4];
};
static_assert(sizeof(PollPlayItem) == 652);
static_assert(offsetof(PollPlayItem, nKeepTime) == 512);
static_assert(offsetof(PollPlayItem, achDeviceSn) == 520);

// The items of a tour start, one per window, walked in ascending window
// order.
struct PollPlayMap {
  std::map<HWND, PollPlayItem> entries;
};
