/*
 * Carries a scan request from its address to its notification. A handler builds the address, has
 * Converse or Exchange send the call and check the envelope, reads "data" through the typed
 * helpers and passes the outcome to Send. One SdkResult runs through these steps and collects the
 * first failure or a type mismatch.
 */
#include "requests/scan_code/scan_steps.h"

#include <cstdint>

#include "requests/answer_reader.h"

namespace scansteps {

RequestUrl ScanUrl(int service, const char* path) {
  RequestUrl url(service, path);
  url.Standard(1);
  return url;
}

bool Exchange(const WebCall& call, const char* parserTag, SdkResult& result, Json::Value& root) {
  // Merges a failed transfer and a refused answer into false; callers that must tell them apart
  // use Converse.
  return Converse(call, parserTag, result, root) == Reply::kRead;
}

Reply Converse(const WebCall& call, const char* parserTag, SdkResult& result, Json::Value& root) {
  std::string answer;
  if (!SendOrMarkFailure(call, answer, result)) return Reply::kNone;
  return ReadAnswer(parserTag, answer, result, root, ServiceErrorLine::Comma) ? Reply::kRead : Reply::kUnread;
}

const Json::Value* Typed(const Json::Value& value, Json::ValueType type, SdkResult& result) {
  // Null passes as well, so a returned pointer may refer to a null value, which Bounded counts as
  // 0 elements.
  if (value.isNull() || value.type() == type) return &value;
  result.nCode = 3;
  return nullptr;
}

Json::ArrayIndex Bounded(const Json::Value& array, Json::ArrayIndex limit) {
  if (!array.isArray()) return 0;
  return array.size() < limit ? array.size() : limit;
}

std::string Text(const Json::Value& object, const char* key) { return JsonText(Member(object, key)); }

int32_t Number(const Json::Value& object, const char* key) { return TextNumber(Member(object, key)); }

ScanCodeQuery QueryOf(const void* block) {
  return block != nullptr ? *static_cast<const ScanCodeQuery*>(block) : ScanCodeQuery{};
}

int32_t IntOf(const void* block) { return block != nullptr ? *static_cast<const int32_t*>(block) : 0; }

std::string TextOf(const void* block) { return block != nullptr ? static_cast<const char*>(block) : ""; }

void Send(CScanCodeOverlayInterface& self, int msgId, SdkResult& result, void* extra, size_t extraSize) {
  self.Notify(msgId, &result, extra, static_cast<int>(sizeof(result)), static_cast<int>(extraSize));
}

}  // namespace scansteps
