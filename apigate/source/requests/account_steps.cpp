#include "requests/account_steps.h"

#include <cstring>
#include <memory>

#include "core/param_block.h"
#include "core/result_codes.h"
#include "vexor/base/text.h"
#include "requests/web_interface.h"
#include "core/web_log.h"

namespace {

bool ParseObject(const std::string& answer, Json::Value& root) {
  root = Json::Value();
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    if (reader->parse(answer.data(), answer.data() + answer.size(), &root, nullptr) && root.isObject()) return true;
  } catch (const Json::Exception&) {
  }
  root = Json::Value();
  return false;
}

}  // namespace

bool ParseEnvelope(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                   int& serviceCode, bool copyMessage) {
  serviceCode = 0;
  const bool parsed = ParseObject(answer, root);
  static constexpr char kCode[] = "code";
  const Json::Value* code = parsed ? root.find(kCode, kCode + 4) : nullptr;
  if (code == nullptr || !(code->isInt() || code->isString())) {
    root = Json::Value();
    result.nCode = kSdkCodeUnparsableAnswer;
    if (tag != nullptr) WEB_LOG_ERROR("%s Parse Failed!", tag);
    return false;
  }
  if (copyMessage) {
    const Json::Value& message = root["msg"];
    if (message.isString()) {
      vexbase::CopyToField(message.asString(), result.achReserved, kSdkResultMessageMaxChars + 1);
    }
  }
  serviceCode = CWebInterface::JsonToInt(*code);
  result.nCode = ServerCodeToSdkCode(serviceCode);
  return true;
}

bool ParseEnvelopeStrict(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                         int& serviceCode) {
  serviceCode = 0;
  if (!ParseObject(answer, root)) {
    result.nCode = kSdkCodeUnparsableAnswer;
    WEB_LOG_ERROR("%s Parse Failed!", tag);
    return false;
  }
  serviceCode = root["code"].asInt();
  result.nCode = ServerCodeToSdkCode(serviceCode);
  return true;
}

int NotifyResult(CWebInterface& self, int msgId, SdkResult& result, void* extra, size_t extraSize) {
  return self.Notify(msgId, &result, extra, sizeof(result), extra != nullptr ? static_cast<int>(extraSize) : 0);
}

int NotifyTransportFailure(CWebInterface& self, int msgId, int32_t echo) {
  SdkResult result{};
  result.nCode = kSdkCodeTransportFailed;
  result.nExtra = echo;
  return NotifyResult(self, msgId, result);
}

int32_t IntParam(const void* block, int32_t fallback) {
  if (block == nullptr || ParamBlockSize(block) < sizeof(int32_t)) return fallback;
  int32_t value = 0;
  std::memcpy(&value, block, sizeof(value));
  return value;
}

std::string TextParam(const void* block, size_t maxBytes) {
  if (block == nullptr) return std::string();
  const size_t size = ParamBlockSize(block);
  const size_t limit = size != 0 && size < maxBytes ? size : maxBytes;
  const char* text = static_cast<const char*>(block);
  return std::string(text, vexbase::FieldLength(text, limit));
}
