#pragma once
// Store duty (request group 12, CStoreKeepInterface): the anti-theft plans of
// the plan service, the alarm pictures of a plan paged by cursor, a plan's
// receivers and cameras, and the store-duty alarm infos of the base service.
//
// Every export copies its arguments into its request, queues it (an older
// request of the same kind is never dropped) and returns 0, or -1 when the
// manager cannot be created. Results arrive through the notify callback on
// a pool worker (sdk_result.h). Sdk_Create_Plan and Sdk_Modify_Plan are
// declared in apigate.h.
//
// The plan service is reached at the address of `[service]
// plan_service_base_url` of the service settings file, not through the
// domain table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "apigate/alarm_records.h"
#include "apigate/export.h"

// One plan: an item of the plan list, the parameter of create and modify
// (store or plan id and the daily window), the extra record of the modify
// result. Times of day are "hh:mm:ss".
struct SdkPlanInfo {
  int32_t nPlanId;
  int32_t nStoreId;
  int32_t nUserId;
  char achStartTime[64];
  char achEndTime[64];  // a window across midnight ends the next day
  int32_t nPlanStatus;
  char achCreateTime[64];
  int32_t nCount;
  char achScreenshotTime[64];
  char achStoreName[128];
  int32_t nPicBAutoId;
  int32_t nPicId;
  char achPicUploadTime[64];
  char achReserved[64];
  char achPicUrl[512];
};
static_assert(sizeof(SdkPlanInfo) == 1052);
static_assert(offsetof(SdkPlanInfo, achStartTime) == 12);
static_assert(offsetof(SdkPlanInfo, achEndTime) == 76);
static_assert(offsetof(SdkPlanInfo, nPlanStatus) == 140);
static_assert(offsetof(SdkPlanInfo, achStoreName) == 276);
static_assert(offsetof(SdkPlanInfo, achPicUrl) == 540);

// One alarm picture of a plan.
struct SdkMotionInfo {
  char achCreateTime[64];
  char achLastUpdateTime[64];
  char achScreenshotTime[64];
  char achPicUploadTime[64];
  int32_t nId;
  int32_t nBAutoId;
  int32_t nPlanId;
  int32_t nStoreId;
  int32_t nPropertyId;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  int32_t nPicId;
  char achPicUrl[512];
  char achAlias[376];  // the camera's name
};
static_assert(sizeof(SdkMotionInfo) == 1176);
static_assert(offsetof(SdkMotionInfo, nId) == 256);
static_assert(offsetof(SdkMotionInfo, achPicUrl) == 288);
static_assert(offsetof(SdkMotionInfo, achAlias) == 800);

// The parameter of the alarm pager (command 2053).
struct SdkMotionListParam {
  int32_t nPlanId;
  int32_t nPageIndex;  // the caller's counter of the first page fetched
  int32_t nReserved;
  int32_t nStartCursor;  // 0: the newest page
  int32_t nMaxPages;     // pages fetched at most by this request
  SdkMotionInfo stUnused;
};
static_assert(sizeof(SdkMotionListParam) == 1196);

// One page of a plan's alarms (extra record of SDKMSG_GET_MOTION_LIST2). It
// holds a list, so a receiver copies it member by member during the call.
struct SdkMotionPage {
  int32_t nPlanId = 0;
  int32_t nPageIndex = 0;
  int32_t nCursor = 0;      // the cursor this page was fetched with
  int32_t nNextCursor = 0;  // -1: the plan has no later page
  std::vector<SdkMotionInfo> items;
};

enum StoreKeepResultId : int {
  SDKMSG_GET_PLAN_LIST = 2364,               // nCode; then (code 0) the items and the end
  SDKMSG_GET_PLAN_LIST_ITEM = 2365,          // one SdkPlanInfo as data
  SDKMSG_GET_PLAN_LIST_END = 2366,           // no data
  SDKMSG_GET_MOTION_LIST = 2367,             // one page's result, nExtra the plan id
  SDKMSG_GET_MOTION_LIST2 = 2368,            // the same result, extra the SdkMotionPage
  SDKMSG_GET_MOTION_LIST3 = 2369,            // a page without alarms ends the run
  SDKMSG_GET_RECV_USER_LIST = 2370,          // nCode; then the receivers and the end
  SDKMSG_GET_RECV_USER_LIST_ITEM = 2371,     // one SdkUserInfo as data
  SDKMSG_GET_RECV_USER_LIST_END = 2372,      // no data
  SDKMSG_GET_PLAN_CHANNEL_LIST = 2373,       // nCode, nExtra the plan id
  SDKMSG_GET_PLAN_CHANNEL_LIST_ITEM = 2374,  // one SdkPlanChannelItem as data
  SDKMSG_GET_PLAN_CHANNEL_LIST2 = 2375,      // the result of 2373 again, closing the list
  SDKMSG_GET_OPEN_PLAN = 2376,               // nExtra the plan id
  SDKMSG_GET_CLOSE_PLAN = 2377,
  SDKMSG_GET_DELETE_PLAN = 2378,
  SDKMSG_CREATE_PLAN = 2379,
  SDKMSG_MODIFY_PLAN = 2380,     // extra the request's SdkPlanInfo once an answer arrived
  SDKMSG_SEND_ALARM_INFO = 2427,   // nCode as the service sent it, nExtra the status
  SDKMSG_SEND_ALARM_INFO2 = 2428,  // the same result, extra one SdkAlarmInfoItem
  SDKMSG_SEND_ALARM_INFO3 = 2429,  // the same result, closing the list
  SDKMSG_MODIFY_ALARM_INFO = 2430,  // achReserved the id list (cut to the field)
};

extern "C" {
APIGATE_API int Sdk_Get_Plan_List();
// Pages through the alarms of a plan from `startCursor` (0: the newest), at
// most `maxPages` pages; the caller goes on with the last page's next cursor.
APIGATE_API int Sdk_Get_Motion_List2(int planId, int pageIndex, int maxPages, int startCursor);
// The newest page of a plan's alarms (Sdk_Get_Motion_List2(planId, 0, 1, 0)).
APIGATE_API int Sdk_Get_Motion_List(int planId);
APIGATE_API int Sdk_Get_Recv_User_List(int planId);
APIGATE_API int Sdk_Get_Plan_Channel_List(int planId);
APIGATE_API int Sdk_Get_Open_Plan(int planId);
APIGATE_API int Sdk_Get_Close_Plan(int planId);
APIGATE_API int Sdk_Get_Delete_Plan(int planId);
// One page of store-duty alarm infos; -1 for a null query.
APIGATE_API int Sdk_Send_AlarmInfo(const SdkAlarmInfoParam* query);
// Sets the status of the alarms named by decimal ids joined by ",".
APIGATE_API int Sdk_Modify_AlarmInfo(const char* alarmIds, int status);
}
