#pragma once
// Records of the store, group, channel and play-token requests that cross
// the library boundary. All are plain fixed layouts: the host reads them at
// the offsets asserted here.
#include <cstddef>
#include <cstdint>

#include "apigate/sdk_records.h"

// One organisation group (data of the group-list item message).
struct GroupInfo {
  int32_t nGroupId;
  int32_t nParentId;  // 2 for a top-level group: the host's own root
  int32_t nSort;
  char achGroupName[512];
  uint8_t abReserved[256];
  int32_t nDepth;
  int32_t bIsStore;
  char achCreateTime[64];
  char achLastUptime[64];
};
static_assert(sizeof(GroupInfo) == 916);
static_assert(offsetof(GroupInfo, achGroupName) == 12);
static_assert(offsetof(GroupInfo, nDepth) == 780);
static_assert(offsetof(GroupInfo, bIsStore) == 784);
static_assert(offsetof(GroupInfo, achCreateTime) == 788);
static_assert(offsetof(GroupInfo, achLastUptime) == 852);

// Argument of the extended store list.
struct SdkStoreListExParam {
  char achType[16];
  char achWidgetId[32];
  int32_t nWithExpiredWidget;
  int32_t nWithModule;  // 3 asks for the licence-plate follow-up
};
static_assert(sizeof(SdkStoreListExParam) == 56);
static_assert(offsetof(SdkStoreListExParam, nWithExpiredWidget) == 48);

struct SdkStoreDetailInfo {
  int32_t nStoreId;
  char achStoreName[128];
  char achStoreCode[128];
  char achShopowner[128];
  char achShopownerName[128];
  char achShopownerPhone[24];
  char achStorePhone[64];
  char achMorePhone[512];
  char achAddr[1024];
  char achBusinessHours[64];
  char achMeasure[64];
  char achStoreRemarks[512];
};
static_assert(sizeof(SdkStoreDetailInfo) == 2780);
static_assert(offsetof(SdkStoreDetailInfo, achShopownerPhone) == 516);
static_assert(offsetof(SdkStoreDetailInfo, achMorePhone) == 604);
static_assert(offsetof(SdkStoreDetailInfo, achAddr) == 1116);
static_assert(offsetof(SdkStoreDetailInfo, achBusinessHours) == 2140);
static_assert(offsetof(SdkStoreDetailInfo, achStoreRemarks) == 2268);

// Argument and answer of the store-widget check; the caller words come back
// as they were sent.
struct SdkStoreWidgetParam {
  int32_t nStoreId;
  int32_t nWidgetId;
  int32_t anCaller1[3];
  int32_t nIsWidgetExpired;
  int32_t nCaller2;
};
static_assert(sizeof(SdkStoreWidgetParam) == 28);
static_assert(offsetof(SdkStoreWidgetParam, nIsWidgetExpired) == 20);

struct SdkProjectAngleInfo {
  int32_t nExamineCount;
  int32_t nEventCount;
};
static_assert(sizeof(SdkProjectAngleInfo) == 8);

// The company's client configuration, watermark settings included.
struct SdkBusConfigInfo {
  int32_t nPasswordLevel;
  int32_t nAutoCloseStatus;
  int32_t nAutoCloseTime;
  int32_t nIsKa;
  int32_t nReserved;
  int32_t nIsWatermark;
  int32_t nTypefaceColor;
  int32_t nTypefaceSize;
};
static_assert(sizeof(SdkBusConfigInfo) == 32);
static_assert(offsetof(SdkBusConfigInfo, nIsWatermark) == 20);

struct SdkChannelStatusEntry {
  int32_t nChannelId;
  int32_t nStatus;
};

inline constexpr int kMaxStatusChannels = 128;

struct SdkDeviceStatusInfo {
  int32_t nStoreId;
  int32_t nDeviceAutoId;
  int32_t nReserved;
  int32_t nStatus;
  int32_t nChannelCount;
  SdkChannelStatusEntry stChannels[kMaxStatusChannels];
};
static_assert(sizeof(SdkDeviceStatusInfo) == 1044);
static_assert(offsetof(SdkDeviceStatusInfo, stChannels) == 20);

struct SdkDeviceViewingItem {
  int32_t nDeviceAutoId;
  int32_t nChannel;
  int32_t nViews;
};
static_assert(sizeof(SdkDeviceViewingItem) == 12);

inline constexpr int kMaxPlayRates = 21;

// The answer of a play-token request, as the device-stream library needs it.
struct DeviceTokenInfo {
  int32_t nDeviceAutoId;
  int32_t nLiveChannelId;
  char achLiveToken[256];
  char achLiveDeviceId[64];
  int32_t nRateCount;
  int32_t nRates[kMaxPlayRates];
  int64_t llCloudStart;
  int64_t llCloudEnd;
  int32_t nPlaybackDeviceAutoId;
  int32_t nPlaybackChannelId;
  char achPlaybackToken[256];
  char achPlaybackDeviceId[64];
  char achCustomer[64];
  char achSerial[128];
};
static_assert(sizeof(DeviceTokenInfo) == 952);
static_assert(offsetof(DeviceTokenInfo, achLiveDeviceId) == 264);
static_assert(offsetof(DeviceTokenInfo, nRateCount) == 328);
static_assert(offsetof(DeviceTokenInfo, llCloudStart) == 416);
static_assert(offsetof(DeviceTokenInfo, nPlaybackDeviceAutoId) == 432);
static_assert(offsetof(DeviceTokenInfo, achPlaybackToken) == 440);
static_assert(offsetof(DeviceTokenInfo, achPlaybackDeviceId) == 696);
static_assert(offsetof(DeviceTokenInfo, achCustomer) == 760);
static_assert(offsetof(DeviceTokenInfo, achSerial) == 824);

// The business layer's record of one play. Only the parts the token request
// reads and writes are named; the rest travels unchanged.
struct PlayRequest {
  uint8_t abHost1[8];
  int64_t llPlayTime;  // 0 for live video
  int32_t nSeq;
  int32_t nRecordSource;
  uint8_t abHost2[528];
  SdkChannelInfo stChannel;
  DeviceTokenInfo stToken;
};
static_assert(sizeof(PlayRequest) == 3280);
static_assert(offsetof(PlayRequest, llPlayTime) == 8);
static_assert(offsetof(PlayRequest, nSeq) == 16);
static_assert(offsetof(PlayRequest, nRecordSource) == 20);
static_assert(offsetof(PlayRequest, stChannel) == 552);
static_assert(offsetof(PlayRequest, stToken) == 2328);

// One channel of a viewing check.
struct SdkDeviceLimitItem {
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  int32_t nStreamType;  // 0 "master", 1 "sub", 2 "playback" (taken modulo 3)
  int32_t nIsOpened;    // answer; unchanged when the answer does not name the channel
};
static_assert(sizeof(SdkDeviceLimitItem) == 16);

struct SdkStoreLimitParam {
  uint32_t hPlayWnd;
  int32_t nStoreId;
  int32_t nCheckTime;
  int32_t nExceedCount;
};
static_assert(sizeof(SdkStoreLimitParam) == 16);

inline constexpr int32_t kGb28181DeviceTypeId = 28181;
