/*
 * Builds the plan service's URLs, reads its answers into a result and sends that result as a
 * notice. A handler takes a URL, makes the transfer itself, passes the answer to the reader and
 * then notifies. Since reading zeroes the result, extra fields must be set between reading and
 * notifying. A request without its parameters skips all this and is answered as not sent.
 */
#include "requests/store_keep/store_keep_steps.h"

#include "core/interface_classes.h"
#include "core/service_settings.h"
#include "core/web_log.h"

namespace {

// Settings are loaded for each URL, so no address is kept here between requests.
std::string PlanServiceBase() { return LoadServiceSettings().planServiceBaseUrl; }

}  // namespace

RequestUrl PlanUrl(std::string_view path) {
  RequestUrl url = RequestUrl::FromBase(PlanServiceBase(), path, true);
  url.Key("av", 1).RawKey("platform", "pc").Token();
  return url;
}

RequestUrl PlanListUrl(std::string_view path) {
  RequestUrl url = RequestUrl::FromBase(PlanServiceBase(), path);
  url.Standard(1);
  return url;
}

AnswerEnvelope ReadPlanAnswer(const char* parserTag, const std::string& answer, SdkResult& result,
                              Json::Value& root) {
  AnswerRules rules;
  rules.line = ServiceErrorLine::None;
  return ReadEnvelope(rules, parserTag, answer, &result, root);
}

void NotifyPlanResult(CStoreKeepInterface& self, int msgId, SdkResult& result, void* extra, int extraSize) {
  // The size is dropped with a null pointer, so callers may pass a fixed size.
  self.Notify(msgId, &result, extra, sizeof(result), extra != nullptr ? extraSize : 0);
}

void RefuseWithoutRecord(CStoreKeepInterface& self, const char* tag, int msgId, int echo) {
  WEB_LOG_ERROR("%s the request carries no complete parameter record; not sent", tag);
  SdkResult result{};
  MarkTransportFailure(result);
  // Set after the failure is marked, so that marking cannot overwrite the echo.
  result.nExtra = echo;
  NotifyPlanResult(self, msgId, result);
}
