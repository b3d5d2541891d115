#pragma once
// The client's view of one kind of device settings (a page of the device
// configuration dialog), built from the web-API client's single-setting
// records (SdkDeviceSettingParam, apigate/device_setting_records.h).
#include <apigate/device_setting_records.h>

#include <cstddef>
#include <cstdint>

// Where the value area holds the request's own words: the sub-parameter
// (1 live, 2 playback for the stream-protocol types; the POS device id of
// the POS types) and the area block of the human-detect area.
inline constexpr size_t kSettingSubParamOffset = 0;
inline constexpr size_t kSettingAreaOffset = 4;
inline constexpr size_t kSettingAreaBytes = 32;

inline constexpr size_t kSettingClientBytes = 64;
inline constexpr size_t kSettingKindSectionBytes = 1024;

// The client's view of one kind (1-16) of one channel. The kind section
// holds, for each type of the kind in a fixed order, its present flag
// (non-zero once the type's values are filled) and its values; the
// placement of every type is given by SettingSlotOf (device_setting_kinds.h).
struct DeviceSettingView {
  int32_t dwStoreId;
  int32_t dwDeviceAutoId;
  int32_t dwChannelId;
  int32_t dwBAutoId;
  char achDeviceSn[128];
  uint8_t abClient[kSettingClientBytes];  // the client's own, not read here
  int32_t nKind;
  uint8_t byOptionA;  // enables types 23/28 of kind 2 and 20/29 of kind 4
  uint8_t byOptionB;  // enables types 27 and 30 of kind 8
  uint16_t wOption;
  uint8_t abSection[kSettingKindSectionBytes];
};
static_assert(offsetof(DeviceSettingView, achDeviceSn) == 16);
static_assert(offsetof(DeviceSettingView, nKind) == 208);
static_assert(offsetof(DeviceSettingView, wOption) == 214);
static_assert(offsetof(DeviceSettingView, abSection) == 216);
static_assert(sizeof(DeviceSettingView) == 1240);
