#pragma once
// The player module's preset cache as the client reads it: the presets of
// a channel, its watch position and the preset names the service offers.
#include <apigate/device_records.h>
#include <apigate/sdk_records.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DevDot {
  int32_t presetId = 0;
  std::string name;
  int32_t setFlag = 0;  // 1 while a position is stored, 0 once deleted
};

// The presets of one channel, in the service's order; an index into it is
// a position in `dots`.
struct DevDotList {
  int32_t deviceAutoId = 0;
  int32_t channelIndex = 0;
  std::vector<DevDot> dots;
};

// The position a channel returns to; watchPresetId 0 when cleared. The
// web-API client's watch answer has the same bytes, so the client reads one
// record whether the watcher came from the cache or from the service.
struct DevDotWatcher {
  int32_t deviceAutoId = 0;
  int32_t channelIndex = 0;
  int32_t watchPresetId = 0;
  int32_t time = 0;
  int32_t enable = 0;
};
static_assert(sizeof(DevDotWatcher) == sizeof(SdkDevDotWatcherInfo));
static_assert(offsetof(DevDotWatcher, watchPresetId) == offsetof(SdkDevDotWatcherInfo, nDefaultDotId));
static_assert(offsetof(DevDotWatcher, enable) == offsetof(SdkDevDotWatcherInfo, bEnable));

// A preset name of the service, its five texts as they came.
using DevDotName = SdkDevDotNameInfo;
