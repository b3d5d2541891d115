#pragma once
// What the plan requests share: the plan service's address, the URL with
// its fixed keys, the reading of an answer and the notices of one result.
#include <json/json.h>

#include <string>
#include <string_view>

#include "apigate/sdk_result.h"
#include "requests/answer_reader.h"
#include "requests/web_request.h"

class CStoreKeepInterface;

// base + path + "?&av=1&platform=pc&token=<token>", base being the plan
// service's address from the service settings (empty when the file names
// none, so the transfer fails).
RequestUrl PlanUrl(std::string_view path);
// base + path + "?token=<token>&av=1&platform=pc" (the plan list).
RequestUrl PlanListUrl(std::string_view path);

// Reads an answer of the plan service: the result zeroed, "msg" copied, the
// mapped code; "<parserTag> Parse Failed!" and code 2 for an answer that is
// no JSON object.
AnswerEnvelope ReadPlanAnswer(const char* parserTag, const std::string& answer, SdkResult& result,
                              Json::Value& root);

void NotifyPlanResult(CStoreKeepInterface& self, int msgId, SdkResult& result, void* extra = nullptr,
                      int extraSize = 0);
// Logs that a request came without its parameter record and answers it as
// not sent (code 1, `echo` in nExtra).
void RefuseWithoutRecord(CStoreKeepInterface& self, const char* tag, int msgId, int echo = 0);
