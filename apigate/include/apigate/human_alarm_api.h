#pragma once
// Human alarms (request group 1, CHumanAlarmInterface): the alarm overview,
// list, handling and handling record; the guard plans of the stores; one
// alarm's information, the plan stores, the stores with alarms and the
// operation log; the store managers.
//
// Every posting export copies its arguments into its request, queues it (an
// older request of the same kind is never dropped) and returns 0, or -1 when
// the manager cannot be created or a record it needs is null. A null text is
// taken as empty. Results arrive through the notify callback on a pool
// worker (sdk_result.h) as an SdkResult and, where a result id says so, one
// flat extra block (human_alarm_records.h).
#include <string>
#include <vector>

#include "apigate/export.h"
#include "apigate/human_alarm_records.h"

extern "C" {
APIGATE_API int Sdk_Get_HumanAlarmCount();
// `storeIds` as the service takes them (decimal ids joined by ","); empty or
// null: every store.
APIGATE_API int Sdk_Query_HumanAlarm(const SdkHumanAlarmQueryParam* query, const char* storeIds);
// Handles the alarms named by `alarmIds` (ids joined by ",").
APIGATE_API int Sdk_Deal_HumanAlarm(const std::string& alarmIds, const SdkHumanAlarmDeal* deal);
APIGATE_API int Sdk_Look_HumanAlarm_Deal(int alarmId);

APIGATE_API int Sdk_Query_HumanAlarmSet(const SdkHumanAlarmSetQueryParam* query);
// The devices and receivers are staged in the manager (a null or empty list
// stages none and leaves what is staged); the request sends what is staged
// then, whatever later calls stage.
APIGATE_API int Sdk_Add_HumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                                      const std::vector<SdkUserInfo>* users);
APIGATE_API int Sdk_Update_HumanAlarmSet(const SdkHumanAlarmSet* plan,
                                         const std::vector<SdkHumanAlarmSetDevice>* devices,
                                         const std::vector<SdkUserInfo>* users);
// Plan ids joined by ",".
APIGATE_API int Sdk_Delete_HumanAlarmSet(const char* planIds);
APIGATE_API int Sdk_Update_HumanAlarmSet_State(const char* planIds, int state);
// `executeTime`: a JSON list of {"s_tm","e_tm"} ranges ("hh:mm").
APIGATE_API int Sdk_Update_HumanAlarmSet_Time(const char* planIds, const char* executeTime);
// `userIds`: receiver ids joined by ",".
APIGATE_API int Sdk_Update_HumanAlarmSet_User(const char* planIds, const char* userIds);
// Hands over the aliases, devices and receivers of the last plan list (or
// those staged since); a list with nothing in it leaves its container as
// it is, and every list handed over is emptied. 1, or -1 without manager.
APIGATE_API int Sdk_GetHumanSetExInfo(std::vector<std::string>* aliases, std::vector<SdkHumanAlarmSetDevice>* devices,
                                      std::vector<SdkUserInfo>* users);

APIGATE_API int Sdk_Get_HumanAlarm_Info(int alarmId);
APIGATE_API int Sdk_Get_HumanAlarm_Store();
APIGATE_API int Sdk_Get_HumanState_Store();
APIGATE_API int Sdk_Query_HumanAlarmOp(const SdkHumanAlarmOpQueryParam* query);

// `tag` comes back in nExtra of the result.
APIGATE_API int Sdk_Get_Human_Store_Manager(const char* storeIds, int tag);
APIGATE_API int Sdk_Get_Human_Store_Manager2(const char* storeIds, int tag);
// Makes these managers the manager's store-manager list and sends them (the
// request keeps its own copy); -1 for a null list.
APIGATE_API int Sdk_Update_Human_Store_Manager(const std::vector<SdkHumanStoreManager>* managers, int tag);
}
