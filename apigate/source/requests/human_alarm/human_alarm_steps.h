#pragma once
// What the human-alarm requests share: the base service's addresses, the
// transfer with its failure result, the reading of an answer, dates, and
// the records read from answers with their paged result blocks.
#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "apigate/human_alarm_records.h"
#include "requests/answer_reader.h"
#include "requests/web_request.h"

class CHumanAlarmInterface;

// The base service's address of `path` without a query (the forms that
// carry the token themselves).
std::string HumanServiceAddress(std::string_view path);
// The login token, for the forms that carry it.
std::string HumanToken();
// The whole text of a text block; empty for none.
std::string HumanTextParam(const void* block);

// The family's reading of an answer: the result zeroed, "msg" copied, the
// mapped code; the service's own code other than 0 written with `line`.
AnswerEnvelope ReadHumanAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                               ServiceErrorLine line = ServiceErrorLine::Comma);

void NotifyHuman(CHumanAlarmInterface& self, int msgId, SdkResult& result, const void* extra = nullptr,
                 size_t extraSize = 0);
// Logs that a request came without its parameter record and answers it as
// not sent (code 1, `echo` in nExtra).
void RefuseHumanRequest(CHumanAlarmInterface& self, const char* tag, int msgId, int32_t echo = 0);

// The local date of seconds since 1970, "Y-M-D" without leading zeros.

// An alarm object; `withNames` also reads b_auto_id, device_id, store_name
// and alias (the list has them, the alarm information does not). Anything
// that is not an object gives a zero record.
SdkHumanAlarmInfo ReadHumanAlarmInfo(const Json::Value& alarm, bool withNames);
// The paging members of "data" and the number of elements of its "list".
SdkPageHeader ReadHumanPageHeader(const Json::Value& data);

// A result block: the head record followed by the records.
template <typename Head, typename Record>
std::vector<uint8_t> HumanResultBlock(const Head& head, const std::vector<Record>& records) {
  std::vector<uint8_t> block(sizeof(Head) + records.size() * sizeof(Record));
  std::memcpy(block.data(), &head, sizeof(Head));
  if (!records.empty()) std::memcpy(block.data() + sizeof(Head), records.data(), records.size() * sizeof(Record));
  return block;
}
