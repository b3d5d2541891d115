#include "requests/answer_reader.h"

#include <cstring>
#include <memory>

#include "core/result_codes.h"
#include "vexor/base/text.h"
#include "requests/web_interface.h"
#include "core/web_log.h"

void MarkSendFailed(const char* handlerTag, SdkResult& result) {
  std::memset(&result, 0, sizeof(result));
  result.nCode = kSdkCodeTransportFailed;
  WEB_LOG_ERROR("%s Request to send timeout, please check whether the network is normal.", handlerTag);
}

bool ReadAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root) {
  return ReadAnswer(parserTag, answer, result, root, ServiceErrorLine::Semicolon);
}

bool ReadAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                ServiceErrorLine line) {
  std::memset(&result, 0, sizeof(result));
  root = Json::Value();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  bool parsed = false;
  try {
    parsed = reader->parse(answer.data(), answer.data() + answer.size(), &root, nullptr) && root.isObject() &&
             (root["code"].isInt() || root["code"].isString());
  } catch (const Json::Exception&) {
    parsed = false;
  }
  // An object without a usable "code" cannot be told from a success.
  if (!parsed) {
    root = Json::Value();
    result.nCode = kSdkCodeUnparsableAnswer;
    WEB_LOG_ERROR("%s Parse Failed!", parserTag);
    return false;
  }
  const Json::Value& message = root["msg"];
  if (message.isString()) {
    vexbase::CopyToField(message.asString(), result.achReserved, kSdkResultMessageMaxChars + 1);
  }
  const int serviceCode = CWebInterface::JsonToInt(root["code"]);
  result.nCode = ServerCodeToSdkCode(serviceCode);
  if (serviceCode != 0 && line == ServiceErrorLine::Semicolon) {
    WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s", parserTag, serviceCode, result.achReserved);
  } else if (serviceCode != 0 && line == ServiceErrorLine::Comma) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", parserTag, serviceCode, result.achReserved);
  }
  return serviceCode == 0;
}
