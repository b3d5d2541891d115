#pragma once
// One device channel under a store node of the organisation cache, built
// from the device module's channel record. Owned by its node.
#include <apigate/sdk_records.h>

#include <cstdint>
#include <string>

class CDeviceItem {
 public:
  explicit CDeviceItem(const SdkChannelInfo& record);
  // Whether the channel has a human-alarm telephone setting (asked of the
  // device module on every call).
  bool HasSubSetting() const;

  // Play states: 2 a window shows the channel, 1 online and not shown,
  // 3 shown in the selected cell, 4 offline.
  static constexpr int kShown = 2;
  static constexpr int kOnlineIdle = 1;
  static constexpr int kSelectedCell = 3;
  static constexpr int kOffline = 4;

  std::wstring name;        // channel alias
  std::wstring serial;      // the key within a store
  std::wstring deviceText;  // the service's device id text
  int32_t storeId = 0;
  int32_t deviceId = 0;     // device auto id
  int32_t channelId = 0;
  int32_t propertyId = 0;
  int32_t uploadRate = 0;
  int32_t deviceType = 0;   // 28181 for a GB28181 device
  int32_t previousState = kOnlineIdle;
  int32_t state = kOnlineIdle;
  bool online = false;
  bool shared = false;      // set for virtual (shared) devices
  int32_t viewers = -1;     // -1 until the first report
  int32_t index = 0;        // the device status value that orders devices
  int32_t order = 0;        // position in the service's answer
};
