/*
 * Turns the service's JSON answers into a service code and an SdkResult. ReadEnvelope does the
 * work: it parses the text, tests the "code" member, maps it and optionally copies the message and
 * logs. The three wrappers below differ only in the rules they set. ReadAnswer clears the result
 * and returns true for code 0 alone, whereas both ParseEnvelope forms leave clearing to the caller
 * and also return true for a refusal.
 */
#include "requests/answer_reader.h"

#include <cstring>
#include <memory>
#include <optional>

#include "core/result_codes.h"
#include "core/web_log.h"
#include "requests/web_interface.h"
#include "vexor/base/json_number.h"
#include "vexor/base/text.h"

namespace {

// The rules differ for large numbers: 3000000000 is integral but no int, so it passes
// IntegralOrText and fails IntOrText. AsInt accepts a missing code too and leaves the judgement to
// StrictCode.
bool UsableCode(AnswerCode rule, const Json::Value* code) {
  switch (rule) {
    case AnswerCode::IntOrText:
      return code != nullptr && (code->isInt() || code->isString());
    case AnswerCode::IntegralOrText:
      return code != nullptr && (code->isIntegral() || code->isString());
    case AnswerCode::AsInt:
      return true;
  }
  return false;
}

// The strict handlers' "code": what the JSON library's asInt would read
// (null 0, a truth value 0 or 1, a number cut toward zero), through the one
// checked conversion; anything else throws the library's error, which those
// handlers catch.
int StrictCode(const Json::Value& code) {
  if (code.isNull()) return 0;
  if (code.isBool()) return code.asBool() ? 1 : 0;
  if (code.isNumeric()) {
    // Without a value in range, such as for 3000000000, control falls through to the throw.
    if (const std::optional<int> number = vexbase::JsonNumberAs<int>(code.asDouble())) return *number;
  }
  Json::throwLogicError("the answer's code is no integer of its range");
}

// The end pointer leaves out the terminating zero. Unlike root["code"], this lookup adds no
// member, so absence stays visible as null. It needs an object, which ParseJsonObject guarantees.
const Json::Value* FindCode(const Json::Value& root) {
  static constexpr char kCode[] = "code";
  return root.find(kCode, kCode + 4);
}

}  // namespace

bool ParseJsonObject(const std::string& answer, Json::Value& root) {
  root = Json::Value();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    // Valid JSON that is no object, such as [1], is refused as well. A parser exception ends the
    // same way, with the partly filled root emptied below.
    if (reader->parse(answer.data(), answer.data() + answer.size(), &root, nullptr) && root.isObject()) return true;
  } catch (const Json::Exception&) {
  }
  root = Json::Value();
  return false;
}

AnswerEnvelope ReadEnvelope(const AnswerRules& rules, const char* parserTag, const std::string& answer,
                            SdkResult* result, Json::Value& root) {
  // Clearing is optional so that a caller can keep fields it has already set; such callers must
  // start from a zeroed result.
  if (result != nullptr && rules.clearResult) std::memset(result, 0, sizeof(*result));
  AnswerEnvelope envelope;
  // An object without a usable "code" cannot be told from a success.
  if (!ParseJsonObject(answer, root) || !UsableCode(rules.code, FindCode(root))) {
    // Emptied so that a caller ignoring the return value finds no members of a rejected answer.
    root = Json::Value();
    if (result != nullptr) result->nCode = kSdkCodeUnparsableAnswer;
    if (parserTag != nullptr) WEB_LOG_ERROR("%s Parse Failed!", parserTag);
    return envelope;
  }
  envelope.parsed = true;
  // FindCode can be dereferenced here because the other two rules have already refused a null
  // code. StrictCode may throw, in which case nCode is not yet set.
  envelope.serviceCode =
      rules.code == AnswerCode::AsInt ? StrictCode(root["code"]) : CWebInterface::JsonToInt(*FindCode(root));
  if (result == nullptr) return envelope;
  if (rules.copyMessage) {
    // A message that is missing or no text leaves achReserved as it was.
    const Json::Value* message = root.find("msg", "msg" + 3);
    if (message != nullptr && message->isString()) {
      vexbase::CopyToField(message->asString(), result->achReserved, kSdkResultMessageMaxChars + 1);
    }
  }
  // The result gets the mapped code, while the envelope and the log lines keep the service's own
  // number.
  result->nCode = ServerCodeToSdkCode(envelope.serviceCode);
  if (envelope.serviceCode != 0 && rules.line == ServiceErrorLine::Semicolon) {
    WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s", parserTag, envelope.serviceCode, result->achReserved);
  } else if (envelope.serviceCode != 0 && rules.line == ServiceErrorLine::Comma) {
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", parserTag, envelope.serviceCode, result->achReserved);
  }
  return envelope;
}

// Wipes the whole record, so an echo in nExtra has to be set after this call.
void MarkSendFailed(const char* handlerTag, SdkResult& result) {
  std::memset(&result, 0, sizeof(result));
  result.nCode = kSdkCodeTransportFailed;
  WEB_LOG_ERROR("%s Request to send timeout, please check whether the network is normal.", handlerTag);
}

bool ReadAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                ServiceErrorLine line) {
  AnswerRules rules;
  rules.line = line;
  const AnswerEnvelope envelope = ReadEnvelope(rules, parserTag, answer, &result, root);
  return envelope.parsed && envelope.serviceCode == 0;
}

bool ParseEnvelope(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                   int& serviceCode, bool copyMessage) {
  AnswerRules rules;
  rules.clearResult = false;
  rules.copyMessage = copyMessage;
  rules.line = ServiceErrorLine::None;
  const AnswerEnvelope envelope = ReadEnvelope(rules, tag, answer, &result, root);
  serviceCode = envelope.serviceCode;
  // True means only that the answer was readable; the caller still has to look at serviceCode or
  // nCode.
  return envelope.parsed;
}

bool ParseEnvelopeStrict(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                         int& serviceCode) {
  AnswerRules rules;
  rules.code = AnswerCode::AsInt;
  rules.clearResult = false;
  rules.copyMessage = false;
  rules.line = ServiceErrorLine::None;
  // Set before reading because StrictCode can throw, and the caller's variable would otherwise
  // keep its old value.
  serviceCode = 0;
  const AnswerEnvelope envelope = ReadEnvelope(rules, tag, answer, &result, root);
  serviceCode = envelope.serviceCode;
  return envelope.parsed;
}
