#pragma once
// Records of the preset, PTZ, face-device, record-node and cloud-storage
// requests that cross the library boundary as raw blocks.
#include <cstddef>
#include <cstdint>

// The watch point of a channel (answer to the get-default request).
struct SdkDevDotWatcherInfo {
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  int32_t nDefaultDotId;  // -1 when the answer failed
  int32_t nTime;
  int32_t bEnable;
};
static_assert(sizeof(SdkDevDotWatcherInfo) == 20);

// The user who holds the PTZ control of a camera.
struct SdkPlayerControlInfo {
  int32_t nUserId;
  int32_t nControl;
  char achUserName[16];
  char achRealName[64];
};
static_assert(sizeof(SdkPlayerControlInfo) == 88);
static_assert(offsetof(SdkPlayerControlInfo, achUserName) == 8);
static_assert(offsetof(SdkPlayerControlInfo, achRealName) == 24);

// A face-recognition camera, its eye-distance threshold and one snapshot.
struct SdkFaceDeviceInfo {
  int32_t nBAutoId;
  int32_t nStoreId;
  int32_t nDeviceAutoId;
  int32_t anReserved1[2];
  int32_t nChannelId;
  char achDeviceId[128];
  int32_t nGroupId;
  char achLensType[32];
  char achInstallSite[64];
  char achInstallHigh[32];
  char achInstallSize[32];
  uint8_t abReserved2[4];
  int64_t llPicId;
  char achPicUrl[256];
  int32_t anReserved3[3];
  uint8_t abReserved4[32];
  int32_t nReserved5;
  uint8_t abReserved6[96];
  int32_t nReserved7;
  int32_t nIpd;
  int32_t nIpdWidgetValue;
  char achStartTime[76];
};
static_assert(sizeof(SdkFaceDeviceInfo) == 816);
static_assert(offsetof(SdkFaceDeviceInfo, nChannelId) == 20);
static_assert(offsetof(SdkFaceDeviceInfo, nGroupId) == 152);
static_assert(offsetof(SdkFaceDeviceInfo, achInstallSize) == 284);
static_assert(offsetof(SdkFaceDeviceInfo, llPicId) == 320);
static_assert(offsetof(SdkFaceDeviceInfo, anReserved3) == 584);
static_assert(offsetof(SdkFaceDeviceInfo, nReserved5) == 628);
static_assert(offsetof(SdkFaceDeviceInfo, nReserved7) == 728);
static_assert(offsetof(SdkFaceDeviceInfo, nIpd) == 732);
static_assert(offsetof(SdkFaceDeviceInfo, achStartTime) == 740);

inline constexpr size_t kRecordQueryParamBytes = 384;
inline constexpr size_t kDownloadRecordBytes = 4392;

// The record server node of a device-record query or download, with the
// caller's request and the login token, ready to hand to the record client.
struct SdkRecordNodeInfo {
  uint8_t stQuery[kRecordQueryParamBytes];
  uint8_t stDownload[kDownloadRecordBytes];
  char achIP[32];
  uint16_t wPort;
  char achToken[256];
  uint8_t abReserved[6];
};
static_assert(sizeof(SdkRecordNodeInfo) == 5072);
static_assert(offsetof(SdkRecordNodeInfo, stDownload) == 384);
static_assert(offsetof(SdkRecordNodeInfo, achIP) == 4776);
static_assert(offsetof(SdkRecordNodeInfo, wPort) == 4808);
static_assert(offsetof(SdkRecordNodeInfo, achToken) == 4810);

// One recorded segment of a camera channel in cloud storage.
struct SdkCloudStorageItem {
  char achPlatformKey[4];  // not terminated when it holds 4 characters
  int32_t nChannelIndex;
  int32_t nStartTime;
  int32_t nEndTime;
  uint8_t abReserved1[64];
  int32_t nTsUtc;
  char achServiceIp[64];
  char achUploadInfo[256];
  uint8_t abReserved2[8];
  char achDid[32];
  char achUploadRate[16];
  int32_t nExpires;
};
static_assert(sizeof(SdkCloudStorageItem) == 464);
static_assert(offsetof(SdkCloudStorageItem, nTsUtc) == 80);
static_assert(offsetof(SdkCloudStorageItem, achServiceIp) == 84);
static_assert(offsetof(SdkCloudStorageItem, achUploadInfo) == 148);
static_assert(offsetof(SdkCloudStorageItem, achDid) == 412);
static_assert(offsetof(SdkCloudStorageItem, achUploadRate) == 444);
static_assert(offsetof(SdkCloudStorageItem, nExpires) == 460);
