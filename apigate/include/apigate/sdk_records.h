#pragma once
// Records that cross the library boundary and that the pipeline's caches
// hold. Fixed layouts: fields and offsets as the host expects them.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct SdkStoreInfo {
  int32_t nStoreId;
  int32_t nStoreStatus;
  char achStoreName[128];
  char achStoreCode[128];
  int32_t nUserId;
  char achUserName[128];
  int32_t bIsStore;
  int32_t bControlled;
};
static_assert(sizeof(SdkStoreInfo) == 404);
static_assert(offsetof(SdkStoreInfo, achStoreCode) == 136);
static_assert(offsetof(SdkStoreInfo, nUserId) == 264);
static_assert(offsetof(SdkStoreInfo, bIsStore) == 396);

struct SdkChannelPair {
  int32_t nFirst;
  int32_t nSecond;
};

struct SdkChannelInfo {
  int32_t nStoreId;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  int32_t nPropertyId;
  int32_t nReserved1;
  int32_t nUploadRate;
  char achSerial[128];
  char achDeviceId[128];
  char achAlias[376];
  uint8_t abReserved2[64];
  int32_t nDeviceTypeId;
  int32_t nChannelStatus;
  int32_t nShareDeviceFlag;
  int32_t nIndex;
  int32_t nReserved3;
  int32_t nListPos;
  int32_t bListed;
  int32_t nReserved4;
  SdkChannelPair stPairs[128];
};
static_assert(sizeof(SdkChannelInfo) == 1776);
static_assert(offsetof(SdkChannelInfo, achSerial) == 24);
static_assert(offsetof(SdkChannelInfo, achAlias) == 280);
static_assert(offsetof(SdkChannelInfo, nDeviceTypeId) == 720);
static_assert(offsetof(SdkChannelInfo, nListPos) == 740);
static_assert(offsetof(SdkChannelInfo, stPairs) == 752);

struct SdkUserRole {
  int32_t nRoleId;
  char achRoleName[32];
};
static_assert(sizeof(SdkUserRole) == 36);

struct SdkUserInfo {
  int32_t dwRoleLevel;
  int32_t dwRoleAutoId;
  int32_t dwUserId;
  int32_t dwState;
  int32_t dwBAutoId;
  int32_t dwIsSystem;
  int32_t dwIsChangePwd;
  char achUserName[128];
  char achRealName[128];
  char achMobile[24];
  char achEmail[64];
  char achAvatar[128];
  char achCreateTime[64];
  int32_t nRoleCount;
  SdkUserRole stRoles[16];
};
static_assert(sizeof(SdkUserInfo) == 1144);
static_assert(offsetof(SdkUserInfo, achUserName) == 28);
static_assert(offsetof(SdkUserInfo, achMobile) == 284);
static_assert(offsetof(SdkUserInfo, nRoleCount) == 564);
static_assert(offsetof(SdkUserInfo, stRoles) == 568);

struct SdkActReportItem {
  int32_t nOperation;
  int32_t bFinished;
  int32_t nStartTime;
  int32_t nEndTime;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  int32_t nDownloadStartTime;
  int32_t nDownloadEndTime;
  char achMac[32];
  int32_t nFlow;
  int32_t nFunction;
};
static_assert(sizeof(SdkActReportItem) == 72);
static_assert(offsetof(SdkActReportItem, achMac) == 32);
static_assert(offsetof(SdkActReportItem, nFunction) == 68);

// One {device id, channel id} of a human-alarm plan.
struct SdkAlarmSetDevice {
  int32_t nDeviceAutoId;
  int32_t nChannelId;
};
static_assert(sizeof(SdkAlarmSetDevice) == 8);

// One preset point. It holds a text object, so it is copied member by
// member (its copy operations), never as bytes.
struct SdkDevDotInfo {
  int32_t nDeviceAutoId = 0;
  int32_t nChannelId = 0;
  int32_t nDotId = 0;
  char achName[100] = {};
  int32_t nValue = 0;
  int32_t nTime = 0;
  int32_t nEnable = 0;
  int32_t nNumber = 0;
  std::string strName;
  int32_t nStatus = 0;
};

// The query of the cloud-storage requests. Its texts are string objects:
// every copy is made member by member.
struct SdkCloudStorageParam {
  int32_t nTag = 0;
  char achDeviceId[64] = {};
  int32_t nChannelId = 0;
  std::string strStartTime;
  std::string strEndTime;
  std::string strSign;
};

// One page query of the store inspections (string members as above).
struct SdkExamPageParam {
  int32_t nQueryType = 0;
  int32_t nExamStatus = 0;
  std::string strUserId;
  std::string strStoreIds;
  std::string strAuditorId;
  std::string strAuditStatus;
  std::string strTemplateIds;
  int32_t nPage = 0;
  int32_t nCount = 0;
  int32_t anUnused[2] = {};
  char achStartTime[32] = {};
  char achEndTime[32] = {};
};

// One camera of a store-duty plan.
struct SdkPlanChannelItem {
  int32_t nPlanId;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
};
static_assert(sizeof(SdkPlanChannelItem) == 12);

// One entry of the preset-name list: five text objects.
struct SdkDevDotNameInfo {
  std::string id;
  std::string point_name;
  std::string b_auto_id;
  std::string ceate_time;
  std::string last_update_time;
};

// One store tag and the stores that carry it.
struct SdkStoreTagInfo {
  int32_t nTagId = 0;
  char achTagName[256] = {};
  std::list<int32_t> lstStoreIds;
};

struct SdkStoreReportInfo {
  int32_t nId;
  char achGroupName[128];
  char achRemark[1024];
  char achStartDate[64];
  char achEndDate[64];
  char achCreateTime[64];
  char achRealName[128];
  char achPicUrl[3][512];
};
static_assert(sizeof(SdkStoreReportInfo) == 3012);
static_assert(offsetof(SdkStoreReportInfo, achRemark) == 132);
static_assert(offsetof(SdkStoreReportInfo, achRealName) == 1348);
static_assert(offsetof(SdkStoreReportInfo, achPicUrl) == 1476);

struct SdkUpdatePopupInfo {
  int32_t nBulletinId;
  char achTitle[1024];
  char achDescription[4096];
  char achCreateTime[32];
};
static_assert(sizeof(SdkUpdatePopupInfo) == 5156);
static_assert(offsetof(SdkUpdatePopupInfo, achDescription) == 1028);
static_assert(offsetof(SdkUpdatePopupInfo, achCreateTime) == 5124);

// One store inspection of a page.
struct SdkStoreExamInfo {
  int32_t nQueryType;
  int32_t nType;
  int32_t nReserved1;
  int32_t nStoreId;
  int32_t nBAutoId;
  int32_t nExamineId;
  int32_t nReserved2;
  int32_t nUserId;
  float fScore;
  int32_t nVideoType;
  float fTotalScore;
  int32_t nItemCount;
  int32_t nFullMark;
  int32_t nIgnoreItemCount;
  int32_t nPicItemCount;
  int32_t nAuditStatus;
  int32_t nIsLinkEventAudit;
  uint8_t bLinkEvent;
  uint8_t abPadding[3];
  int32_t nDraftAuditStatus;
  int32_t nAuditOnSave;
  int32_t nStartExamine;
  int32_t nEndExamine;
  int32_t nCreateTime;
  int32_t nLastUpdateTime;
  char achStoreName[128];
  char achTitle[128];
  char achStoreCode[128];
  char achMissionUser[2048];
  uint8_t bWithExamineTimes;
  uint8_t bAutoSave;
  uint8_t abReserved3[10];
  int32_t nJudgeScore;
  int32_t nJudgeTotalScore;
  int32_t nCanCreateEvent;
};
static_assert(sizeof(SdkStoreExamInfo) == 2552);
static_assert(offsetof(SdkStoreExamInfo, fScore) == 32);
static_assert(offsetof(SdkStoreExamInfo, bLinkEvent) == 68);
static_assert(offsetof(SdkStoreExamInfo, nDraftAuditStatus) == 72);
static_assert(offsetof(SdkStoreExamInfo, achStoreName) == 96);
static_assert(offsetof(SdkStoreExamInfo, achMissionUser) == 480);
static_assert(offsetof(SdkStoreExamInfo, bWithExamineTimes) == 2528);
static_assert(offsetof(SdkStoreExamInfo, nJudgeScore) == 2540);
static_assert(offsetof(SdkStoreExamInfo, nCanCreateEvent) == 2548);

// A template or a mission: id and title.
struct SdkExamNameItem {
  int32_t nId;
  char achTitle[128];
};
static_assert(sizeof(SdkExamNameItem) == 132);

// The query (and answer) of the inspection-task and template lists; holds
// vectors, so it is copied member by member.
struct SdkExamPageInfo {
  int32_t nUserId = 0;
  int32_t nPage = 1;
  int32_t nCount = 1;
  int32_t nExceedStatus = 0;
  int32_t nTag = -1;
  std::vector<SdkExamNameItem> vecTasks;
  std::vector<SdkExamNameItem> vecTemplates;
};

// One category or check item of an inspection template.
struct SdkExamItem {
  int32_t nReserved;
  int32_t nTemplateId;
  int32_t nCategoryIndex;
  int32_t nCategoryId;
  int32_t nReserved2;
  float fScore;
  int32_t nEventCount;
  int32_t nItemId;
  int32_t nValueType;
  int32_t nSeriousType;
  int32_t nItemType;
  int32_t nRedLine;
  int32_t nRedScope;
  float fRedLimit;
  int32_t nIsDefaultZero;
  char achLastExamineTime[64];
  char achCategoryTitle[1024];
  char achTitle[2048];
  char achReserved[2048];
  char achExplanation[2048];
  char achCriterionImages[3][260];
  int32_t nCriterionImageCount;
};
static_assert(sizeof(SdkExamItem) == 8076);
static_assert(offsetof(SdkExamItem, achLastExamineTime) == 60);
static_assert(offsetof(SdkExamItem, achCriterionImages) == 7292);

// One picture of an inspection item, made by the client. The bytes this
// library does not read are carried unchanged; the key is a text object, so
// the record is copied member by member.
struct ExamPicture {
  int32_t nItemId = 0;
  int32_t nFileSize = 0;
  // What the save request lists for a picture: the service's id of a
  // picture it already holds (0 for a new one), the camera it came from and
  // its upload and screenshot times (seconds since 1970).
  int64_t nPicId = 0;
  int32_t nDeviceAutoId = 0;
  int32_t nChannelId = 0;
  int32_t nUploadTime = 0;
  int32_t nScreenshotTime = 0;
  int32_t nPicNumber = 0;
  char achFileName[260] = {};
  char achLocalPath[2048] = {};
  char achUrl[256] = {};
  uint8_t abCarried2[208] = {};
  std::string strKey;
  int32_t nCarried3 = 0;
};
