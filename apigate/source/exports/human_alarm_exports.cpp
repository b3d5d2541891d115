// The exports of the human alarms (group 1): each copies its arguments into
// the blocks of one message and posts it without dropping an older request
// of the same command. A guard plan goes with the devices and receivers
// staged when it was posted, a batch edit with its own managers; the
// manager keeps the staged lists and the managers as well.
#include <string>
#include <utility>
#include <vector>

#include "apigate/event_records.h"
#include "apigate/human_alarm_api.h"
#include "exports/export_support.h"
#include "requests/human_alarm/human_alarm_commands.h"

// Posts the requests about human alarms and guard plans, and hands the manager's staged lists back
// to the caller. Plans pass through PostGuardPlan, which stages the given devices and users in
// CMainManager and sends a snapshot of what is then staged. Sdk_GetHumanSetExInfo posts nothing
// and takes those same lists out of the manager, so the order of these calls decides what a later
// plan is sent with. The checks here stop the build if the deal record no longer fits the byte
// layout that the request code counts on.
static_assert(sizeof(SdkHumanAlarmDeal) == kHumanAlarmDealBytes);
static_assert(offsetof(SdkHumanAlarmDeal, event_id) == kHumanAlarmDealEventIdOffset);
static_assert(sizeof(SdkHumanAlarmDeal::event_id) == kHumanAlarmDealEventIdBytes);

namespace {

constexpr bool kHumanAlarmKeeps = false;

template <typename BuildBlocks>
int PostHumanAlarm(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kHumanAlarm, command, kHumanAlarmKeeps, build);
}

// A null text becomes an empty one, so the block is present either way and a handler can't tell
// the two apart. Exports that use it therefore post on a null text instead of refusing it.
void* HumanTextBlock(const char* text) { return NewTextBlock(text != nullptr ? text : ""); }

// Stages the call's lists (the first entry of a list empties it; an empty
// or null list stages nothing) and returns what is staged now: the lists
// the request sends.
HumanAlarmSetLists StageGuardLists(const std::vector<SdkHumanAlarmSetDevice>* devices,
                                   const std::vector<SdkUserInfo>* users) {
  // Without a manager the lists stay empty and the request still goes out with them.
  HumanAlarmSetLists lists;
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return lists;
  // With three devices, the first empties the staged list and is added, and the other two are
  // appended. With none, the loop doesn't run, so devices staged by an earlier call stay and are
  // sent with this plan.
  for (size_t i = 0; devices != nullptr && i < devices->size(); ++i) manager->AddAlarmSetDevice((*devices)[i], i == 0);
  for (size_t i = 0; users != nullptr && i < users->size(); ++i) manager->AddAlarmSetUser((*users)[i], i == 0);
  // Passing false leaves the lists staged, where HandOver passes true to take them. Both are read
  // after the loops so that they include the entries just added.
  manager->GetAlarmSetDevices(&lists.devices, false);
  manager->GetAlarmSetUsers(&lists.users, false);
  return lists;
}

int PostGuardPlan(int command, const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                  const std::vector<SdkUserInfo>* users) {
  if (plan == nullptr) return -1;
  return PostHumanAlarm(command, [&] {
    // Staging happens inside the builder, after the null test, so a refused plan leaves the staged
    // lists as they were. The lists own vectors and can't be sent as raw bytes, so they go as an
    // object block.
    return Blocks{RecordBlock(plan), NewObjectBlock(StageGuardLists(devices, users))};
  });
}

int PostStoreManagerQuery(int command, const char* storeIds, int tag) {
  return PostHumanAlarm(command, [&] { return Blocks{HumanTextBlock(storeIds), NewIntBlock(tag)}; });
}

// Takes a manager list into `out` when the caller gave a container.
template <typename T>
void HandOver(CMainManager* manager, int (CMainManager::*take)(std::vector<T>*, bool), std::vector<T>* out) {
  if (out != nullptr) (manager->*take)(out, true);
}

}  // namespace

extern "C" {

int Sdk_Get_HumanAlarmCount() {
  return PostHumanAlarm(humanalarmcmd::kGetCount, [] { return Blocks{}; });
}

int Sdk_Query_HumanAlarm(const SdkHumanAlarmQueryParam* query, const char* storeIds) {
  if (query == nullptr) return -1;
  return PostHumanAlarm(humanalarmcmd::kQueryList, [&] {
    return Blocks{RecordBlock(query), HumanTextBlock(storeIds)};
  });
}

int Sdk_Deal_HumanAlarm(const std::string& alarmIds, const SdkHumanAlarmDeal* deal) {
  if (deal == nullptr) return -1;
  return PostHumanAlarm(humanalarmcmd::kDealAlarm, [&] {
    // The text is taken through c_str(), so it ends at the first NUL inside alarmIds. The deal
    // record comes first and the ids second.
    return Blocks{RecordBlock(deal), HumanTextBlock(alarmIds.c_str())};
  });
}

int Sdk_Look_HumanAlarm_Deal(int alarmId) {
  return PostHumanAlarm(humanalarmcmd::kLookDealAlarm, [&] { return Blocks{NewIntBlock(alarmId), nullptr}; });
}

int Sdk_Query_HumanAlarmSet(const SdkHumanAlarmSetQueryParam* query) {
  if (query == nullptr) return -1;
  return PostHumanAlarm(humanalarmcmd::kQuerySetList, [&] { return Blocks{RecordBlock(query), nullptr}; });
}

int Sdk_Add_HumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                          const std::vector<SdkUserInfo>* users) {
  return PostGuardPlan(humanalarmcmd::kAddAlarmSet, plan, devices, users);
}

int Sdk_Update_HumanAlarmSet(const SdkHumanAlarmSet* plan, const std::vector<SdkHumanAlarmSetDevice>* devices,
                             const std::vector<SdkUserInfo>* users) {
  return PostGuardPlan(humanalarmcmd::kUpdateAlarmSet, plan, devices, users);
}

int Sdk_Delete_HumanAlarmSet(const char* planIds) {
  // Null ids are sent as an empty text and not refused with -1; the same holds for the three
  // update calls below.
  return PostHumanAlarm(humanalarmcmd::kDeleteAlarmSet, [&] { return Blocks{HumanTextBlock(planIds), nullptr}; });
}

int Sdk_Update_HumanAlarmSet_State(const char* planIds, int state) {
  return PostHumanAlarm(humanalarmcmd::kUpdateAlarmSetState, [&] {
    return Blocks{HumanTextBlock(planIds), NewIntBlock(state)};
  });
}

int Sdk_Update_HumanAlarmSet_Time(const char* planIds, const char* executeTime) {
  return PostHumanAlarm(humanalarmcmd::kUpdateAlarmSetTime, [&] {
    return Blocks{HumanTextBlock(planIds), HumanTextBlock(executeTime)};
  });
}

int Sdk_Update_HumanAlarmSet_User(const char* planIds, const char* userIds) {
  return PostHumanAlarm(humanalarmcmd::kUpdateAlarmSetUser, [&] {
    return Blocks{HumanTextBlock(planIds), HumanTextBlock(userIds)};
  });
}

int Sdk_GetHumanSetExInfo(std::vector<std::string>* aliases, std::vector<SdkHumanAlarmSetDevice>* devices,
                          std::vector<SdkUserInfo>* users) {
  try {
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return -1;
    // The call answers at once, and success is 1 here, not a post result. A taken list is gone
    // from the manager: if the devices are fetched and a plan is then posted with null devices,
    // StageGuardLists finds none to send. A null argument skips just that list.
    HandOver(manager, &CMainManager::GetAlarmSetAliases, aliases);
    HandOver(manager, &CMainManager::GetAlarmSetDevices, devices);
    HandOver(manager, &CMainManager::GetAlarmSetUsers, users);
    return 1;
  } catch (...) {
    return -1;
  }
}

int Sdk_Get_HumanAlarm_Info(int alarmId) {
  return PostHumanAlarm(humanalarmcmd::kGetAlarmInfo, [&] { return Blocks{NewIntBlock(alarmId), nullptr}; });
}

int Sdk_Get_HumanAlarm_Store() {
  return PostHumanAlarm(humanalarmcmd::kGetAlarmStore, [] { return Blocks{}; });
}

int Sdk_Get_HumanState_Store() {
  return PostHumanAlarm(humanalarmcmd::kGetStateStore, [] { return Blocks{}; });
}

int Sdk_Query_HumanAlarmOp(const SdkHumanAlarmOpQueryParam* query) {
  if (query == nullptr) return -1;
  return PostHumanAlarm(humanalarmcmd::kQueryOpList, [&] { return Blocks{RecordBlock(query), nullptr}; });
}

int Sdk_Get_Human_Store_Manager(const char* storeIds, int tag) {
  // Differs from the second variant below only in the command code.
  return PostStoreManagerQuery(humanalarmcmd::kGetStoreManager, storeIds, tag);
}

int Sdk_Get_Human_Store_Manager2(const char* storeIds, int tag) {
  return PostStoreManagerQuery(humanalarmcmd::kGetStoreManager2, storeIds, tag);
}

int Sdk_Update_Human_Store_Manager(const std::vector<SdkHumanStoreManager>* managers, int tag) {
  // Only a null list is refused; an empty one is posted and also replaces the manager's list.
  if (managers == nullptr) return -1;
  return PostHumanAlarm(humanalarmcmd::kUpdateStoreManager, [&] {
    CMainManager::GetInstance()->SetHumanStoreManagers(*managers);
    // The message gets its own copy of the managers, so a later edit that sets the manager's list
    // again can't change a batch that is still waiting.
    return Blocks{NewObjectBlock(HumanStoreManagerBatch{*managers}), NewIntBlock(tag)};
  });
}

}  // extern "C"
