#pragma once
// The device-setting records: one camera parameter of one channel as the
// web-API client reads and writes it (Sdk_Get_Device_Setting,
// Sdk_Set_Device_Setting), the screenshot request (Sdk_Screenshot_Device),
// the setting types, the result ids and the result codes of the family.
//
// The value area of SdkDeviceSettingParam is one storage shared by the
// layouts below; which one a record uses depends on its emType. Every
// layout starts at the beginning of the area; bytes a layout leaves unused
// stay as the caller set them (zero for a zeroed record).
#include <cstddef>
#include <cstdint>

#include "apigate/result_ids.h"

inline constexpr size_t kDeviceSettingValueBytes = 1212;

// Setting types (emType). Types 31-33, 38 and 39 belong to the cash
// overlay family, 40 and 41 to the GB28181 family; 18 names no setting.
enum DeviceSettingType : uint32_t {
  emSettingBitrate = 0,
  emSettingFramerate = 1,
  emSettingIFrameInterval = 2,
  emSettingBrightness = 3,
  emSettingContrast = 4,
  emSettingSaturation = 5,
  emSettingSharpening = 6,
  emSettingImageQuality = 7,
  emSettingRateType = 8,
  emSettingResolvePower = 9,
  emSettingSubBitrate = 10,
  emSettingSubFramerate = 11,
  emSettingSubIFrameInterval = 12,
  emSettingSubBrightness = 13,
  emSettingSubContrast = 14,
  emSettingSubSaturation = 15,
  emSettingSubSharpening = 16,
  emSettingSubImageQuality = 17,
  emSettingSubResolvePower = 19,
  emSettingWideDynamic = 20,
  emSettingBacklightComp = 21,
  emSettingLightInhibition = 22,
  emSettingWideDynamic2 = 23,
  emSettingBacklightComp2 = 24,
  emSettingLightInhibition2 = 25,
  emSettingFaceRule = 26,
  emSettingFmixRule = 27,
  emSettingThirdpartyFeature = 28,
  emSettingThirdpartyFeature2 = 29,
  emSettingThirdpartyFeature3 = 30,
  emSettingOSDChannelName = 34,
  emSettingMoveSensitivity = 35,
  emSettingMoveSensitivityRange = 36,
  emSettingCarportRule = 37,
  emSettingGBLiveProtocol = 40,
  emSettingGBPlaybackProtocol = 41,
  emSettingSDCardInfo = 42,
  emSettingRecordMode = 43,
  emSettingStoragePlan = 44,
  emSettingAIParam = 45,
  emSettingDeviceVersion = 46,
  emSettingKeliuArea = 47,
  emSettingKeliuIpcParam = 48,
  emSettingKeliuCloudParam = 49,
};

// Image and stream settings, the OSD channel name, the car-park rectangle
// (x1 nWidth, y1 nHeight, y2 nLevel, x2 nStrength), the version text
// (achText), the cloud filter (nValue) and the AI switches (anWidthList
// 0-3: upload in store, upload pass, upload out of store, show region).
struct SdkSettingValueLayout {
  char achRateType[64];
  char achText[64];
  int32_t nWidth;
  int32_t nHeight;
  int32_t anWidthList[8];
  int32_t anHeightList[8];
  int32_t nValue;
  int32_t nLevel;
  int32_t nStrength;
};
static_assert(offsetof(SdkSettingValueLayout, nWidth) == 128);
static_assert(offsetof(SdkSettingValueLayout, anWidthList) == 136);
static_assert(offsetof(SdkSettingValueLayout, anHeightList) == 168);
static_assert(offsetof(SdkSettingValueLayout, nValue) == 200);
static_assert(sizeof(SdkSettingValueLayout) == 212);

inline constexpr int kMotionPeriods = 8;

struct SdkMotionPeriod {
  char achStart[16];
  char achEnd[16];
  int32_t nWeek;
};

// Motion detection (35) and the camera's sensitivity range (36).
struct SdkSettingMotionLayout {
  int32_t nPeriodCount;
  SdkMotionPeriod stPeriod[kMotionPeriods];
  int32_t nSensitivity;
  int32_t nMotionSwitch;
  int32_t nSnapshotSwitch;
  int32_t nRegionTop;
  int32_t nRegionLeft;
  int32_t nRegionBottom;
  int32_t nRegionRight;
  int32_t nSensitivityMin;
  int32_t nSensitivityMax;
  int32_t nSensitivityStep;
};
static_assert(offsetof(SdkSettingMotionLayout, nSensitivity) == 292);
static_assert(offsetof(SdkSettingMotionLayout, nSensitivityMin) == 320);
static_assert(sizeof(SdkSettingMotionLayout) == 332);

struct SdkSettingPoint {
  int16_t pos_x;
  int16_t pos_y;
};

inline constexpr int kRulePoints = 10;
inline constexpr int kKeliuRegions = 5;

struct SdkRuleRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// The face rule (26) followed by the passenger-flow lines (27, and the
// second write of 26).
struct SdkSettingFaceRuleLayout {
  int32_t face_rule_switch;
  int32_t nPointCount;
  SdkSettingPoint point_list[kRulePoints];
  SdkRuleRect inter_pupil_rect;
  int32_t pass_store_switch;
  int32_t pass_store_osd_switch;
  int32_t pass_store_width_ratio_level;
  SdkSettingPoint in_store_lines[2];
  SdkSettingPoint pass_store_lines[2];
};
static_assert(offsetof(SdkSettingFaceRuleLayout, inter_pupil_rect) == 48);
static_assert(offsetof(SdkSettingFaceRuleLayout, pass_store_switch) == 64);
static_assert(sizeof(SdkSettingFaceRuleLayout) == 92);

// The customer-flow counting areas (47).
struct SdkSettingKeliuAreaLayout {
  int32_t nPointCount;
  SdkSettingPoint point_list[kRulePoints];
  int32_t nPointCount2;
  SdkSettingPoint point_list2[kRulePoints];
  int32_t anRegionCount[kKeliuRegions];
  SdkSettingPoint non_check_point[kKeliuRegions][kRulePoints];
};
static_assert(offsetof(SdkSettingKeliuAreaLayout, nPointCount2) == 44);
static_assert(offsetof(SdkSettingKeliuAreaLayout, anRegionCount) == 88);
static_assert(offsetof(SdkSettingKeliuAreaLayout, non_check_point) == 108);
static_assert(sizeof(SdkSettingKeliuAreaLayout) == 308);

inline constexpr int kPlanDays = 7;
inline constexpr int kPlanPeriods = 8;

// One recording period of a day: start and end as hour, minute, second.
struct SdkPlanPeriod {
  uint8_t start[3];
  uint8_t end[3];
};

// Record modes of the SD card layout.
inline constexpr int32_t kRecordModeNormal = 1;
inline constexpr int32_t kRecordModeMotion = 2;
inline constexpr int32_t kRecordModePlan = 3;
inline constexpr int32_t kRecordStatusRecording = 2;

// The SD card state, record mode and week plan (42-44).
struct SdkSettingStorageLayout {
  int32_t card_status;
  int32_t used_vol;  // total_vol less the free volume, 0 when none is used
  int32_t record_status;
  int32_t total_vol;
  char vol_unit[4];
  int32_t sub_channel;
  int32_t mode;
  int32_t support[3];  // 1, 2 and 3 when the mode is supported, else 0
  int32_t bAllDayMode;
  SdkPlanPeriod week[kPlanDays][kPlanPeriods];
};
static_assert(offsetof(SdkSettingStorageLayout, mode) == 24);
static_assert(offsetof(SdkSettingStorageLayout, week) == 44);
static_assert(sizeof(SdkSettingStorageLayout) == 380);

// One value set of the customer-flow camera parameters (48). The float
// follows the int16 fields at its own alignment; the two pad bytes are
// written out so the layout is the same on every compiler.
struct SdkKeliuIpcValues {
  int16_t dis;
  int16_t dur;
  int16_t fr;
  int16_t rs;
  int16_t hm;
  uint8_t pad[2];
  float overlap;
  int16_t pic_num;
  int16_t ass;
};
static_assert(offsetof(SdkKeliuIpcValues, overlap) == 12);
static_assert(sizeof(SdkKeliuIpcValues) == 20);

struct SdkSettingKeliuIpcLayout {
  SdkKeliuIpcValues current;  // what a read filled; sent as the "old_" keys
  SdkKeliuIpcValues wanted;   // what the caller sets
};
static_assert(sizeof(SdkSettingKeliuIpcLayout) == 40);

// One human-detection area of a widget (38): the area id (0 for a new
// one), the rule state (1 applied, 3 not applied), the picture size the
// area was drawn on, the points (y counted from the bottom of a 1000-high
// picture) and the widget number as decimal text.
inline constexpr int kHumanAreaWidgets = 32;
inline constexpr size_t kHumanWidgetTextBytes = 32;

struct SdkSettingHumanAreaLayout {
  int32_t area_id;
  int32_t effect;
  int32_t width;
  int32_t height;
  int32_t nPointCount;
  SdkSettingPoint point_list[kRulePoints];
  char achWidget[kHumanWidgetTextBytes];
};
static_assert(offsetof(SdkSettingHumanAreaLayout, point_list) == 20);
static_assert(sizeof(SdkSettingHumanAreaLayout) == 92);

// One outline written for several widgets (39): their area ids, the
// shared rule state, size and points, and their numbers in the same order.
struct SdkSettingHumanAreasLayout {
  int32_t area_ids[kHumanAreaWidgets];
  int32_t effect;
  int32_t width;
  int32_t height;
  int32_t nPointCount;
  int32_t nAreaCount;
  SdkSettingPoint point_list[kRulePoints];
  char achWidgets[kHumanAreaWidgets][kHumanWidgetTextBytes];
};
static_assert(offsetof(SdkSettingHumanAreasLayout, effect) == 128);
static_assert(offsetof(SdkSettingHumanAreasLayout, point_list) == 148);
static_assert(sizeof(SdkSettingHumanAreasLayout) == 1212);

// The GB28181 transport protocol (types 40 and 41).
struct SdkSettingGbProtocolLayout {
  int32_t nStreamKind;  // 1 live, 2 playback; the configuration page's, not sent
  int32_t nProtocol;    // 0 or 1, the two choices; -1 after a read that failed
};
static_assert(sizeof(SdkSettingGbProtocolLayout) == 8);

// One parameter (emType) of one channel: the request of a read or a write,
// and the record a result carries back.
struct SdkDeviceSettingParam {
  int32_t dwStoreId;
  int32_t dwDeviceAutoId;
  int32_t dwChannelId;  // counted from 1
  int32_t dwBAutoId;    // read by the customer-flow cloud write only
  char achDeviceSn[128];
  uint32_t emType;
  uint8_t byReserved;    // carried along by the business layer
  uint8_t bSetFmixRule;  // the face-rule write also writes the passenger-flow lines
  int16_t wAlgType;      // algorithm kind: 1 "JZ", 2 "PT", 8 "JJ"
  union {
    uint8_t abValues[kDeviceSettingValueBytes];
    SdkSettingValueLayout value;
    SdkSettingMotionLayout motion;
    SdkSettingFaceRuleLayout faceRule;
    SdkSettingKeliuAreaLayout keliuArea;
    SdkSettingStorageLayout storage;
    SdkSettingKeliuIpcLayout keliuIpc;
    SdkSettingGbProtocolLayout gbProtocol;
    SdkSettingHumanAreaLayout humanArea;
    SdkSettingHumanAreasLayout humanAreas;
  };
};
static_assert(sizeof(SdkDeviceSettingParam) == 1364);
static_assert(offsetof(SdkDeviceSettingParam, achDeviceSn) == 16);
static_assert(offsetof(SdkDeviceSettingParam, emType) == 144);
static_assert(offsetof(SdkDeviceSettingParam, byReserved) == 148);
static_assert(offsetof(SdkDeviceSettingParam, bSetFmixRule) == 149);
static_assert(offsetof(SdkDeviceSettingParam, wAlgType) == 150);
static_assert(offsetof(SdkDeviceSettingParam, abValues) == 152);

// The request of Sdk_Screenshot_Device.
struct SdkScreenshotDeviceParam {
  uint8_t abReserved[8];
  int32_t device_auto_id;
  int32_t channel_id;
  uint8_t abReserved2[16];
  char achPicturePath[256];  // the local file the picture is stored in
  char device_sn[64];
};
static_assert(offsetof(SdkScreenshotDeviceParam, device_auto_id) == 8);
static_assert(offsetof(SdkScreenshotDeviceParam, achPicturePath) == 32);
static_assert(offsetof(SdkScreenshotDeviceParam, device_sn) == 288);
static_assert(sizeof(SdkScreenshotDeviceParam) == 352);

// The read and the write report SDKMSG_GET_DEVICE_SETTING and
// SDKMSG_SET_DEVICE_SETTING (result_ids.h): an SdkResult with the read's
// copy of the record, or the written record, as the 1364-byte extra.
enum DeviceSettingResultId : int {
  // SdkResult, no extra: 0 stored, 4 not sent, 2 unusable answer, 3 the
  // picture could not be downloaded or stored.
  SDKMSG_SCREENSHOT_DEVICE = 2353,
};

// Result codes of the family besides 0 and those of the pipeline.
enum DeviceSettingCode : int32_t {
  kSettingCodePostTimeout = 4,  // a write not sent; achReserved "Post timeout!"
  kSettingCodeReadQuality = 298,
  kSettingCodeReadResolution = 299,
  kSettingCodeReadStream = 300,
  kSettingCodeReadBacklight = 308,
  kSettingCodeReadLightInhibition = 309,
  kSettingCodeReadWideDynamic = 310,
  kSettingCodeReadFaceRule = 311,
  kSettingCodeReadThirdparty = 312,
  kSettingCodeReadCarport = 313,
  kSettingCodeReadStorage = 315,
  kSettingCodeReadAIParam = 316,
  kSettingCodeReadKeliu = 317,
  kSettingCodeWriteBitrate = 318,
  kSettingCodeWriteFramerate = 319,
  kSettingCodeWriteRateType = 320,
  kSettingCodeWriteResolution = 321,
  kSettingCodeWriteQuality = 322,
  kSettingCodeWriteIFrameInterval = 323,
  kSettingCodeChannelName = 324,
  kSettingCodeMotion = 325,
  kSettingCodeWriteBrightness = 326,
  kSettingCodeWriteContrast = 327,
  kSettingCodeWriteSaturation = 328,
  kSettingCodeWriteSharpening = 330,
  kSettingCodeWriteBacklight = 331,
  kSettingCodeWriteLightInhibition = 332,
  kSettingCodeWriteWideDynamic = 333,
  kSettingCodeWriteFaceRule = 334,
  kSettingCodeWriteThirdparty = 336,
  kSettingCodeWriteCarport = 337,
  kSettingCodeWriteStorage = 339,
  kSettingCodeWriteAIParam = 340,
  kSettingCodeWriteKeliuArea = 341,
  kSettingCodeWriteKeliuIpc = 342,
  kSettingCodeWriteKeliuCloud = 343,
};
