// The exports of store duty (group 12): each copies its arguments into the
// blocks of one message and posts it without dropping an older request of
// the same command. A plan is created or changed with its own copies of the
// receivers and cameras; the manager keeps the last ones staged as well.
#include <cstring>

#include "apigate/apigate.h"
#include "apigate/store_keep_api.h"
#include "exports/export_support.h"
#include "requests/store_keep/store_keep_commands.h"
#include "vexor/base/text.h"

namespace {

// Exported calls become messages of the store duty group by way of PostStoreKeep, which takes a
// builder for the two parameter blocks. Requests that need just a plan id share PostPlanId.
// Creating and changing a plan share PostPlan, which first stages the receivers and cameras in the
// manager and then posts a plan record together with the lists. Calls refused before posting
// return -1; otherwise the result is that of PostRequestMessage.
constexpr bool kStoreKeepKeeps = false;

template <typename BuildBlocks>
int PostStoreKeep(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kStoreKeep, command, kStoreKeepKeeps, build);
}

int PostPlanId(int command, int planId) {
  return PostStoreKeep(command, [&] { return Blocks{NewIntBlock(planId), nullptr}; });
}

// Taking the array by reference keeps its size of 64 for sizeof; a plain pointer would give the
// pointer's size instead. A null text leaves the field as it was.
void PutPlanTime(char (&field)[64], const char* text) {
  if (text != nullptr) vexbase::CopyToField(text, field, sizeof(field));
}

// The meaning of id depends on modify: a plan id when changing, a store id when creating. A null
// list is treated as an empty one and does not refuse the request.
int PostPlan(int command, bool modify, int id, const char* startText, const char* endText,
             const std::vector<SdkUserInfo>* receivers, const std::vector<SdkPlanChannelItem>* channels) {
  PlanStagedLists lists;
  // Copying the lists can throw, for instance when memory runs out, and an exception must not
  // leave through the C interface. It becomes -1, and nothing is posted.
  try {
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return -1;
    if (receivers != nullptr) lists.receivers = *receivers;
    if (channels != nullptr) lists.channels = *channels;
    // Staging has to come before the post, because the builder below moves the lists away.
    manager->StagePlanLists(modify, lists.receivers, lists.channels);
  } catch (...) {
    return -1;
  }
  return PostStoreKeep(command, [&] {
    // Just one of the two ids is set: id 7 with modify true gives nPlanId 7, and nStoreId keeps
    // its initial value. A time text that was null stays empty in the same way.
    SdkPlanInfo plan{};
    (modify ? plan.nPlanId : plan.nStoreId) = id;
    PutPlanTime(plan.achStartTime, startText);
    PutPlanTime(plan.achEndTime, endText);
    return Blocks{NewCopyBlock(&plan, sizeof(plan)), NewObjectBlock(std::move(lists))};
  });
}

}  // namespace

extern "C" {

int Sdk_Get_Plan_List() {
  return PostStoreKeep(storekeepcmd::kGetPlanList, [] { return Blocks{}; });
}

int Sdk_Get_Motion_List2(int planId, int pageIndex, int maxPages, int startCursor) {
  return PostStoreKeep(storekeepcmd::kGetMotionList, [&] {
    // The record is filled by field name, as its values are not set in the order of the arguments.
    SdkMotionListParam param{};
    param.nPlanId = planId;
    param.nPageIndex = pageIndex;
    param.nStartCursor = startCursor;
    param.nMaxPages = maxPages;
    return Blocks{NewCopyBlock(&param, sizeof(param)), nullptr};
  });
}

// The short form asks for one page, starting at page index 0 and cursor 0.
int Sdk_Get_Motion_List(int planId) { return Sdk_Get_Motion_List2(planId, 0, 1, 0); }

int Sdk_Get_Recv_User_List(int planId) { return PostPlanId(storekeepcmd::kGetRecvUserList, planId); }
int Sdk_Get_Plan_Channel_List(int planId) { return PostPlanId(storekeepcmd::kGetPlanChannelList, planId); }
int Sdk_Get_Open_Plan(int planId) { return PostPlanId(storekeepcmd::kOpenPlan, planId); }
int Sdk_Get_Close_Plan(int planId) { return PostPlanId(storekeepcmd::kClosePlan, planId); }
int Sdk_Get_Delete_Plan(int planId) { return PostPlanId(storekeepcmd::kDeletePlan, planId); }

int Sdk_Create_Plan(int storeId, const char* startText, const char* endText, const std::vector<SdkUserInfo>* receivers,
                    const std::vector<SdkPlanChannelItem>* channels) {
  return PostPlan(storekeepcmd::kCreatePlan, false, storeId, startText, endText, receivers, channels);
}

int Sdk_Modify_Plan(int planId, const char* startText, const char* endText, const std::vector<SdkUserInfo>* receivers,
                    const std::vector<SdkPlanChannelItem>* channels) {
  return PostPlan(storekeepcmd::kModifyPlan, true, planId, startText, endText, receivers, channels);
}

int Sdk_Send_AlarmInfo(const SdkAlarmInfoParam* query) {
  if (query == nullptr) return -1;
  return PostStoreKeep(storekeepcmd::kSendAlarmInfo, [&] { return Blocks{RecordBlock(query), nullptr}; });
}

// Null ids are sent as an empty text, unlike the null record that Sdk_Send_AlarmInfo refuses with
// -1.
int Sdk_Modify_AlarmInfo(const char* alarmIds, int status) {
  return PostStoreKeep(storekeepcmd::kModifyAlarmInfo, [&] {
    return Blocks{NewTextBlock(alarmIds != nullptr ? alarmIds : ""), NewIntBlock(status)};
  });
}

}  // extern "C"
