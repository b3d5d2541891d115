#pragma once
// The reporting convention every request handler follows once its request
// was sent: a failed transfer, an answer that is no JSON object, or the
// service's "code" and "msg" become the SdkResult the handler reports.
//
// One reader, ReadEnvelope, does the work; its rules say what counts as a
// usable "code", whether "msg" is copied and which lines are written. The
// named forms below are the rule sets the request families use, so each
// family's log lines stay as they are.
#include <json/json.h>

#include <string>

#include "apigate/sdk_result.h"

// Parses `answer` into `root` (comments in the text are skipped); true only
// for a JSON object. On failure `root` is null.
bool ParseJsonObject(const std::string& answer, Json::Value& root);

// How a parser writes a service code other than 0.
enum class ServiceErrorLine {
  Semicolon,  // "<parserTag> parse error; nCode=<code>, achReserved=<msg>"
  Comma,      // "<parserTag> parse error, code=<code> achReserved=<msg>"
  None,       // nothing
};

// Which "code" makes an object an answer.
enum class AnswerCode {
  IntOrText,       // a JSON int or a text (read as its leading number)
  IntegralOrText,  // any JSON number of integral value, or a text
  AsInt,           // anything; read with Json::Value::asInt, which throws for
                   // a code that is no number (the handler logs the exception)
};

struct AnswerRules {
  AnswerCode code = AnswerCode::IntOrText;
  bool clearResult = true;  // the result is zeroed before anything is read
  bool copyMessage = true;  // "msg" (at most 129 characters) into achReserved
  ServiceErrorLine line = ServiceErrorLine::Semicolon;
};

struct AnswerEnvelope {
  bool parsed = false;  // a JSON object with a usable "code"
  int serviceCode = 0;  // the service's own code; 0 when not parsed
};

// Reads the envelope of `answer` into `root` and, when `result` is given,
// into it: not parsed, `root` is null, the code is 2 and "<parserTag> Parse
// Failed!" is written (a null tag writes nothing); parsed, the mapped code
// (and "msg") go into the result and a code other than 0 is written as the
// rules say.
AnswerEnvelope ReadEnvelope(const AnswerRules& rules, const char* parserTag, const std::string& answer,
                            SdkResult* result, Json::Value& root);

// Writes "<handlerTag> Request to send timeout, please check whether the
// network is normal." and makes the result a transport failure (code 1,
// empty message).
void MarkSendFailed(const char* handlerTag, SdkResult& result);

// The general family's form: the result zeroed, "msg" copied, a code other
// than 0 written with the chosen line. True only for a JSON object whose
// code is 0.
bool ReadAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                ServiceErrorLine line = ServiceErrorLine::Semicolon);

// The account and inspection form: the result not zeroed,
// "msg" copied when `copyMessage` is set, no line for a refusal (the caller
// writes its own). The raw code goes to `serviceCode`; true when parsed.
bool ParseEnvelope(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                   int& serviceCode, bool copyMessage = true);

// The strict form of the handlers with an exception guard: any object is
// parsed and its "code" read with asInt (see AnswerCode::AsInt); "msg" is
// not copied.
bool ParseEnvelopeStrict(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                         int& serviceCode);
