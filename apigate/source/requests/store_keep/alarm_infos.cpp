// The store-duty alarm infos (2098) and their status change (2099), on the
// base service through the request's AlarmPlanOption. Both report the
// service's code as it stands: -1 for an answer that is no JSON object.
#include <string>

#include "apigate/store_keep_api.h"
#include "core/interface_classes.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/reports/alarm_plan_option.h"
#include "requests/store_keep/store_keep_commands.h"
#include "requests/store_keep/store_keep_steps.h"
#include "vexor/base/text.h"

namespace {

// Both alarm requests log their answers decoded and word a failed send the same way.
WebCall AlarmInfoCall(const char* tag, std::string url) {
  WebCall call = WebCall::Get(tag, std::move(url));
  call.logDecoded = true;
  call.failureLine = SendFailureLine::SendFailed;
  return call;
}

}  // namespace

// A good answer is reported as one opening message, one message per alarm and a closing one: three
// alarms give five messages, none gives two.
void OnSendQueryAlarmReq(CStoreKeepInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnSendQueryAlarmReq]";
  SdkAlarmInfoParam query{};
  if (!ReadParamRecord(param1, &query)) return RefuseWithoutRecord(self, kTag, SDKMSG_SEND_ALARM_INFO);
  AlarmPlanOption& option = self.AlarmOption();
  std::string url;
  option.BuildQueryAlarmUrl(&url, &query);
  std::string answer;
  SdkResult result{};
  if (!SendOrReportFailure(self, SDKMSG_SEND_ALARM_INFO, AlarmInfoCall(kTag, std::move(url)), answer, query.nStatus))
    return;
  // Parsing leaves the alarms in option.items, which outlives this function, so both ways out
  // below clear the list.
  result.nCode = option.ParseQueryAlarmResponse(answer);
  result.nExtra = query.nStatus;
  // A refusal sends the opening message alone, with its code; no closing message follows.
  if (result.nCode != 0) {
    WEB_LOG_ERROR("%s request failed, code=%d", kTag, result.nCode);
    option.items.clear();
    return NotifyPlanResult(self, SDKMSG_SEND_ALARM_INFO, result);
  }
  // Copied before the first message so that the opening, item and closing messages all carry the
  // first alarm's digest. Without alarms the field stays zeroed.
  if (!option.items.empty()) vexbase::CopyToField(vexbase::FieldText(option.items.front().achDataMd5),
                                                  result.achReserved, sizeof(result.achReserved));
  NotifyPlanResult(self, SDKMSG_SEND_ALARM_INFO, result);
  for (SdkAlarmInfoItem& item : option.items) {
    NotifyPlanResult(self, SDKMSG_SEND_ALARM_INFO2, result, &item, sizeof(item));
  }
  // Tells the receiver that the list is complete, also when it is empty.
  NotifyPlanResult(self, SDKMSG_SEND_ALARM_INFO3, result);
  option.items.clear();
}

// Sends one message for the whole set of ids, with the service's code whether it took the change
// or not.
void OnSendModifyAlarmReq(CStoreKeepInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnSendModifyAlarmReq]";
  const std::string ids = TextParam(param1, ParamBlockSize(param1));
  const int32_t status = IntParam(param2);
  std::string url;
  self.AlarmOption().BuildModifyAlarmUrl(&url, ids, status);
  std::string answer;
  SdkResult result{};
  if (!SendOrReportFailure(self, SDKMSG_MODIFY_ALARM_INFO, AlarmInfoCall(kTag, std::move(url)), answer)) return;
  result.nCode = AlarmPlanOption::ParseModifyAlarmResponse(answer, nullptr);
  if (result.nCode != 0) WEB_LOG_ERROR("%s request failed, code=%d", kTag, result.nCode);
  // The ids go back with the result so the receiver knows which alarms the code applies to.
  vexbase::CopyToField(ids, result.achReserved, sizeof(result.achReserved));
  NotifyPlanResult(self, SDKMSG_MODIFY_ALARM_INFO, result);
}
