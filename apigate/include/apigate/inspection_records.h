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
