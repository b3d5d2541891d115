#pragma once
// Records of the store-inspection requests: templates, counts, tasks and the
// people lists. Plain records keep their byte layout; records holding text
// objects or lists are copied member by member.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "apigate/sdk_records.h"

// One template's head.
struct ExamTemplateInfo {
  int32_t nOwnerId;  // mission id when the template came with a task
  int32_t nTemplateId;
  int32_t nValueType;  // 3: red-line scoring
  int32_t nItemCount;
  int32_t nAutoId;
  int32_t nUserId;
  char achHash[64];
  char achTitle[128];
  char achCreateTime[64];
  char achUpdateTime[64];
  char achLastExamineTime[64];
  int32_t nIsDefaultZero;
  int32_t nIsLinkEventAudit;
  int32_t nIsUpSource;
};
static_assert(sizeof(ExamTemplateInfo) == 420);
static_assert(offsetof(ExamTemplateInfo, achHash) == 24);
static_assert(offsetof(ExamTemplateInfo, achTitle) == 88);
static_assert(offsetof(ExamTemplateInfo, achLastExamineTime) == 344);
static_assert(offsetof(ExamTemplateInfo, nIsUpSource) == 416);

// The total of an inspection count; the caller's values travel unchanged.
struct SdkExamCountInfo {
  int32_t nQueryType;
  int32_t nSecond;
  int32_t nTotalCount;
  int32_t anCallerValues[3];
};
static_assert(sizeof(SdkExamCountInfo) == 24);

// The record reported with a saved inspection.
struct SdkStoreExamResult {
  int32_t nStoreId;
  int32_t nTemplateId;
  char achTitle[128];
  uint8_t abReserved[12];
};
static_assert(sizeof(SdkStoreExamResult) == 148);

// One task of the task-list page.
struct SdkExamTaskItem {
  int32_t nMissionId = 0;
  std::string strTitle;
  std::string strStartTime;
  std::string strEndTime;
  std::string strCycle;
  int32_t nFrequency = 0;
  int32_t nStoreCount = 0;
  int32_t nExamineStoreCount = 0;
  int32_t nExamineCount = 0;
  int32_t nAllCount = 0;
  int32_t nExceedStatus = 0;
};

struct SdkExamTaskPage {
  int32_t nPageCount = 0;
  int32_t nCurrentCount = 0;
  int32_t nTotalCount = 0;
  int32_t nPrevPage = 0;
  int32_t nCurrentPage = 0;
  int32_t nNextPage = 0;
  std::vector<SdkExamTaskItem> vecTasks;
};
// The size the task-list result gives for its page record.
inline constexpr int kExamTaskPageNotifiedBytes = 40;

// One role of a people list and its users.
struct SdkExamUserGroup {
  int32_t nReserved = 0;
  int32_t nRoleId = 0;
  uint8_t abReserved[16] = {};
  char achRoleName[256] = {};
  std::list<SdkUserInfo> lstUsers;
};

// The record of the three people lists: the caller's tag and the groups.
struct SdkExamUserListInfo {
  int32_t nTag = 0;
  std::list<SdkExamUserGroup> lstGroups;
};

// What a save request carries besides the inspection record: its template
// and its own copies of the items, pictures and assessor ids, so a later
// save cannot change the lists of one still waiting in the queue.
struct ExamSaveRequest {
  ExamTemplateInfo stTemplate{};
  std::vector<SdkExamItem> vecItems;
  std::vector<ExamPicture> vecPictures;
  std::vector<int32_t> vecAssessorIds;
};

// One picture of an inspection item in the inspection's details.
struct SdkExamItemPicture {
  int64_t nExaminePicId = 0;
  int32_t nChannelId = 0;
  int32_t nPicId = 0;
  int32_t nDeviceAutoId = 0;
  char achFileName[64] = {};
  char achUrl[260] = {};
  char achVideoUrl[260] = {};
  char achExtra[512] = {};
  // When a snapshot was taken (seconds since 1970); 0 when not known.
  int64_t nScreenshotTime = 0;
};

// One check item and its result in the inspection's details.
struct SdkExamResultItem {
  int32_t nScoreEmpty = 0;
  float fScore = 0;
  float fTotalScore = 0;
  int32_t nIgnore = 0;
  int32_t nCategoryId = 0;
  int32_t nItemId = 0;
  int32_t nState = 1;
  int32_t nValueType = 0;
  int32_t nEventId = -1;
  int32_t nItemType = 0;
  int32_t nRedLine = 0;
  int32_t nRedScope = 0;
  float fRedLimit = 0;
  int32_t nEventStatus = 0;
  int32_t nSeriousType = 0;
  std::list<SdkExamItemPicture> lstPictures;
  std::string strText1;
  std::string strText2;
  char achRemark[2048] = {};
  char achTitle[2048] = {};
  char achCategoryTitle[1024] = {};
  char achExplanation[2048] = {};
  char achCriterionImages[3][260] = {};
  int32_t nCriterionImageCount = 0;
  int32_t nReserved = 0;
};

struct SdkExamCategory {
  char achTitle[1024] = {};
  int32_t nItemType = 0;
  int32_t nRedLine = 0;
  int32_t nRedScope = 0;
  std::list<SdkExamResultItem> lstItems;
};

struct SdkExamVideo {
  int64_t nExaminePicId = 0;
  char achUrl[512] = {};
};

inline constexpr int kExamAuditorSlots = 5;

// The details of one inspection or draft.
struct SdkStoreExamDetail {
  int32_t nStoreId = 0;
  char achStoreName[128] = {};
  char achStoreCode[128] = {};
  float fScore = 0;
  float fTotalScore = 0;
  int32_t nItemCount = 0;
  int32_t nFullMark = 0;
  int32_t nIgnoreItemCount = 0;
  int32_t nPicItemCount = 0;
  int32_t nStartExamine = 0;
  int32_t nEndExamine = 0;
  int32_t nCreateTime = 0;
  int32_t nMissionId = 0;
  int32_t nExamineId = 0;
  int32_t nDraftId = 0;
  int32_t nTemplateId = 0;
  int32_t nVideoType = 0;
  int32_t nKind = 0;
  int32_t nValueType = 0;
  char achHash[32] = {};
  char achAuditorName[128] = {};
  char achInspectorName[128] = {};
  char achMissionTitle[128] = {};
  char achTitle[128] = {};
  int32_t nPlatform = 0;
  int32_t nIntScore = 0;
  int32_t nIsLinkEventAudit = 0;
  int32_t nIsUpSource = 0;
  int32_t nAuditType = -1;
  int32_t nLastDenyLevel = 0;
  int32_t nAuditLevel = 0;
  char achAuditUserNames[kExamAuditorSlots][128] = {};
  char achAuditRealNames[kExamAuditorSlots][128] = {};
  int32_t anAuditStatus[kExamAuditorSlots] = {};
  char achAuditRoleNames[kExamAuditorSlots][128] = {};
  int32_t nMayAudit = 0;
  std::list<SdkExamCategory> lstCategories;
  std::list<SdkExamVideo> lstVideos;
  std::list<SdkExamVideo> lstUnused;
  std::list<SdkUserInfo> lstAssessors;
};

// One page of inspections as the paged record request reports it.
struct SdkStoreExamPage {
  int32_t nTotalCount = 0;
  int32_t nCurrentPage = 0;
  int32_t nNextPage = 0;
  int32_t nPageCount = 0;
  int32_t nPages = 0;
  std::vector<SdkStoreExamInfo> vecItems;
};

// One template with its categories and check items.
struct SdkExamTemplateDetail {
  ExamTemplateInfo stHead{};
  std::vector<SdkExamItem> vecCategories;
  std::vector<SdkExamItem> vecItems;
};
// The size the template-details result gives for its record.
inline constexpr int kExamTemplateDetailNotifiedBytes = 452;
// The size the task and template-list results give for SdkExamPageInfo.
inline constexpr int kExamPageInfoNotifiedBytes = 52;

// One store of an inspection task.
struct SdkExamTaskStore {
  int32_t nMissionId;
  int32_t nStoreId;
  int32_t nStoreCode;
  char achStoreName[128];
};
static_assert(sizeof(SdkExamTaskStore) == 140);
