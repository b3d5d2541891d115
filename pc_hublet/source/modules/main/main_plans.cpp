// Store-keep plans: the plan list (plans of controlled stores only), the
// alarms, receivers and cameras of a plan, the plan changes, and the two
// customer-flow requests that ride along. The four lists are guarded by the
// plan lock, which is released before the client is told, so a client that
// reads a list from inside its notification does not wait on itself.
#include <apigate/apigate.h>
#include <apigate/keliu_api.h>
#include <apigate/store_keep_api.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/main/main_log.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::CodeOf;
using mainmodule::ResultOf;

// Drops the entries for which `key` returns true and keeps the order of the rest. It takes no lock
// itself, so the caller must hold the plan lock.
template <class Record, class Key>
void PlanEraseWhere(std::vector<Record>& list, Key key) {
  list.erase(std::remove_if(list.begin(), list.end(), key), list.end());
}

// Appends to `out` without clearing it, so the callers empty it first; like the erase, it relies
// on the caller's lock.
template <class Record, class Key>
void PlanCopyWhere(const std::vector<Record>& list, std::vector<Record>* out, Key key) {
  std::copy_if(list.begin(), list.end(), std::back_inserter(*out), key);
}

// The plan a result names: the extra integer of open, close and delete.
int PlanIdOf(const SdkResult* result) { return result ? result->nExtra : 0; }

}  // namespace

// Empties the lists in one hold of the lock, so no other holder of it finds some cleared and
// others still filled.
void CMain::ForgetPlans() {
  std::lock_guard<std::mutex> lock(m_planLock);
  m_plans.clear();
  m_planAlarms.clear();
  m_planReceivers.clear();
  m_planChannels.clear();
}

// Takes the plan lock itself, and std::mutex is not recursive, so it must not be called with that
// lock held. It erases the first plan with this id, but all alarms, receivers and cameras that
// belong to it. An unknown id changes nothing.
void CMain::RemovePlanEntries(int planId) {
  std::lock_guard<std::mutex> lock(m_planLock);
  auto first = std::find_if(m_plans.begin(), m_plans.end(), [&](const SdkPlanInfo& p) { return p.nPlanId == planId; });
  if (first != m_plans.end()) m_plans.erase(first);
  PlanEraseWhere(m_planAlarms, [&](const SdkMotionInfo& a) { return a.nPlanId == planId; });
  // A receiver has its plan's id in dwRoleLevel, not in a plan id field; every match on
  // m_planReceivers goes by it.
  PlanEraseWhere(m_planReceivers, [&](const SdkUserInfo& u) { return u.dwRoleLevel == planId; });
  PlanEraseWhere(m_planChannels, [&](const SdkPlanChannelItem& c) { return c.nPlanId == planId; });
}

// The old plans go before the request, since OnGetPlanListItem only appends and would otherwise
// add the new plans to them. The inner block ends the lock before the client is called, so a
// handler running inside that call could still take it.
int CMain::GetPlanList() {
  {
    std::lock_guard<std::mutex> lock(m_planLock);
    m_plans.clear();
  }
  return Sdk_Get_Plan_List();
}

// Replaces the content of `out` with copies, which the caller may use without the lock. A plan
// with no kept alarms gives an empty list, and a null `out` does nothing.
void CMain::GetMotionListData(int planId, std::vector<SdkMotionInfo>* out) {
  if (!out) return;
  out->clear();
  std::lock_guard<std::mutex> lock(m_planLock);
  PlanCopyWhere(m_planAlarms, out, [&](const SdkMotionInfo& a) { return a.nPlanId == planId; });
}

// Unlike GetMotionList this drops no kept alarms, so pages appended by OnGetMotionList2Rsp add up
// until GetMotionList, the plan's removal or ForgetPlans clears them.
int CMain::GetMotionList2(int planId, int pageIndex, int maxPages, int startCursor) {
  MAIN_LOG(Info, "[GetMotionList] get monitor warning list request");
  return Sdk_Get_Motion_List2(planId, pageIndex, maxPages, startCursor);
}

// Only this plan's alarms are dropped before asking again. With kept alarms of plans 5, 5 and 8, a
// request for plan 5 leaves just the one of plan 8.
int CMain::GetMotionList(int planId) {
  {
    std::lock_guard<std::mutex> lock(m_planLock);
    PlanEraseWhere(m_planAlarms, [&](const SdkMotionInfo& a) { return a.nPlanId == planId; });
  }
  MAIN_LOG(Info, "[GetMotionList] get monitor warning list request");
  return Sdk_Get_Motion_List(planId);
}

// Reads what OnGetRecvUserListItem has stored so far and sends no request, so it is complete only
// after the list's end has been told.
void CMain::GetRecvUserListData(int planId, std::vector<SdkUserInfo>* out) {
  if (!out) return;
  out->clear();
  std::lock_guard<std::mutex> lock(m_planLock);
  PlanCopyWhere(m_planReceivers, out, [&](const SdkUserInfo& u) { return u.dwRoleLevel == planId; });
}

// Clears this plan's receivers first, because the item handler appends without looking for
// duplicates.
int CMain::GetRecvUserList(int planId) {
  {
    std::lock_guard<std::mutex> lock(m_planLock);
    PlanEraseWhere(m_planReceivers, [&](const SdkUserInfo& u) { return u.dwRoleLevel == planId; });
  }
  MAIN_LOG(Info, "[GetRecvUserList] get user warning list request");
  return Sdk_Get_Recv_User_List(planId);
}

// Gives copies of the plan's cameras; it takes the plan lock, so it must not be called by code
// that already holds it.
void CMain::GetPlanDeviceListData(int planId, std::vector<SdkPlanChannelItem>* out) {
  if (!out) return;
  out->clear();
  std::lock_guard<std::mutex> lock(m_planLock);
  PlanCopyWhere(m_planChannels, out, [&](const SdkPlanChannelItem& c) { return c.nPlanId == planId; });
}

// Same order as the receivers: forget this plan's cameras, let go of the lock, then ask, so the
// new items do not join the old ones.
int CMain::GetPlanDeviceList(int planId) {
  {
    std::lock_guard<std::mutex> lock(m_planLock);
    PlanEraseWhere(m_planChannels, [&](const SdkPlanChannelItem& c) { return c.nPlanId == planId; });
  }
  MAIN_LOG(Info, "[GetPlanDeviceList] get channel warning list request");
  return Sdk_Get_Plan_Channel_List(planId);
}

// These three only send the request and leave the kept lists alone. After a delete, the plan's
// entries go in OnDeletePlanRsp, and only if the answer reports success.
int CMain::OpenPlan(int planId) { return Sdk_Get_Open_Plan(planId); }
int CMain::ClosePlan(int planId) { return Sdk_Get_Close_Plan(planId); }
int CMain::DeletePlan(int planId) { return Sdk_Get_Delete_Plan(planId); }

// The lists are the caller's copies; they go when the call returns.
int CMain::CreatePlan(int storeId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                      std::vector<SdkPlanChannelItem> channels) {
  return Sdk_Create_Plan(storeId, startTime, endTime, &receivers, &channels);
}

// The kept plan does not change here; OnModifyPlanRsp takes over the new times once the change is
// confirmed. Kept receivers and cameras stay as they were until they are asked for again.
int CMain::ModifyPlan(int planId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                      std::vector<SdkPlanChannelItem> channels) {
  return Sdk_Modify_Plan(planId, startTime, endTime, &receivers, &channels);
}

int CMain::KeliuLiving(int storeId) { return Sdk_Keliu_Living(storeId); }

// Joins the ids with commas and no spaces, so {12, 7} becomes "12,7". An empty vector still sends
// a request, with an empty text. The text is local, so its pointer is good only during the call.
int CMain::GetKeliuMsg(const std::vector<int>& storeIds) {
  std::string text;
  for (int id : storeIds) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return Sdk_Get_Keliu_Msg(text.c_str());
}

// Success is only logged, as the client is told of the finished list by OnGetPlanListFin. A
// failure is told here, without its code, which goes to the log.
int CMain::OnGetPlanListRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  if (CodeOf(result) == 0) {
    MAIN_LOG(Debug, "[OnGetPlanListRsp] get plan list success");
    return 0;
  }
  MAIN_LOG(Error, "[OnGetPlanListRsp] get plan list error; code=%d,cause=%.132s", CodeOf(result), mainmodule::MsgOf(result));
  mainmodule::Notify(WM_HUB_PLAN_LIST_RSP, 0, 0);
  return 0;
}

// Keeps a copy of a plan only if IsControlledStore answers exactly 1 for its store; others are
// dropped silently. The store is checked before the lock is taken, so the plan lock is not held
// during that call.
int CMain::OnGetPlanListItem(void* data, void*) {
  const auto* plan = static_cast<const SdkPlanInfo*>(data);
  if (!plan || IsControlledStore(plan->nStoreId) != 1) return 0;
  std::lock_guard<std::mutex> lock(m_planLock);
  m_plans.push_back(*plan);
  return 0;
}

int CMain::OnGetPlanListFin(void*, void*) {
  mainmodule::Notify(WM_HUB_PLAN_LIST_FIN, 0, 0);
  return 0;
}

// The flag keeps the debug line from being repeated with each answer. Success tells the client
// nothing yet; a failure uses the same message as OnGetMotionListFin, with the result as first
// parameter to tell the two apart.
int CMain::OnGetMotionListRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  if (!m_motionAnswerLogged) {
    m_motionAnswerLogged = true;
    MAIN_LOG(Debug, "[OnGetMotionListRsp] get motion warning list respond");
  }
  if (CodeOf(result) == 0) return 0;
  MAIN_LOG_FAILURE(result, "[OnGetMotionListRsp] get motion warning list failed");
  mainmodule::Notify(WM_HUB_MOTION_LIST_RSP, AsParam(result), 0);
  return 0;
}

// The page goes to the client as it came; its alarms are also kept, so the
// plan's alarms can be read again (slot GetMotionListData) until the next
// request of that plan.
int CMain::OnGetMotionList2Rsp(void* data, void* extra) {
  const auto* page = static_cast<const SdkMotionPage*>(extra);
  // A failed answer or one without a page adds nothing, but the client is still notified below.
  if (page && CodeOf(ResultOf(data)) == 0) {
    std::lock_guard<std::mutex> lock(m_planLock);
    // The page is appended whole, without a look at the plan ids; GetMotionListData sorts them out
    // by nPlanId when it reads.
    m_planAlarms.insert(m_planAlarms.end(), page->items.begin(), page->items.end());
  }
  mainmodule::Notify(WM_HUB_MOTION_LIST_NTF, AsParam(data), AsParam(extra));
  return 0;
}

int CMain::OnGetMotionListFin(void* data, void*) {
  if (!m_motionEndLogged) {
    m_motionEndLogged = true;
    size_t count = 0;
    {
      // The count covers the kept alarms of all plans, not just the one asked for. The block frees
      // the lock again before the logging and the notification.
      std::lock_guard<std::mutex> lock(m_planLock);
      count = m_planAlarms.size();
    }
    MAIN_LOG(Info, "[OnGetMotionListFin] get motion warning list final; listCount=%d", static_cast<int>(count));
  }
  mainmodule::Notify(WM_HUB_MOTION_LIST_RSP, AsParam(data), 0);
  return 0;
}

// A failed request is told with the same message and zero parameters as the end of a list in
// OnGetRecvUserListFin, so a client waiting for that message is not left waiting.
int CMain::OnGetRecverListRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnGetRecverListRsp] Get a list of burglar alarms  respond");
  if (CodeOf(result) == 0) return 0;
  MAIN_LOG_FAILURE(result, "[OnGetRecverListRsp] Get a list of burglar alarms failed");
  mainmodule::Notify(WM_HUB_RECV_USER_LIST_RSP, 0, 0);
  return 0;
}

// Stores a copy, so the client's record need not outlive the call. The entry is found again only
// through the plan id in its dwRoleLevel.
int CMain::OnGetRecvUserListItem(void* data, void*) {
  if (!data) return 0;
  std::lock_guard<std::mutex> lock(m_planLock);
  m_planReceivers.push_back(*static_cast<const SdkUserInfo*>(data));
  return 0;
}

int CMain::OnGetRecvUserListFin(void*, void*) {
  mainmodule::Notify(WM_HUB_RECV_USER_LIST_RSP, 0, 0);
  return 0;
}

// Success waits for OnGetPlanChannelList2Rsp to tell the client; a failure sends the same message
// from here, with 0 in place of the result.
int CMain::OnGetPlanChannelListRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnGetPlanChannelListRsp] Get a list of burglar alarms  respond");
  if (CodeOf(result) == 0) return 0;
  MAIN_LOG_FAILURE(result, "[OnGetPlanChannelListRsp] Get a list of burglar alarms failed");
  mainmodule::Notify(WM_HUB_PLAN_DEVICE_LIST_RSP, 0, 0);
  return 0;
}

// Appends without checking the plan or duplicates; GetPlanDeviceList has cleared the plan's old
// cameras before asking.
int CMain::OnGetPlanChannelListItem(void* data, void*) {
  if (!data) return 0;
  std::lock_guard<std::mutex> lock(m_planLock);
  m_planChannels.push_back(*static_cast<const SdkPlanChannelItem*>(data));
  return 0;
}

// Told without the plan lock: the client reads the channels (which takes
// the lock) from inside this notification.
int CMain::OnGetPlanChannelList2Rsp(void* data, void*) {
  mainmodule::Notify(WM_HUB_PLAN_DEVICE_LIST_RSP, AsParam(data), 0);
  return 0;
}

// The client gets the result and the extra data on success and failure alike. The kept plan is not
// changed, so m_plans does not reflect the opening until the list is fetched again.
int CMain::OnOpenPlanRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnOpenPlanRsp] open plan respond");
  if (CodeOf(result) != 0)
    MAIN_LOG(Error, "[OnOpenPlanRsp] 打开计划失败（%d）,失败描述=%s", CodeOf(result), mainmodule::MsgOf(result));
  mainmodule::Notify(WM_HUB_OPEN_PLAN_RSP, AsParam(data), AsParam(extra));
  return 0;
}

int CMain::OnClosePlanRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnClosePlanRsp] close plan respond");
  if (CodeOf(result) != 0)
    MAIN_LOG(Error, "[OnClosePlanRsp] 关闭计划失败（%d）,失败描述=%s", CodeOf(result), mainmodule::MsgOf(result));
  mainmodule::Notify(WM_HUB_CLOSE_PLAN_RSP, AsParam(data), AsParam(extra));
  return 0;
}

// The plan's entries are removed before the client is told, so a client that reads the lists from
// the notification no longer finds them. A null result must not reach the removal: PlanIdOf would
// give 0, and entries with plan id 0 would go.
int CMain::OnDeletePlanRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnDeletePlanRsp] delete plan respond");
  if (CodeOf(result) != 0)
    MAIN_LOG(Error, "[OnDeletePlanRsp] 删除计划失败（%d）,失败描述=%s", CodeOf(result), mainmodule::MsgOf(result));
  else if (result)
    RemovePlanEntries(PlanIdOf(result));
  mainmodule::Notify(WM_HUB_DELETE_PLAN_RSP, AsParam(data), AsParam(extra));
  return 0;
}

// Nothing is added to m_plans here; a new plan enters it as an item of a later plan list.
int CMain::OnCreatePlanRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnCreatePlanRsp] create plan respond");
  MAIN_LOG_FAILURE(result, "[OnCreatePlanRsp] create plan failed");
  mainmodule::Notify(WM_HUB_CREATE_PLAN_RSP, AsParam(data), 0);
  return 0;
}

int CMain::OnModifyPlanRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnModifyPlanRsp] modify plan respond");
  const auto* echoed = static_cast<const SdkPlanInfo*>(extra);
  if (CodeOf(result) != 0) {
    MAIN_LOG_FAILURE(result, "[OnModifyPlanRsp] modify plan failed");
  } else if (echoed) {
    // Held to the end of this branch only, so it is free again when the client is notified.
    std::lock_guard<std::mutex> lock(m_planLock);
    auto held = std::find_if(m_plans.begin(), m_plans.end(),
                             [&](const SdkPlanInfo& p) { return p.nPlanId == echoed->nPlanId; });
    // A plan that is not kept, for instance one of a store that is not controlled, is passed over;
    // only the two times are taken from the echoed plan.
    if (held != m_plans.end()) {
      vexbase::CopyToField(vexbase::FieldText(echoed->achStartTime), held->achStartTime, sizeof(held->achStartTime));
      vexbase::CopyToField(vexbase::FieldText(echoed->achEndTime), held->achEndTime, sizeof(held->achEndTime));
    }
  }
  mainmodule::Notify(WM_HUB_MODIFY_PLAN_RSP, AsParam(data), AsParam(extra));
  return 0;
}

int CMain::OnKeliuLivingRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnKeliuLivingRsp] keliu living respond");
  if (CodeOf(result) != 0)
    MAIN_LOG(Error, "[OnKeliuLivingRsp] keliu living failed; code=%d, dwStore=%d, msg=%.132s", CodeOf(result),
             result->nExtra, mainmodule::MsgOf(result));
  mainmodule::Notify(WM_HUB_KELIU_LIVING_RSP, AsParam(data), 0);
  return 0;
}

// The answer is only logged. What the client receives are the single items, each passed on by
// OnGetKeliuMsgItem.
int CMain::OnGetKeliuMsgRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnGetKeliuMsgRsp] get keliu msg respond");
  if (CodeOf(result) != 0)
    MAIN_LOG(Error, "[OnGetKeliuMsgRsp] get keliu msg failed; code=%d, dwStore=%d, msg=%.132s", CodeOf(result),
             result->nExtra, mainmodule::MsgOf(result));
  return 0;
}

// Passes the item straight on and keeps no copy, so there is no list to read it from later.
int CMain::OnGetKeliuMsgItem(void* data, void*) {
  mainmodule::Notify(WM_HUB_KELIU_MSG_RSP2, AsParam(data), 0);
  return 0;
}
