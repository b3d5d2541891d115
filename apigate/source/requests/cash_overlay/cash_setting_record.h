#pragma once
// The device-setting request (1364 bytes) as the cash overlay family reads
// and writes it: the channel's keys, the setting type, and the value area,
// which holds the POS device of a binding (types 32 and 33), one
// human-detection area (type 38) or several areas that share one outline
// (type 39).
#include <cstddef>
#include <cstdint>

#include "apigate/device_setting_records.h"
#include "requests/reports/pos_option.h"

namespace cashsetting {

inline constexpr int kMaxAreaPoints = 10;
inline constexpr int kMaxBatchAreas = 32;
inline constexpr int kTypeText = 32;

struct AreaPoint {
  int16_t x;
  int16_t y;
};

struct DetectArea {
  int32_t areaId;  // 0 for a new area
  int32_t effect;  // the service's "is_effect"; 3 without points deletes
  int32_t width;
  int32_t height;
  int32_t pointCount;
  AreaPoint points[kMaxAreaPoints];
  char pType[kTypeText];
};

struct DetectAreaBatch {
  int32_t areaIds[kMaxBatchAreas];
  int32_t effect;
  int32_t width;
  int32_t height;
  int32_t pointCount;
  int32_t areaCount;
  AreaPoint points[kMaxAreaPoints];
  char pTypes[kMaxBatchAreas][kTypeText];
};

// The public layouts of the same records (device_setting_records.h).
static_assert(sizeof(DetectArea) == sizeof(SdkSettingHumanAreaLayout));
static_assert(offsetof(DetectArea, pType) == offsetof(SdkSettingHumanAreaLayout, achWidget));
static_assert(sizeof(DetectAreaBatch) == sizeof(SdkSettingHumanAreasLayout));
static_assert(offsetof(DetectAreaBatch, pTypes) == offsetof(SdkSettingHumanAreasLayout, achWidgets));

struct SettingRequest {
  int32_t storeId;
  int32_t deviceAutoId;
  int32_t channelId;
  int32_t bAutoId;
  char deviceSn[128];
  int32_t type;
  uint8_t options[4];
  union {
    int32_t posDeviceId;
    DetectArea area;
    DetectAreaBatch batch;
  };
};
static_assert(sizeof(SettingRequest) == kDeviceSettingBytes);
static_assert(offsetof(SettingRequest, type) == 144);
static_assert(offsetof(SettingRequest, posDeviceId) == 152);

}  // namespace cashsetting

// Human-detection areas (cash_detect_areas.cpp): the read of type 38 and
// the writes of types 38 and 39; true when the service accepted.
bool OnGetHumanDetectAreaReq(cashsetting::SettingRequest& work);
bool OnSetHumanDetectAreaReq(cashsetting::SettingRequest& work);
bool OnBatchSetHumanDetectAreaReq(cashsetting::SettingRequest& work);
