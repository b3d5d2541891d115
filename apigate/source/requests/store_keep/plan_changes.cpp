// Open (2056), close (2057) and delete (2058) a plan, create (2059) and
// change (2060) one. Each is answered with one result.
#include <cstdio>
#include <string>

#include "apigate/store_keep_api.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/store_keep/store_keep_commands.h"
#include "requests/store_keep/store_keep_steps.h"
#include "vexor/base/text.h"

namespace {

// The last second of a day and the first of the next; ExecuteCycle splits an overnight window at
// these two points.
constexpr char kMidnightEnd[] = "23:59:59";
constexpr char kMidnightStart[] = "00:00:00";

// What sets one plan command apart from the next. The tag marks the request and the parser tag its
// answer in the log, the path is appended to the plan service's address, and the result id is used
// for every outcome, a refusal before sending included.
struct PlanChange {
  const char* tag;
  const char* parser;
  const char* path;
  int resultId;
};

// Sends the form and reads the answer into `result`; false when it could
// not be sent (the result is then the transport failure).
bool SendPlanForm(const PlanChange& change, const std::string& body, SdkResult& result) {
  std::string answer;
  // On a failed transfer the result is already marked, so the caller can notify it as it stands.
  if (!SendOrMarkFailure(WebCall::Post(change.tag, PlanUrl(change.path).Text(), body), answer, result)) return false;
  Json::Value root;
  const AnswerEnvelope envelope = ReadPlanAnswer(change.parser, answer, result, root);
  if (envelope.parsed) {
    WEB_LOG_INFO("%s achReserved=%s &nCode=%d", change.parser, result.achReserved, envelope.serviceCode);
  }
  // True means only that an answer arrived. An answer that is no JSON object, or one in which the
  // service refuses the change, also ends here, with its code in `result`.
  return true;
}

void ChangePlanState(CStoreKeepInterface& self, const PlanChange& change, void* param1) {
  // The block must hold a whole int before IntParam reads it. A refusal leaves the echo at 0, so
  // that notice names no plan.
  if (ParamBlockSize(param1) < sizeof(int32_t)) return RefuseWithoutRecord(self, change.tag, change.resultId);
  const int32_t planId = IntParam(param1);
  FormBody body;
  body.Key("plan_id", planId);
  SdkResult result{};
  // The return value is not needed: sent or not, `result` is filled and goes out in the one notice
  // below.
  SendPlanForm(change, body.Text(), result);
  // Set after the exchange because reading the answer zeroes the result; set earlier, the plan id
  // would be lost.
  result.nExtra = planId;
  NotifyPlanResult(self, change.resultId, result);
}

// "hh:mm:ss" as the number hhmmss; parts that do not read count as 0.
int TimeNumber(const std::string& text) {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  // sscanf stops at the first part that does not match and keeps those before it: "08:30" gives
  // 83000, "23:59:59" gives 235959 and an empty text gives 0.
  std::sscanf(text.c_str(), "%d:%d:%d", &hours, &minutes, &seconds);
  return hours * 10000 + minutes * 100 + seconds;
}

std::string JsonString(const std::string& text) { return Json::valueToQuotedString(text.c_str()); }

std::string TimePair(const std::string& start, const std::string& end) {
  return "[" + JsonString(start) + "," + JsonString(end) + "]";
}

// One pair, or two around midnight when the window ends the next day.
std::string ExecuteCycle(const SdkPlanInfo& plan) {
  const std::string start = vexbase::FieldText(plan.achStartTime);
  const std::string end = vexbase::FieldText(plan.achEndTime);
  // Equal times count as the same day. 08:00:00 to 18:00:00 compares 80000 with 180000 and gives
  // one pair; 22:00:00 to 06:00:00 compares 220000 with 60000 and gives
  // [["22:00:00","23:59:59"],["00:00:00","06:00:00"]]. ReadPlanItem joins such pairs again.
  if (TimeNumber(start) <= TimeNumber(end)) return "[" + TimePair(start, end) + "]";
  return "[" + TimePair(start, kMidnightEnd) + "," + TimePair(kMidnightStart, end) + "]";
}

std::string UserIds(const std::vector<SdkUserInfo>& receivers) {
  std::string ids;
  for (const SdkUserInfo& user : receivers) {
    if (!ids.empty()) ids.push_back(',');
    ids += std::to_string(user.dwUserId);
  }
  return ids;
}

std::string Devices(const std::vector<SdkPlanChannelItem>& channels) {
  std::string devices = "[";
  for (const SdkPlanChannelItem& channel : channels) {
    // The text starts as "[", so a size above 1 means a camera is already in it and a comma is
    // due. No cameras give "[]".
    if (devices.size() > 1) devices.push_back(',');
    devices += "{\"device_auto_id\":" + std::to_string(channel.nDeviceAutoId) +
               ",\"channel_id\":" + std::to_string(channel.nChannelId) + "}";
  }
  return devices + "]";
}

// The request's own lists; a request posted without them sends what the
// manager has staged.
PlanStagedLists ListsOf(const void* param2, bool modify) {
  // The size must match exactly, because the block is then used as a living PlanStagedLists with
  // its vectors. The lists are returned as a copy, which leaves the block unchanged.
  if (param2 != nullptr && ParamBlockSize(param2) == sizeof(PlanStagedLists)) {
    return *static_cast<const PlanStagedLists*>(param2);
  }
  PlanStagedLists lists;
  // Without a manager both lists stay empty, and the form goes out with empty user_ids and "[]"
  // for devices.
  if (CMainManager* manager = CMainManager::GetInstance()) {
    lists.receivers = modify ? manager->GetModifyPlanReceivers() : manager->GetCreatePlanReceivers();
    lists.channels = modify ? manager->GetModifyPlanChannels() : manager->GetCreatePlanChannels();
  }
  return lists;
}

std::string PlanBody(const SdkPlanInfo& plan, const PlanStagedLists& lists, bool modify) {
  FormBody body;
  // A change names the plan and a creation names the store; the store id of a changed plan is not
  // sent.
  if (modify) {
    body.Key("plan_id", plan.nPlanId);
  } else {
    body.Key("store_id", plan.nStoreId);
  }
  body.Key("execute_cycle", ExecuteCycle(plan)).Key("user_ids", UserIds(lists.receivers));
  body.Key("devices", Devices(lists.channels));
  return body.Text();
}

constexpr PlanChange kOpenPlan{"[OnOpenPlanReq]", "[ParseOpenPlanResponse]", "/plan/open", SDKMSG_GET_OPEN_PLAN};
constexpr PlanChange kClosePlan{"[OnClosePlanReq]", "[ParseClosePlanResponse]", "/plan/close", SDKMSG_GET_CLOSE_PLAN};
constexpr PlanChange kDeletePlan{"[OnDeletePlanReq]", "[ParseDeletePlanResponse]", "/plan/destroy",
                                 SDKMSG_GET_DELETE_PLAN};
constexpr PlanChange kCreatePlan{"[OnCreatePlanReq]", "[ParseCreatePlanResponse]", "/plan/add", SDKMSG_CREATE_PLAN};
constexpr PlanChange kModifyPlan{"[OnModifyPlanReq]", "[ParseModifyPlanResponse]", "/plan/edit", SDKMSG_MODIFY_PLAN};

}  // namespace

void OnOpenPlanReq(CStoreKeepInterface& self, void* param1, void*) { ChangePlanState(self, kOpenPlan, param1); }
void OnClosePlanReq(CStoreKeepInterface& self, void* param1, void*) { ChangePlanState(self, kClosePlan, param1); }
void OnDeletePlanReq(CStoreKeepInterface& self, void* param1, void*) { ChangePlanState(self, kDeletePlan, param1); }

void OnCreatePlanReq(CStoreKeepInterface& self, void* param1, void* param2) {
  SdkPlanInfo plan{};
  if (!ReadParamRecord(param1, &plan)) return RefuseWithoutRecord(self, kCreatePlan.tag, kCreatePlan.resultId);
  SdkResult result{};
  SendPlanForm(kCreatePlan, PlanBody(plan, ListsOf(param2, false), false), result);
  NotifyPlanResult(self, kCreatePlan.resultId, result);
}

// The changed plan goes back with every answer, so the caller knows which
// plan it was; after a failed transfer there is none.
void OnModifyPlanReq(CStoreKeepInterface& self, void* param1, void* param2) {
  SdkPlanInfo plan{};
  if (!ReadParamRecord(param1, &plan)) return RefuseWithoutRecord(self, kModifyPlan.tag, kModifyPlan.resultId);
  SdkResult result{};
  const bool answered = SendPlanForm(kModifyPlan, PlanBody(plan, ListsOf(param2, true), true), result);
  // `answered` is also true when the service refused the change, so the plan goes back then too.
  // With a null pointer NotifyPlanResult sends size 0 whatever size is given here.
  NotifyPlanResult(self, kModifyPlan.resultId, result, answered ? &plan : nullptr, sizeof(plan));
}
