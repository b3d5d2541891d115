// One alarm's information (2113), the stores the guard plans may cover
// (2114), the stores that had alarms (2115) and the operation log (2116),
// whose long entry texts the manager keeps for Get_OperateLogContent.
#include <map>
#include <string>
#include <vector>

#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/text_helpers.h"
#include "requests/account_steps.h"
#include "requests/human_alarm/human_alarm_commands.h"
#include "requests/human_alarm/human_alarm_steps.h"
#include "vexor/base/text.h"

namespace {

// A success without data is reported as an empty answer (code 3), so the
// caller always hears back.
constexpr int32_t kHumanEmptyAnswer = 3;

// What differs between the two store lookups; LookUpHumanStores does the rest for both.
struct HumanStoreLookup {
  const char* tag;
  const char* parser;
  const char* path;
  int resultId;
  bool idInMember;  // the element's "store_id" (else the element itself)
};

constexpr HumanStoreLookup kHumanPlanStores{"[OnGetHumanAlarmStore]", "[ParseHumanAlarmStore]",
                                            "/Human/visible_plan_stores", SDKMSG_GET_HUMAN_ALARM_STORE, true};
constexpr HumanStoreLookup kHumanStoresWithAlarms{"[OnGetHumanStateStore]", "[ParseHumanStateStore]",
                                                  "/Human/getHadAlarm", SDKMSG_GET_HUMAN_STATE_STORE, false};

// Each id is followed by a comma, the last one too: [{"store_id":5},{"store_id":7}] with
// idInMember, or [5,7] without it, both give "5,7,".
std::string HumanStoreIdText(const Json::Value& stores, bool idInMember) {
  std::string text;
  for (const Json::Value& store : stores) {
    text += std::to_string(TextNumber(idInMember ? Member(store, "store_id") : store));
    text.push_back(',');
  }
  return text;
}

void LookUpHumanStores(CHumanAlarmInterface& self, const HumanStoreLookup& lookup) {
  RequestUrl url(kServiceBase, lookup.path);
  url.Token().RawKey("platform", "pc");
  std::string answer;
  if (!SendOrReportFailure(self, lookup.resultId, WebCall::Get(lookup.tag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  ReadHumanAnswer(lookup.parser, answer, result, root);
  std::string text;
  // Only a success is checked for data, so a failure code from the service is kept. A missing,
  // empty or non-array "data" turns code 0 into 3.
  if (result.nCode == 0) {
    const Json::Value& stores = Member(root, "data");
    if (stores.isArray() && !stores.empty()) {
      text = HumanStoreIdText(stores, lookup.idInMember);
    } else {
      result.nCode = kHumanEmptyAnswer;
    }
  }
  // The size includes the closing zero, so the receiver gets a C string even on failure, when it
  // is one zero byte.
  NotifyHuman(self, lookup.resultId, result, text.c_str(), text.size() + 1);
}

// The record takes the text as far as its field allows, and a long text also goes whole into
// longContents under the entry's id. The caller passes one map for the whole page.
SdkHumanAlarmOp ReadHumanOperation(const Json::Value& entry, std::map<int32_t, std::string>& longContents) {
  SdkHumanAlarmOp op{};
  if (!entry.isObject()) return op;
  op.id = TextNumber(Member(entry, "id"));
  CopyJsonText(Member(entry, "user_name"), op.user_name);
  CopyJsonText(Member(entry, "real_name"), op.real_name);
  CopyJsonText(Member(entry, "module"), op.module);
  CopyJsonText(Member(entry, "create_time"), op.create_time);
  CopyJsonText(Member(entry, "ip"), op.ip);
  CopyJsonText(Member(entry, "contents"), op.contents);
  const Json::Value& contents = Member(entry, "contents");
  // The length is counted in bytes, and a text of exactly the limit is not kept. If two long
  // entries share an id, the later text replaces the earlier.
  if (contents.isString() && contents.asString().size() > kHumanAlarmOpLongContent) {
    longContents[op.id] = contents.asString();
  }
  return op;
}

std::string HumanOperationLogBody(const SdkHumanAlarmOpQueryParam& query) {
  FormBody body(true);
  body.Key("page_num", query.page_num).Key("page_size", query.page_size);
  body.Key("start_time", LocalDayText(query.start_time));
  // The query holds a start and a length, not an end: 1700000000 with a span of 86400 ends at
  // 1700086400, the next day. The sum is made in 64 bits so that a late start plus a long span
  // does not overflow 32.
  body.Key("end_time", LocalDayText(int64_t{query.start_time} + query.span));
  const std::string userName = vexbase::FieldText(query.user_name);
  if (!userName.empty()) body.Key("user_name", userName);
  return body.Text();
}

}  // namespace

// The alarm record is sent with every answer received, and is all zero when the code is not 0, so
// the code has to be looked at first.
void OnGetHumanAlarmInfo(CHumanAlarmInterface& self, void* param1, void*) {
  RequestUrl url(kServiceBase, "/Human/alarm_info");
  url.Standard(1).Key("id", IntParam(param1));
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_HUMAN_ALARM_INFO, WebCall::Get("[OnGetHumanAlarmInfo]", url.Text()),
                           answer)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  ReadHumanAnswer("[ParseHumanAlarmInfo]", answer, result, root);
  SdkHumanAlarmInfo info{};
  if (result.nCode == 0) {
    const Json::Value& data = Member(root, "data");
    // Only null data counts as empty; a value of another kind that is not an object gives a zero
    // record with code 0.
    if (data.isNull()) {
      result.nCode = kHumanEmptyAnswer;
    } else {
      info = ReadHumanAlarmInfo(data, false);
    }
  }
  NotifyHuman(self, SDKMSG_GET_HUMAN_ALARM_INFO, result, &info, sizeof(info));
}

// Neither parameter block is read: the list depends only on the login token.
void OnGetHumanAlarmStore(CHumanAlarmInterface& self, void*, void*) { LookUpHumanStores(self, kHumanPlanStores); }

void OnGetHumanStateStore(CHumanAlarmInterface& self, void*, void*) { LookUpHumanStores(self, kHumanStoresWithAlarms); }

// Reads one page of the log and leaves the long texts with the manager, as the fixed records
// cannot hold them.
void OnQueryOpList(CHumanAlarmInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnQueryOpList]";
  SdkHumanAlarmOpQueryParam query{};
  if (!ReadParamRecord(param1, &query)) return RefuseHumanRequest(self, kTag, SDKMSG_QUERY_HUMAN_ALARM_OP);
  RequestUrl url(kServiceBase, "/Human/operate_log");
  url.Standard(1);
  std::string answer;
  const WebCall call = WebCall::Post(kTag, url.Text(), HumanOperationLogBody(query));
  if (!SendOrReportFailure(self, SDKMSG_QUERY_HUMAN_ALARM_OP, call, answer)) return;
  SdkResult result{};
  Json::Value root;
  const AnswerEnvelope envelope = ReadHumanAnswer("[ParseQueryOpListResponse]", answer, result, root);
  // An answer that does not parse returns before the manager is touched. One that parses with an
  // error code goes on and hands over an empty map.
  if (!envelope.parsed) return NotifyHuman(self, SDKMSG_QUERY_HUMAN_ALARM_OP, result);
  std::map<int32_t, std::string> longContents;
  std::vector<uint8_t> block;
  if (result.nCode == 0) {
    const Json::Value& data = Member(root, "data");
    const Json::Value& list = Member(data, "list");
    std::vector<SdkHumanAlarmOp> entries;
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
      entries.push_back(ReadHumanOperation(list[i], longContents));
    }
    block = HumanResultBlock(ReadHumanPageHeader(data), entries);
  }
  // The texts are handed over before the notification, so a receiver that asks for one as soon as
  // it hears of the page finds it there.
  if (CMainManager* manager = CMainManager::GetInstance()) manager->SetOperateLogContent(&longContents);
  // A failure carries no block. A success with an empty list still carries the page header, with a
  // count of 0.
  NotifyHuman(self, SDKMSG_QUERY_HUMAN_ALARM_OP, result, block.empty() ? nullptr : block.data(), block.size());
}
