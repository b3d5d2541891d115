/*
 * Splits the reading of a widget answer into steps: the envelope is parsed first, then code and
 * message are taken from the root it filled.
 */
#include "requests/widgets/widget_answer.h"

#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

bool ParseWidgetAnswer(const char* parserTag, const std::string& answer, Json::Value& root) {
  AnswerRules rules;
  // Admits the text "0" as well as the integer 0, so a plain asInt() on the code could throw.
  rules.code = AnswerCode::IntegralOrText;
  return ReadEnvelope(rules, parserTag, answer, nullptr, root).parsed;
}

int32_t AnswerServiceCode(const Json::Value& root) { return CWebInterface::JsonToInt(Member(root, "code")); }

std::string AnswerMessage(const Json::Value& root) {
  const Json::Value& message = Member(root, "msg");
  // A "msg" that is a number or null counts as none.
  return message.isString() ? message.asString() : std::string();
}

void CopyAnswerMessage(const Json::Value& root, SdkResult& result) {
  // The size includes the closing NUL: 129 characters need 130.
  vexbase::CopyToField(AnswerMessage(root), result.achReserved, kSdkResultMessageMaxChars + 1);
}

bool SendWidgetRequest(const char* tag, const std::string& url, std::string& answer, bool logRequest) {
  WebCall call = WebCall::Get(tag, url);
  call.failureLine = SendFailureLine::SendFailed;
  call.logRequest = logRequest;
  return SendRequest(call, answer);
}
