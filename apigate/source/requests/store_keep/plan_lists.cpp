// The plan list (2052), a plan's receivers (2054) and its cameras (2055):
// one result, then, when it is a success, one notice per record and a
// closing notice.
#include <string>
#include <vector>

#include "apigate/store_keep_api.h"
#include "core/interface_classes.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/store_keep/store_keep_commands.h"
#include "requests/store_keep/store_keep_steps.h"

namespace {

// Lets ReadPlanItem tell a real second end time from a missing, empty or non-text one.
bool IsNonEmptyText(const Json::Value& value) { return value.isString() && !value.asString().empty(); }

// A plan needs its id, store and daily window; the window is one pair, or
// two when it crosses midnight (the second pair ends it).
bool ReadPlanItem(const Json::Value& item, SdkPlanInfo& plan) {
  const Json::Value& cycle = Member(item, "execute_cycle");
  // Checked before `plan` is touched, so a rejected item leaves the caller's record as it was;
  // ReadPlans then drops the item. The other keys are not required.
  if (Member(item, "plan_id").isNull() || Member(item, "store_id").isNull() || cycle.isNull()) return false;
  plan = SdkPlanInfo{};
  plan.nPlanId = TextNumber(Member(item, "plan_id"));
  plan.nStoreId = TextNumber(Member(item, "store_id"));
  plan.nUserId = TextNumber(Member(item, "user_id"));
  const Json::Value& first = Element(cycle, 0);
  // A first pair of any other shape leaves both times empty, yet the plan is still accepted: only
  // a null cycle rejects it.
  if (first.isArray() && first.size() == 2) {
    CopyJsonText(first[0], plan.achStartTime);
    CopyJsonText(first[1], plan.achEndTime);
    const Json::Value& secondEnd = Element(Element(cycle, 1), 1);
    // Undoes the split made by ExecuteCycle. For [["22:00:00","23:59:59"],["00:00:00","06:00:00"]]
    // the first pair sets 22:00:00 and 23:59:59, then the second pair's end replaces the latter,
    // giving 22:00:00 to 06:00:00. With a single pair the first end stays.
    if (IsNonEmptyText(secondEnd)) CopyJsonText(secondEnd, plan.achEndTime);
  }
  plan.nPlanStatus = TextNumber(Member(item, "plan_status"));
  CopyJsonText(Member(item, "create_time"), plan.achCreateTime);
  plan.nCount = TextNumber(Member(item, "count"));
  CopyJsonText(Member(item, "screenshot_time"), plan.achScreenshotTime);
  CopyJsonText(Member(item, "store_name"), plan.achStoreName);
  const Json::Value& pic = Member(item, "pic");
  plan.nPicBAutoId = TextNumber(Member(pic, "b_auto_id"));
  plan.nPicId = TextNumber(Member(pic, "pic_id"));
  CopyJsonText(Member(pic, "pic_upload_time"), plan.achPicUploadTime);
  CopyJsonText(Member(pic, "url"), plan.achPicUrl);
  return true;
}

std::vector<SdkPlanInfo> ReadPlans(const Json::Value& items) {
  std::vector<SdkPlanInfo> plans;
  // Items that are no array count as an empty list, not as a failure; the result keeps its success
  // code and the closing notice still follows.
  if (!items.isArray()) return plans;
  for (const Json::Value& item : items) {
    SdkPlanInfo plan{};
    if (ReadPlanItem(item, plan)) plans.push_back(plan);
  }
  return plans;
}

std::vector<SdkUserInfo> ReadReceivers(const Json::Value& data, int32_t planId) {
  std::vector<SdkUserInfo> users;
  if (!data.isArray()) return users;
  for (const Json::Value& item : data) {
    // Only null elements are dropped. A receiver without a user_id is still listed, unlike a plan
    // or camera that lacks its ids.
    if (item.isNull()) continue;
    SdkUserInfo user{};
    user.dwRoleLevel = planId;  // the first field names the plan
    user.dwUserId = TextNumber(Member(item, "user_id"));
    CopyJsonText(Member(item, "real_name"), user.achRealName);
    CopyJsonText(Member(item, "mobile"), user.achMobile);
    users.push_back(user);
  }
  return users;
}

std::vector<SdkPlanChannelItem> ReadCameras(const Json::Value& items, int32_t planId) {
  std::vector<SdkPlanChannelItem> cameras;
  if (!items.isArray()) return cameras;
  for (const Json::Value& item : items) {
    const Json::Value& device = Member(item, "device_auto_id");
    const Json::Value& channel = Member(item, "channel_id");
    // A camera is identified by device and channel together, so an element lacking either is left
    // out.
    if (device.isNull() || channel.isNull()) continue;
    // The plan id comes from the request, not from the answer, so each record names the plan that
    // was asked for.
    cameras.push_back(SdkPlanChannelItem{planId, TextNumber(device), TextNumber(channel)});
  }
  return cameras;
}

// Sends a list request; false (the failure reported under `resultId`) when
// it could not be sent.
bool SendListRequest(CStoreKeepInterface& self, const char* tag, const std::string& url, int resultId,
                     std::string& answer) {
  WebCall call = WebCall::Get(tag, url);
  call.failureLine = SendFailureLine::SendFailed;
  return SendOrReportFailure(self, resultId, call, answer);
}

void LogListSize(const char* parserTag, const AnswerEnvelope& envelope, const SdkResult& result, size_t size) {
  // nCode here is the service's own code from the envelope, not the mapped one that the receiver
  // gets in result.nCode.
  WEB_LOG_INFO("%s nCode=%d, achReserved=%s, listsize=%d", parserTag, envelope.serviceCode, result.achReserved,
               static_cast<int>(size));
}

// The result, then (code 0) each record as data and the closing notice.
struct ListIds {
  // The three message ids of one list: the result, each record, and the close.
  int result;
  int item;
  int end;
};

// Shared by the three lists, which differ in record type and in the closing notice. The order is
// fixed: the result first, then the records in list order, then the close, so a receiver can begin
// a list on the first and complete it on the last.
template <typename Record>
void NotifyList(CStoreKeepInterface& self, const ListIds& ids, SdkResult& result, std::vector<Record>& records,
                SdkResult* closing) {
  NotifyPlanResult(self, ids.result, result);
  // A failed request ends with its result; a receiver must not wait for a closing notice after a
  // code other than 0.
  if (result.nCode != 0) return;
  for (Record& record : records) self.Notify(ids.item, &record, nullptr, sizeof(Record), 0);
  // An empty list still gets its closing notice. The camera list closes with a result record, the
  // other two with no data at all.
  if (closing != nullptr) {
    NotifyPlanResult(self, ids.end, *closing);
  } else {
    self.Notify(ids.end, nullptr, nullptr, 0, 0);
  }
}

}  // namespace

void OnGetPlanListReq(CStoreKeepInterface& self, void*, void*) {
  static constexpr char kParser[] = "[ParseGetPlanListResponse]";
  std::string answer;
  if (!SendListRequest(self, "[OnGetPlanListReq]", PlanListUrl("/plan/all").Text(), SDKMSG_GET_PLAN_LIST,
                       answer)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  const AnswerEnvelope envelope = ReadPlanAnswer(kParser, answer, result, root);
  std::vector<SdkPlanInfo> plans;
  // Both checks are needed: an answer can parse well and still carry a failure code, and then no
  // records are read.
  if (envelope.parsed && result.nCode == 0) {
    const Json::Value& items = Member(Member(root, "data"), "items");
    plans = ReadPlans(items);
    // A success without "items" is still reported as an empty list; only the size line is left
    // out.
    if (!items.isNull()) LogListSize(kParser, envelope, result, plans.size());
  }
  NotifyList(self, {SDKMSG_GET_PLAN_LIST, SDKMSG_GET_PLAN_LIST_ITEM, SDKMSG_GET_PLAN_LIST_END}, result, plans, nullptr);
}

void OnGetRecverListReq(CStoreKeepInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetRecverListReq]";
  static constexpr char kParser[] = "[ParseGetRecverListResponse]";
  // Refused before the URL is built, so nothing is sent without a whole plan id.
  if (ParamBlockSize(param1) < sizeof(int32_t)) return RefuseWithoutRecord(self, kTag, SDKMSG_GET_RECV_USER_LIST);
  const int32_t planId = IntParam(param1);
  RequestUrl url = PlanUrl("/plan/receiver/all");
  url.Key("plan_id", planId);
  std::string answer;
  // The failure has already been reported under the result id, so a second notice here would
  // answer the request twice.
  if (!SendListRequest(self, kTag, url.Text(), SDKMSG_GET_RECV_USER_LIST, answer)) return;
  SdkResult result{};
  Json::Value root;
  const AnswerEnvelope envelope = ReadPlanAnswer(kParser, answer, result, root);
  std::vector<SdkUserInfo> users;
  if (envelope.parsed && result.nCode == 0) {
    users = ReadReceivers(Member(root, "data"), planId);
    LogListSize(kParser, envelope, result, users.size());
  }
  NotifyList(self, {SDKMSG_GET_RECV_USER_LIST, SDKMSG_GET_RECV_USER_LIST_ITEM, SDKMSG_GET_RECV_USER_LIST_END}, result,
             users, nullptr);
}

void OnGetPlanChannelListReq(CStoreKeepInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetPlanChannelListReq]";
  static constexpr char kParser[] = "[ParseGetPlanChannelListResponse]";
  if (ParamBlockSize(param1) < sizeof(int32_t)) return RefuseWithoutRecord(self, kTag, SDKMSG_GET_PLAN_CHANNEL_LIST);
  const int32_t planId = IntParam(param1);
  RequestUrl url = PlanUrl("/plan/device/all");
  url.Key("plan_id", planId);
  std::string answer;
  if (!SendListRequest(self, kTag, url.Text(), SDKMSG_GET_PLAN_CHANNEL_LIST, answer)) return;
  SdkResult result{};
  Json::Value root;
  const AnswerEnvelope envelope = ReadPlanAnswer(kParser, answer, result, root);
  // Set after ReadPlanAnswer, which zeroes the result, and outside the success branch, so a
  // refused or unreadable answer also names its plan. A failed transfer has already returned
  // above.
  result.nExtra = planId;
  std::vector<SdkPlanChannelItem> cameras;
  if (envelope.parsed && result.nCode == 0) {
    cameras = ReadCameras(Member(Member(root, "data"), "items"), planId);
    LogListSize(kParser, envelope, result, cameras.size());
  }
  // Copied once the code and plan id are in place, so the closing notice repeats both from a
  // record of its own.
  SdkResult closing = result;
  NotifyList(self, {SDKMSG_GET_PLAN_CHANNEL_LIST, SDKMSG_GET_PLAN_CHANNEL_LIST_ITEM, SDKMSG_GET_PLAN_CHANNEL_LIST2},
             result, cameras, &closing);
}
