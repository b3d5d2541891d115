// The alarm overview (2102), the alarm list (2103), the handling of alarms
// (2104) and the record of a handling (2105).
#include <string>
#include <vector>

#include "core/interface_classes.h"
#include "core/param_block.h"
#include "core/text_helpers.h"
#include "requests/account_steps.h"
#include "requests/human_alarm/human_alarm_commands.h"
#include "requests/human_alarm/human_alarm_steps.h"
#include "vexor/base/text.h"

namespace {

// Fetches alarm figures, alarm lists and handling records, and posts the handling of an alarm. A
// handler builds its address or form and sends it, ReadHumanAnswer fills the result and the JSON
// root, a reader turns the "data" member into a fixed-size record or a list, and NotifyHuman
// passes the outcome on. When sending fails, three handlers leave the report to
// SendOrReportFailure and return. OnDealAlarm only marks the failure in its result and carries on
// to its single notice. The handlers keep no state between calls.
constexpr int64_t kHumanSecondsPerDay = 86400;

// The record is handed on as raw bytes, so it starts zeroed instead of carrying leftover memory.
SdkHumanAlarmCount ReadHumanAlarmCount(const Json::Value& data) {
  SdkHumanAlarmCount count{};
  count.open_store = TextNumber(Member(data, "open_store"));
  count.count_store = TextNumber(Member(data, "count_store"));
  count.online_device = TextNumber(Member(data, "online_device"));
  count.open_device = TextNumber(Member(data, "open_device"));
  CopyJsonText(Member(data, "alarm_time_during"), count.alarm_time_during);
  count.alarm_count = TextNumber(Member(data, "alarm_count"));
  count.alarm_device = TextNumber(Member(data, "alarm_device"));
  return count;
}

// Zero means "not set" for the page size, page number and start time, and their keys are left out.
// is_deal is sent even when it is 0. Without a start time, `days` has no effect.
std::string HumanAlarmListBody(const SdkHumanAlarmQueryParam& query, const std::string& storeIds) {
  FormBody body(true);
  if (query.page_size != 0) body.Key("page_size", query.page_size);
  if (query.page_num != 0) body.Key("page_num", query.page_num);
  if (query.start_time != 0) {
    body.Key("start_time", LocalDayText(query.start_time));
    // Widened to 64 bits before multiplying, so many days or a late start cannot overflow 32 bits.
    // A start of 1700000000 with 2 days gives 1700172800, and the day of that moment is sent. With
    // 0 days both keys name the same day.
    body.Key("end_time", LocalDayText(int64_t{query.start_time} + int64_t{query.days} * kHumanSecondsPerDay));
  }
  body.Key("is_deal", query.is_deal);
  if (!storeIds.empty()) body.Key("store_id", storeIds);
  return body.Text();
}

std::vector<SdkHumanAlarmInfo> ReadHumanAlarmList(const Json::Value& list) {
  std::vector<SdkHumanAlarmInfo> alarms;
  // The array test sits in the loop condition, so a missing list or one of another type gives an
  // empty vector and not an error. The alarms keep the order of the answer.
  for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
    alarms.push_back(ReadHumanAlarmInfo(list[i], true));
  }
  return alarms;
}

SdkHumanAlarmDeal ReadHumanDealContent(const Json::Value& data) {
  SdkHumanAlarmDeal deal{};
  deal.alarm_id = TextNumber(Member(data, "alarm_id"));
  deal.deal_way = TextNumber(Member(data, "deal_way"));
  // The event id is read only for a handling by event and otherwise stays zeroed. OnDealAlarm
  // sends it under the same condition.
  if (deal.deal_way == kHumanAlarmDealByEvent) CopyJsonText(Member(data, "event_id"), deal.event_id);
  CopyJsonText(Member(data, "contents"), deal.contents);
  CopyJsonText(Member(data, "create_time"), deal.create_time);
  return deal;
}

}  // namespace

// The overview always goes with its record, zero unless the service sent
// figures.
void OnGetCount(CHumanAlarmInterface& self, void*, void*) {
  RequestUrl url(kServiceBase, "/Human/alarm_count");
  url.Token().RawKey("platform", "pc");
  std::string answer;
  // The failure has been reported when this returns false, so a further notice here would be a
  // second one for the same request.
  if (!SendOrReportFailure(self, SDKMSG_GET_HUMAN_ALARM_COUNT, WebCall::Get("[OnGetCount]", url.Text()), answer))
    return;
  SdkResult result{};
  Json::Value root;
  ReadHumanAnswer("[ParseHumanAlarmCountResponse]", answer, result, root, ServiceErrorLine::Semicolon);
  SdkHumanAlarmCount count{};
  // "data" is read only after a result of 0. A refused request still sends a record, all zero, so
  // receivers must look at nCode before they take the zeros for figures.
  if (result.nCode == 0) count = ReadHumanAlarmCount(Member(root, "data"));
  NotifyHuman(self, SDKMSG_GET_HUMAN_ALARM_COUNT, result, &count, sizeof(count));
}

void OnQueryList(CHumanAlarmInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnQueryList]";
  SdkHumanAlarmQueryParam query{};
  // Without a readable query no request is made; the refusal goes out under the same message id as
  // a normal answer.
  if (!ReadParamRecord(param1, &query)) return RefuseHumanRequest(self, kTag, SDKMSG_QUERY_HUMAN_ALARM);
  RequestUrl url(kServiceBase, "/Human/alarm_list");
  url.Standard(1);
  // The second parameter holds the store ids as text. When it is empty, the form has no store_id
  // key.
  const WebCall call = WebCall::Post(kTag, url.Text(), HumanAlarmListBody(query, HumanTextParam(param2)));
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_QUERY_HUMAN_ALARM, call, answer)) return;
  SdkResult result{};
  Json::Value root;
  const AnswerEnvelope envelope = ReadHumanAnswer("[ParseQueryListResponse]", answer, result, root);
  // A failed query is reported without a block, so receivers must not expect a page header unless
  // the code is 0.
  if (!envelope.parsed || result.nCode != 0) return NotifyHuman(self, SDKMSG_QUERY_HUMAN_ALARM, result);
  const Json::Value& data = Member(root, "data");
  // The block joins the page header and the alarms. A page without alarms is still built and sent
  // with its header. The vector owns the bytes and must live until the notice below has been made.
  const std::vector<uint8_t> block =
      HumanResultBlock(ReadHumanPageHeader(data), ReadHumanAlarmList(Member(data, "list")));
  NotifyHuman(self, SDKMSG_QUERY_HUMAN_ALARM, result, block.data(), block.size());
}

// Every outcome goes back with the handling the caller asked for.
void OnDealAlarm(CHumanAlarmInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnDealAlarm]";
  SdkHumanAlarmDeal deal{};
  if (!ReadParamRecord(param1, &deal)) return RefuseHumanRequest(self, kTag, SDKMSG_DEAL_HUMAN_ALARM);
  FormBody body;
  body.Key("token", HumanToken());
  // The id key depends on the pointer alone, while empty contents are left out by their text.
  if (param2 != nullptr) body.Key("id", HumanTextParam(param2));
  const std::string contents = vexbase::FieldText(deal.contents);
  if (!contents.empty()) body.Key("contents", contents);
  if (deal.deal_way == kHumanAlarmDealByEvent) body.Key("event_id", vexbase::FieldText(deal.event_id));
  body.Key("deal_way", deal.deal_way).RawKey("platform", "pc");
  std::string answer;
  SdkResult result{};
  // Marks the failure instead of reporting it, because the notice below has to carry the handling
  // in every case.
  if (SendOrMarkFailure(WebCall::Post(kTag, HumanServiceAddress("/Human/alarm_deal"), body.Text()), answer, result)) {
    Json::Value root;
    ReadHumanAnswer("[ParseDealAlarmResponse]", answer, result, root, ServiceErrorLine::Semicolon);
  }
  NotifyHuman(self, SDKMSG_DEAL_HUMAN_ALARM, result, &deal, sizeof(deal));
}

void OnLookDealAlarm(CHumanAlarmInterface& self, void* param1, void*) {
  RequestUrl url(kServiceBase, "/Human/alarm_deal_content");
  url.Token().Key("id", IntParam(param1)).RawKey("platform", "pc");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_LOOK_HUMAN_ALARM_DEAL, WebCall::Get("[OnLookDealAlarm]", url.Text()), answer)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  ReadHumanAnswer("[ParseLookDealAlarmResponse]", answer, result, root, ServiceErrorLine::Semicolon);
  SdkHumanAlarmDeal deal{};
  // After a failure the record is all zero, its alarm_id included, so it does not tell which alarm
  // was asked for.
  if (result.nCode == 0) deal = ReadHumanDealContent(Member(root, "data"));
  NotifyHuman(self, SDKMSG_LOOK_HUMAN_ALARM_DEAL, result, &deal, sizeof(deal));
}
