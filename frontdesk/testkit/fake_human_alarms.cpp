// The fake main module's human-alarm lists: one answer page per list, read
// back with its records, and the queries and plan changes as asked.
#include <string>
#include <vector>

#include "testkit/fake_hublet.h"

namespace {

// Returns 1 in every case, so a caller notices a missing page only by out staying unchanged. Index
// 0 is the one page there is, and the total decides whether it exists: with nTotal 0, nothing is
// written even if records are held.
int FakeHumanPageOut(int index, HumanAlarmPage paging, const void* records, int count, HumanAlarmPage* out) {
  if (index != 0 || !out || paging.nTotal <= 0) return 1;
  *out = paging;
  // Set after the copy, so the count and record pointer always describe the held list, whatever
  // the prepared paging had in those two fields.
  out->nCount = count;
  // The page borrows the records from the fake's own list; the pointer holds only until that list
  // reallocates or is destroyed.
  out->pRecords = records;
  return 1;
}

std::string FakeHumanText(const char* text) { return text ? text : ""; }

// Reduces the receivers to their ids in the given order; a null list gives an empty one.
std::vector<int32_t> HumanReceiverIds(const std::vector<SdkUserInfo>* users) {
  std::vector<int32_t> ids;
  if (users)
    for (const SdkUserInfo& user : *users) ids.push_back(user.dwUserId);
  return ids;
}

}  // namespace

// A null query adds no query but still adds a store text, so the two lists match index by index
// only while every query is non-null.
int FakeMain::QueryHumanAlarm(const SdkHumanAlarmQueryParam* query, const char* storeIds) {
  fakehub::RecordCall("HubletMain.QueryHumanAlarm");
  if (query) humanAlarmQueries.push_back(*query);
  humanAlarmStoreTexts.push_back(FakeHumanText(storeIds));
  return 1;
}

int FakeMain::GetHumanAlarmPage(int index, HumanAlarmPage* out) {
  return FakeHumanPageOut(index, humanAlarmPaging, humanAlarms.data(), static_cast<int>(humanAlarms.size()), out);
}

int FakeMain::QueryHumanAlarmSet(const SdkHumanAlarmSetQueryParam* query) {
  fakehub::RecordCall("HubletMain.QueryHumanAlarmSet");
  if (query) humanPlanQueries.push_back(*query);
  return 1;
}

int FakeMain::GetHumanAlarmSetPage(int index, HumanAlarmPage* out) {
  return FakeHumanPageOut(index, humanPlanPaging, humanPlans.data(), static_cast<int>(humanPlans.size()), out);
}

// Unlike the query methods, this leaves no trace in the recorded calls.
int FakeMain::GetHumanSetAliases(std::vector<std::string>* out) {
  if (out) *out = humanAliases;
  return 1;
}

int FakeMain::QueryHumanAlarmOp(const SdkHumanAlarmOpQueryParam* query) {
  fakehub::RecordCall("HubletMain.QueryHumanAlarmOp");
  if (query) humanOpQueries.push_back(*query);
  return 1;
}

int FakeMain::GetHumanAlarmOpPage(int index, HumanAlarmPage* out) {
  return FakeHumanPageOut(index, humanOpPaging, humanOps.data(), static_cast<int>(humanOps.size()), out);
}

// State, time, user and delete changes share humanPlanChanges, which keeps their order; the first
// word tells the kind. Plans "4,5" set to state 1 give "State 4,5 1". The held plans themselves
// stay as they were.
int FakeMain::UpdateHumanAlarmSetState(const char* planIds, int state) {
  fakehub::RecordCall("HubletMain.UpdateHumanAlarmSetState");
  humanPlanChanges.push_back("State " + FakeHumanText(planIds) + " " + std::to_string(state));
  return 1;
}

int FakeMain::UpdateHumanAlarmSetTime(const char* planIds, const char* executeTime) {
  fakehub::RecordCall("HubletMain.UpdateHumanAlarmSetTime");
  humanPlanChanges.push_back("Time " + FakeHumanText(planIds) + " " + FakeHumanText(executeTime));
  return 1;
}

int FakeMain::UpdateHumanAlarmSetUser(const char* planIds, const char* userIds) {
  fakehub::RecordCall("HubletMain.UpdateHumanAlarmSetUser");
  humanPlanChanges.push_back("User " + FakeHumanText(planIds) + " " + FakeHumanText(userIds));
  return 1;
}

int FakeMain::DeleteHumanAlarmSet(const char* planIds) {
  fakehub::RecordCall("HubletMain.DeleteHumanAlarmSet");
  humanPlanChanges.push_back("Delete " + FakeHumanText(planIds));
  return 1;
}

// A null plan is skipped, while cameras and receivers get an entry on each call, empty for null.
// The three lists therefore line up only when the plan is given.
int FakeMain::AddHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                               const std::vector<SdkUserInfo>* users) {
  fakehub::RecordCall("HubletMain.AddHumanAlarmSet");
  if (plan) addedHumanPlans.push_back(*plan);
  addedHumanCameras.push_back(devices ? *devices : std::vector<SdkHumanAlarmSetDevice>{});
  addedHumanReceivers.push_back(HumanReceiverIds(users));
  return 1;
}

// The devices are not kept, so a changed camera choice cannot be read back here; only the plan and
// the receiver ids can.
int FakeMain::UpdateHumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>*,
                                  const std::vector<SdkUserInfo>* users) {
  fakehub::RecordCall("HubletMain.UpdateHumanAlarmSet");
  if (plan) updatedHumanPlans.push_back(*plan);
  updatedHumanReceivers.push_back(HumanReceiverIds(users));
  return 1;
}

int FakeMain::GetHumanSetDevices(std::vector<SdkHumanAlarmSetDevice>* out) {
  fakehub::RecordCall("HubletMain.GetHumanSetDevices");
  if (out) *out = humanSetDevices;
  return static_cast<int>(humanSetDevices.size());
}

int FakeMain::GetHumanSetUsers(std::vector<SdkUserInfo>* out) {
  fakehub::RecordCall("HubletMain.GetHumanSetUsers");
  if (out) *out = humanSetUsers;
  return static_cast<int>(humanSetUsers.size());
}
