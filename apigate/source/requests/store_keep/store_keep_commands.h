#pragma once
// The handlers of request group 12 (store duty); their codes are
// storekeepcmd's. Each is given the request's two parameter blocks by
// CStoreKeepInterface::Dispatch, runs on the pool worker of its request and
// reports through self.Notify.
#include <vector>

#include "apigate/sdk_records.h"
#include "core/request_codes.h"

class CStoreKeepInterface;

// The receivers and cameras a plan is created or changed with: the second
// block of 2059 and 2060, so each request sends its own lists whatever
// later calls stage.
struct PlanStagedLists {
  std::vector<SdkUserInfo> receivers;
  std::vector<SdkPlanChannelItem> channels;
};

// The plan list, a plan's receivers and its cameras (plan_lists.cpp).
void OnGetPlanListReq(CStoreKeepInterface& self, void* param1, void* param2);
void OnGetRecverListReq(CStoreKeepInterface& self, void* param1, void* param2);
void OnGetPlanChannelListReq(CStoreKeepInterface& self, void* param1, void* param2);

// Open, close, delete, create and change a plan (plan_changes.cpp).
void OnOpenPlanReq(CStoreKeepInterface& self, void* param1, void* param2);
void OnClosePlanReq(CStoreKeepInterface& self, void* param1, void* param2);
void OnDeletePlanReq(CStoreKeepInterface& self, void* param1, void* param2);
void OnCreatePlanReq(CStoreKeepInterface& self, void* param1, void* param2);
void OnModifyPlanReq(CStoreKeepInterface& self, void* param1, void* param2);

// The alarm pictures of a plan, page by page along the cursor
// (motion_pager.cpp).
void OnGetMotionListReq(CStoreKeepInterface& self, void* param1, void* param2);

// The store-duty alarm infos and their status change (alarm_infos.cpp).
void OnSendQueryAlarmReq(CStoreKeepInterface& self, void* param1, void* param2);
void OnSendModifyAlarmReq(CStoreKeepInterface& self, void* param1, void* param2);
