#pragma once
// The device-setting records: one camera parameter of one channel as the
// web-API client reads and writes it, and the client's view of one kind of
// parameters (a page of the device configuration dialog).
#include <cstddef>
#include <cstdint>

inline constexpr size_t kDeviceSettingValueBytes = 1212;

// One parameter (emType) of one channel: the request of a read or a write
// and the answer of a read. The value area's layout depends on the type.
struct SdkDeviceSettingParam {
  int32_t dwStoreId;
  int32_t dwDeviceAutoId;
  int32_t dwChannelId;  // counted from 1
  int32_t dwBAutoId;
  char achDeviceSn[128];  // the channel's device id text for types 40, 41 and 48
  int32_t emType;
  uint8_t byReserved;    // option byte A of the view, carried along
  uint8_t bSetFmixRule;  // option byte B of the view
  int16_t wAlgType;      // the view's option word
  uint8_t abValues[kDeviceSettingValueBytes];
};
static_assert(sizeof(SdkDeviceSettingParam) == 1364);
static_assert(offsetof(SdkDeviceSettingParam, achDeviceSn) == 16);
static_assert(offsetof(SdkDeviceSettingParam, emType) == 144);
static_assert(offsetof(SdkDeviceSettingParam, wAlgType) == 150);
static_assert(offsetof(SdkDeviceSettingParam, abValues) == 152);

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
