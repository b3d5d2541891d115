// Request group 10, customer flow: the keep-alive of a store and today's
// daily counts of a set of stores ("today" by the process clock, so a test
// can set the day).
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "apigate/keliu_api.h"
#include "core/interface_classes.h"
#include "core/request_codes.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/web_request.h"
#include "vexor/base/clock.h"

namespace {

constexpr int kServiceKeliu = 5;

void Report(CKeliuInterface& self, int msgId, SdkResult& result) {
  self.Notify(msgId, &result, nullptr, sizeof(result), 0);
}

// Reads the envelope: the result zeroed, "msg" copied, the mapped code;
// true for code 0.
bool ReadKeliuAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root) {
  AnswerRules rules;
  rules.line = ServiceErrorLine::None;
  const AnswerEnvelope envelope = ReadEnvelope(rules, parserTag, answer, &result, root);
  // Logged for refused answers as well as accepted ones, with the service's own code; an answer
  // that could not be parsed has no such code and is not logged here.
  if (envelope.parsed) {
    WEB_LOG_INFO("%s nCode=%d, achReserved=%s", parserTag, envelope.serviceCode, result.achReserved);
  }
  return envelope.parsed && envelope.serviceCode == 0;
}

// The clock gives milliseconds, so the division brings them to the seconds localtime_r expects;
// the day is that of the process's local time zone. tm_year counts from 1900 and tm_mon from 0, so
// 124, 2 and 5 become "2024-03-05".
std::string Today() {
  const auto now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  struct tm local {};
  localtime_r(&now, &local);
  char text[32] = {};
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

void OnKeepKeliuLivingReq(CKeliuInterface& self, void* param1, void*) {
  const int storeId = param1 != nullptr ? *static_cast<const int32_t*>(param1) : 0;
  RequestUrl url(kServiceKeliu, "/keep/living", true);
  url.Key("av", 1).Key("platform", "pc").Token().Key("store_id", storeId);
  WebCall call = WebCall::Get("[OnKeepKeliuLivingReq]", url.Text());
  call.failureLine = SendFailureLine::SendFailed;
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else {
    // The return value is not needed: the code is already in the result, and nothing else of the
    // answer is used.
    ReadKeliuAnswer("[ParseKeepKeliuLivingResponse]", answer, result, root);
  }
  // Set after both branches, because reading the envelope zeroes the result and would wipe an
  // earlier value. This way a transport failure names its store too.
  result.nExtra = storeId;
  Report(self, SDKMSG_KELIU_LIVING, result);
}

void OnGetKeliuMsgReq(CKeliuInterface& self, void* param1, void*) {
  // Read once and used for both ends of the range, so a request made around midnight cannot ask
  // for two different days.
  const std::string date = Today();
  RequestUrl url(kServiceKeliu, "/detail/daily");
  url.Token().Key("start_time", date).Key("end_time", date).Key("av", 1).Key("platform", "pc");
  url.Key("store_ids", param1 != nullptr ? static_cast<const char*>(param1) : "");
  std::string answer;
  SdkResult result{};
  std::vector<SdkKeliuMsgItem> items;
  Json::Value root;
  if (!SendRequest(WebCall::Get("[OnGetKeliuMsgReq]", url.Text()), answer)) {
    MarkTransportFailure(result);
  } else if (ReadKeliuAnswer("[ParseGetKeliuMsgResponse]", answer, result, root)) {
    // A missing or null "data" is a day without stores: code 0, no items.
    const Json::Value& data = Member(root, "data");
    // The conditional yields a temporary, a copy of the array or an empty one, and the range-for
    // keeps it alive for the whole loop. The inner loop over "list" relies on the same rule.
    for (const Json::Value& element : data.isArray() ? data : Json::Value(Json::arrayValue)) {
      if (element.isNull()) continue;
      SdkKeliuMsgItem item{};
      item.store_id = TextNumber(Member(element, "store_id"));
      const Json::Value& list = Member(element, "list");
      // One item is reported per store, and each entry overwrites the one before, so the last
      // entry stands. A store with an empty list is still reported, with zero counts.
      for (const Json::Value& entry : list.isArray() ? list : Json::Value(Json::arrayValue)) {
        item.entry_count = TextNumber(Member(entry, "entry_count"));
        item.pass_count = TextNumber(Member(entry, "pass_count"));
        CopyJsonText(Member(entry, "date"), item.date);
      }
      items.push_back(item);
    }
  }
  // The result goes out first, then the stores. After a failure the vector is empty, so the result
  // is all the receiver gets.
  Report(self, SDKMSG_GET_KELIU_MSG, result);
  for (SdkKeliuMsgItem& item : items) self.Notify(SDKMSG_GET_KELIU_MSG_ITEM, &item, nullptr, sizeof(item), 0);
}

// The one table serves both Dispatch and FailureResultId, so a command's handler and the id it
// answers under stay together in one row.
constexpr CommandRow<CKeliuInterface> kKeliuCommands[] = {
    {keliucmd::kKeepLiving, &OnKeepKeliuLivingReq, SDKMSG_KELIU_LIVING},
    {keliucmd::kGetDailyMsg, &OnGetKeliuMsgReq, SDKMSG_GET_KELIU_MSG},
};

}  // namespace

// Returns 1 whatever the command was, so the return value says nothing about the outcome; that
// travels through Notify.
int CKeliuInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kKeliuCommands, command, *this, param1, param2);
  return 1;
}

int CKeliuInterface::FailureResultId(int command) const { return FailureResultIdOf(kKeliuCommands, command); }
