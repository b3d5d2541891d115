// Human alarms: the alarm list, the guard-plan settings and the operation
// log kept as pages of record copies, the lists of the settings answer,
// the two store-manager lists, and the plain requests of the family. Every
// handler writes its failure line when the code is not 0 and then tells
// the client.
#include <apigate/human_alarm_api.h>

#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::CodeOf;
using mainmodule::ResultOf;

uintptr_t HumanCodeParam(const SdkResult* result) { return static_cast<uintptr_t>(CodeOf(result)); }
// For the answers that report through the result's extra integer; 0 stands for both a missing
// result and an extra of 0.
uintptr_t HumanExtraParam(const SdkResult* result) { return result ? static_cast<uintptr_t>(result->nExtra) : 0; }

// The page index as the notification's wParam (-1 when none was added).
uintptr_t HumanPageParam(int index) { return static_cast<uintptr_t>(static_cast<intptr_t>(index)); }

// The page of a successful answer with a block; -1 otherwise.
int AddHumanPage(HumanAlarmPages& pages, void* data, void* extra, size_t recordSize) {
  if (CodeOf(ResultOf(data)) != 0 || !data) return -1;
  // One page type holds alarms, plans and log entries alike, so the record size must fit the pages
  // it is added to: SdkHumanAlarmInfo for m_alarmPages, SdkHumanAlarmSet for m_settingPages and
  // SdkHumanAlarmOp for m_opLogPages.
  return pages.Add(static_cast<const SdkPageHeader*>(extra), recordSize);
}

// The managers of a successful answer: a count, then that many records.
void AppendHumanManagers(std::vector<SdkHumanStoreManager>& list, void* data, void* extra) {
  if (CodeOf(ResultOf(data)) != 0 || !extra) return;
  const auto* count = static_cast<const int32_t*>(extra);
  // The count comes with the answer, so it is bounded before any record is read. A count of 0 or
  // below, or above the limit, adds nothing, and the client is still notified.
  if (*count <= 0 || *count > kHumanAlarmMaxRecords) return;
  // The records start right after the four-byte count, so a count of 3 takes three records from
  // byte 4 on.
  const auto* first = reinterpret_cast<const SdkHumanStoreManager*>(count + 1);
  // Appends rather than replaces, so several answers add up; the request methods clear the list,
  // which keeps earlier managers out.
  list.insert(list.end(), first, first + *count);
}

}  // namespace

// The pages and the three lists belong to one settings query and are filled together in
// OnQueryHumanSetRsp, so they are cleared together too; otherwise old aliases, devices or users
// would be read beside new plans.
void CMain::ClearHumanSettings() {
  m_settingPages.Clear();
  m_planAliases.clear();
  m_planDevices.clear();
  m_planUsers.clear();
}

// Drops what the queries have gathered without telling the client. A page number from an earlier
// notification must not be used after this.
void CMain::ForgetHumanAlarms() {
  m_alarmPages.Clear();
  m_opLogPages.Clear();
  ClearHumanSettings();
  m_managers.clear();
  m_managers2.clear();
}

// The 1 says only that the request was made, not that posting it worked; the outcome comes with
// WM_HUB_HUMAN_ALARM_COUNT_RSP.
int CMain::GetHumanAlarmCount() {
  Sdk_Get_HumanAlarmCount();
  return 1;
}

int CMain::DealHumanAlarm(const char* alarmIds, const SdkHumanAlarmDeal* deal) {
  // A null id list goes out as an empty string, while deal is passed on as it is, null included.
  return Sdk_Deal_HumanAlarm(alarmIds ? alarmIds : "", deal);
}

int CMain::LookHumanAlarmDeal(int alarmId) { return Sdk_Look_HumanAlarm_Deal(alarmId); }

// Each successful answer adds a page, so the old ones are cleared before asking. An index told for
// an earlier query must not be used from here on.
int CMain::QueryHumanAlarm(const SdkHumanAlarmQueryParam* query, const char* storeIds) {
  m_alarmPages.Clear();
  Sdk_Query_HumanAlarm(query, storeIds);
  return 1;
}

// The index is the wParam of WM_HUB_QUERY_HUMAN_ALARM_RSP. The outcome of the lookup is dropped
// and 1 returned either way, so the caller has to judge by what is in the page.
int CMain::GetHumanAlarmPage(int index, HumanAlarmPage* out) {
  m_alarmPages.Get(index, out);
  return 1;
}

// Clears the lists as well as the pages, so GetHumanSetAliases, GetHumanSetDevices and
// GetHumanSetUsers give empty lists until the answer is in.
int CMain::QueryHumanAlarmSet(const SdkHumanAlarmSetQueryParam* query) {
  ClearHumanSettings();
  Sdk_Query_HumanAlarmSet(query);
  return 1;
}

int CMain::GetHumanAlarmSetPage(int index, HumanAlarmPage* out) {
  m_settingPages.Get(index, out);
  return 1;
}

int CMain::GetHumanSetAliases(std::vector<std::string>* out) {
  if (out) *out = m_planAliases;
  return 1;
}

int CMain::GetHumanSetDevices(std::vector<SdkHumanAlarmSetDevice>* out) {
  if (out) *out = m_planDevices;
  return 1;
}

int CMain::GetHumanSetUsers(std::vector<SdkUserInfo>* out) {
  if (out) *out = m_planUsers;
  return 1;
}

// Leaves the held pages alone, so they still show the deleted plans until QueryHumanAlarmSet is
// called again. The same goes for the update and add requests below.
int CMain::DeleteHumanAlarmSet(const char* planIds) { return Sdk_Delete_HumanAlarmSet(planIds); }

int CMain::UpdateHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                               const std::vector<SdkUserInfo>* users) {
  return Sdk_Update_HumanAlarmSet(plan, devices, users);
}

int CMain::UpdateHumanAlarmSetState(const char* planIds, int state) {
  return Sdk_Update_HumanAlarmSet_State(planIds, state);
}

int CMain::UpdateHumanAlarmSetTime(const char* planIds, const char* executeTime) {
  return Sdk_Update_HumanAlarmSet_Time(planIds, executeTime);
}

int CMain::UpdateHumanAlarmSetUser(const char* planIds, const char* userIds) {
  return Sdk_Update_HumanAlarmSet_User(planIds, userIds);
}

int CMain::AddHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                            const std::vector<SdkUserInfo>* users) {
  return Sdk_Add_HumanAlarmSet(plan, devices, users);
}

int CMain::GetHumanAlarmInfo(int alarmId) { return Sdk_Get_HumanAlarm_Info(alarmId); }
int CMain::GetHumanAlarmStore() { return Sdk_Get_HumanAlarm_Store(); }
int CMain::GetHumanStateStore() { return Sdk_Get_HumanState_Store(); }

// The log has its own pages, so this query leaves the alarm list and the settings standing.
int CMain::QueryHumanAlarmOp(const SdkHumanAlarmOpQueryParam* query) {
  m_opLogPages.Clear();
  Sdk_Query_HumanAlarmOp(query);
  return 1;
}

int CMain::GetHumanAlarmOpPage(int index, HumanAlarmPage* out) {
  m_opLogPages.Get(index, out);
  return 1;
}

int CMain::GetHumanStoreManagerData(std::vector<SdkHumanStoreManager>* out) {
  if (out) *out = m_managers;
  return 0;
}

// Cleared first because the answer handler appends. GetHumanStoreManager2 fills a list of its own,
// so both requests can be out at the same time without mixing their records.
int CMain::GetHumanStoreManager(const char* storeIds, int tag) {
  m_managers.clear();
  Sdk_Get_Human_Store_Manager(storeIds, tag);
  return 1;
}

int CMain::GetHumanStoreManagerData2(std::vector<SdkHumanStoreManager>* out) {
  if (out) *out = m_managers2;
  return 0;
}

int CMain::GetHumanStoreManager2(const char* storeIds, int tag) {
  m_managers2.clear();
  Sdk_Get_Human_Store_Manager2(storeIds, tag);
  return 1;
}

int CMain::UpdateHumanStoreManager(const std::vector<SdkHumanStoreManager>* managers, int tag) {
  Sdk_Update_Human_Store_Manager(managers, tag);
  return 1;
}

int CMain::OnGetHumanAlarmCountRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHumanAlarmCountRsp] get humanalarm count failed");
  // wParam is the result pointer itself, not its code as in OnDealHumanAlarmRsp, so the client has
  // to read the code through it.
  mainmodule::Notify(WM_HUB_HUMAN_ALARM_COUNT_RSP, AsParam(data), AsParam(extra));
  return 0;
}

int CMain::OnQueryHumanAlarmRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnQueryHumanAlarmRsp] query humanalarm failed");
  const int page = AddHumanPage(m_alarmPages, data, extra, sizeof(SdkHumanAlarmInfo));
  // wParam is taken up by the page index, so the failure code reaches only the log; the client
  // sees -1 without the reason.
  mainmodule::Notify(WM_HUB_QUERY_HUMAN_ALARM_RSP, HumanPageParam(page), 0);
  return 0;
}

int CMain::OnDealHumanAlarmRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnDealHumanAlarmRsp] deal humanalarm failed");
  mainmodule::Notify(WM_HUB_DEAL_HUMAN_ALARM_RSP, HumanCodeParam(ResultOf(data)), AsParam(extra));
  return 0;
}

int CMain::OnLookHumanAlarmDealRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnLookHumanAlarmDealRsp] look humanalarm failed");
  mainmodule::Notify(WM_HUB_LOOK_HUMAN_ALARM_DEAL_RSP, HumanCodeParam(ResultOf(data)), AsParam(extra));
  return 0;
}

int CMain::OnQueryHumanSetRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG_FAILURE(result, "[OnQueryHumanSetRsp] query humanalarm failed");
  const int page = AddHumanPage(m_settingPages, data, extra, sizeof(SdkHumanAlarmSet));
  // Fetched before the notification, since the client may read the lists from inside it. This goes
  // by the result alone, so the lists can be filled even when no page was added and wParam is -1.
  if (result && CodeOf(result) == 0) Sdk_GetHumanSetExInfo(&m_planAliases, &m_planDevices, &m_planUsers);
  mainmodule::Notify(WM_HUB_QUERY_HUMAN_SET_RSP, HumanPageParam(page), 0);
  return 0;
}

int CMain::OnDeleteHumanSetRsp(void* data, void*) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnDeleteHumanSetRsp] delete humanalarm failed");
  mainmodule::Notify(WM_HUB_DELETE_HUMAN_SET_RSP, HumanCodeParam(ResultOf(data)), 0);
  return 0;
}

int CMain::OnUpdateHumanSetRsp(void* data, void*) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnUpdateHumanSetRsp] update humanalarm failed");
  mainmodule::Notify(WM_HUB_UPDATE_HUMAN_SET_RSP, HumanCodeParam(ResultOf(data)), 0);
  return 0;
}

int CMain::OnUpdateHumanSetStateRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG_FAILURE(result, "[OnUpdateHumanSetStateRsp] update humanalarm failed");
  mainmodule::Notify(WM_HUB_UPDATE_HUMAN_SET_STATE_RSP, HumanCodeParam(result), HumanExtraParam(result));
  return 0;
}

int CMain::OnUpdateHumanSetTimeRsp(void* data, void*) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnUpdateHumanSetTimeRsp] update humanalarm failed");
  mainmodule::Notify(WM_HUB_UPDATE_HUMAN_SET_TIME_RSP, HumanCodeParam(ResultOf(data)), 0);
  return 0;
}

int CMain::OnUpdateHumanSetUserRsp(void* data, void*) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnUpdateHumanSetUserRsp] update humanalarm failed");
  mainmodule::Notify(WM_HUB_UPDATE_HUMAN_SET_USER_RSP, HumanCodeParam(ResultOf(data)), 0);
  return 0;
}

int CMain::OnAddHumanSetRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG_FAILURE(result, "[OnAddHumanSetRsp] add humanalarm failed");
  mainmodule::Notify(WM_HUB_ADD_HUMAN_SET_RSP, HumanCodeParam(result), HumanExtraParam(result));
  return 0;
}

int CMain::OnGetHumanAlarmInfoRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHumanAlarmInfoRsp] get humanalarm info failed");
  mainmodule::Notify(WM_HUB_HUMAN_ALARM_INFO_RSP, HumanCodeParam(ResultOf(data)), AsParam(extra));
  return 0;
}

int CMain::OnGetHumanAlarmStoreRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHumanAlarmStoreRsp] get humanalarm info failed");
  mainmodule::Notify(WM_HUB_HUMAN_ALARM_STORE_RSP, HumanCodeParam(ResultOf(data)), AsParam(extra));
  return 0;
}

int CMain::OnGetHumanStateStoreRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHumanStateStoreRsp] get humanalarm info failed");
  mainmodule::Notify(WM_HUB_HUMAN_STATE_STORE_RSP, HumanCodeParam(ResultOf(data)), AsParam(extra));
  return 0;
}

int CMain::OnQueryHumanOpRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnQueryHumanOpRsp] query humanalarm failed");
  const int page = AddHumanPage(m_opLogPages, data, extra, sizeof(SdkHumanAlarmOp));
  mainmodule::Notify(WM_HUB_QUERY_HUMAN_OP_RSP, HumanPageParam(page), 0);
  return 0;
}

int CMain::OnGetHumanStoreManagerRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHumanStoreManagerRsp] get humanstore manager failed");
  // The managers are stored before the notification, so the client can call
  // GetHumanStoreManagerData from inside it. A refused count adds nothing and does not change the
  // result whose pointer is passed on.
  AppendHumanManagers(m_managers, data, extra);
  mainmodule::Notify(WM_HUB_HUMAN_STORE_MANAGER_RSP, AsParam(data), 0);
  return 0;
}

int CMain::OnGetHumanStoreManagerRsp2(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetHumanStoreManagerRsp2] get humanstore manager failed");
  AppendHumanManagers(m_managers2, data, extra);
  mainmodule::Notify(WM_HUB_HUMAN_STORE_MANAGER2_RSP, AsParam(data), 0);
  return 0;
}

// The held managers are not changed by an update; ask again with GetHumanStoreManager or
// GetHumanStoreManager2 to read the new state.
int CMain::OnUpdateHumanStoreManageRsp(void* data, void*) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnUpdateHumanStoreManageRsp] update StoreManage failed");
  mainmodule::Notify(WM_HUB_UPDATE_HUMAN_STORE_MANAGER_RSP, AsParam(data), 0);
  return 0;
}
