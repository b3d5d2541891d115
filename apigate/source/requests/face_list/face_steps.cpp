/*
 * Builds the service addresses, reads answers into a result and a JSON root, and passes results on
 * through the interface. A handler starts from FaceUrl or TokenUrl, hands the answer to
 * ReadFaceAnswer, picks members with Text, Number and Count, and ends in Notify or NotifyText.
 * RefuseIncomplete ends a request before anything is sent. No state is kept between calls.
 */
#include "requests/face_list/face_steps.h"

#include <cstdio>
#include <ctime>

#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"

namespace facesteps {

RequestUrl FaceUrl(int service, const char* path, int version, const char* platform) {
  RequestUrl url = TokenUrl(service, path);
  url.Key("av", version);
  if (platform[0] != '\0') url.RawKey("platform", platform);
  return url;
}

RequestUrl TokenUrl(int service, const char* path) {
  RequestUrl url(service, path);
  url.Token();
  return url;
}

bool ReadFaceAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                    bool copyMessage) {
  AnswerRules rules;
  rules.copyMessage = copyMessage;
  rules.line = ServiceErrorLine::Comma;
  const AnswerEnvelope envelope = ReadEnvelope(rules, parserTag, answer, &result, root);
  return envelope.parsed && envelope.serviceCode == 0;
}

std::string Text(const Json::Value& object, const char* key) { return JsonText(Member(object, key)); }

int32_t Number(const Json::Value& object, const char* key) { return TextNumber(Member(object, key)); }

bool Has(const Json::Value& object, const char* key) { return !Member(object, key).isNull(); }

Json::ArrayIndex Count(const Json::Value& array) { return array.isArray() ? array.size() : 0; }

std::string DayStart(int64_t seconds) { return LocalDayText(seconds) + " 00:00:00"; }

std::string DayEnd(int64_t seconds) { return LocalDayText(seconds) + " 23:59:59"; }

// The block must hold a text ending in a zero byte; its size is not consulted here.
std::string BlockText(const void* block) { return block != nullptr ? static_cast<const char*>(block) : ""; }

void RefuseIncomplete(CFaceListInterface& self, const char* tag, int msgId, int32_t echo) {
  WEB_LOG_ERROR("%s the request carries no complete parameter record; not sent", tag);
  SdkResult result{};
  MarkTransportFailure(result);
  result.nExtra = echo;
  Notify(self, msgId, result);
}

void Notify(CFaceListInterface& self, int msgId, SdkResult& result, const void* extra, size_t extraSize) {
  // The cast only fits the interface's parameter type. A null `extra` forces the size to 0,
  // whatever `extraSize` says.
  self.Notify(msgId, &result, const_cast<void*>(extra), static_cast<int>(sizeof(result)),
              extra != nullptr ? static_cast<int>(extraSize) : 0);
}

void NotifyText(CFaceListInterface& self, int msgId, SdkResult& result, const std::string& text) {
  // The size includes the ending zero: "12,15," is sent with 7. The pointer is valid only while
  // `text` lives.
  Notify(self, msgId, result, text.c_str(), text.size() + 1);
}

}  // namespace facesteps
