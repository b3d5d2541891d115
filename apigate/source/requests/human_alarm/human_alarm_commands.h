#pragma once
// The handlers of request group 1 (human alarms); their codes are
// humanalarmcmd's. Each is given the request's two parameter blocks by
// CHumanAlarmInterface::Dispatch, runs on the pool worker of its request
// and reports through self.Notify.
#include <vector>

#include "apigate/human_alarm_records.h"
#include "core/request_codes.h"

class CHumanAlarmInterface;

// The devices and receivers a guard plan is added or changed with, as
// staged when the request was posted: the second block of 2107 and 2108, so
// a later call cannot change what a queued request sends.
struct HumanAlarmSetLists {
  std::vector<SdkHumanAlarmSetDevice> devices;
  std::vector<SdkUserInfo> users;
};

// The managers a batch edit sends, as the export was given them: the first
// block of 2119.
struct HumanStoreManagerBatch {
  std::vector<SdkHumanStoreManager> managers;
};

// The overview, the alarm list, handling and its record (alarm_requests.cpp).
void OnGetCount(CHumanAlarmInterface& self, void* param1, void* param2);
void OnQueryList(CHumanAlarmInterface& self, void* param1, void* param2);
void OnDealAlarm(CHumanAlarmInterface& self, void* param1, void* param2);
void OnLookDealAlarm(CHumanAlarmInterface& self, void* param1, void* param2);

// Guard plans (guard_plans.cpp, guard_plan_changes.cpp).
void OnQuerySetList(CHumanAlarmInterface& self, void* param1, void* param2);
void OnAddAlarmSet(CHumanAlarmInterface& self, void* param1, void* param2);
void OnUpdateAlarmSet(CHumanAlarmInterface& self, void* param1, void* param2);
void OnDeleteAlarmSet(CHumanAlarmInterface& self, void* param1, void* param2);
void OnUpdateAlarmSetState(CHumanAlarmInterface& self, void* param1, void* param2);
void OnUpdateAlarmSetTime(CHumanAlarmInterface& self, void* param1, void* param2);
void OnUpdateAlarmSetUser(CHumanAlarmInterface& self, void* param1, void* param2);

// One alarm, the plan stores, the stores with alarms, the operation log
// (human_lookups.cpp).
void OnGetHumanAlarmInfo(CHumanAlarmInterface& self, void* param1, void* param2);
void OnGetHumanAlarmStore(CHumanAlarmInterface& self, void* param1, void* param2);
void OnGetHumanStateStore(CHumanAlarmInterface& self, void* param1, void* param2);
void OnQueryOpList(CHumanAlarmInterface& self, void* param1, void* param2);

// Store managers (store_managers.cpp).
void OnGetHumanStoreManager(CHumanAlarmInterface& self, void* param1, void* param2);
void OnGetHumanStoreManager2(CHumanAlarmInterface& self, void* param1, void* param2);
void OnUpdateHumanStoreManager(CHumanAlarmInterface& self, void* param1, void* param2);
