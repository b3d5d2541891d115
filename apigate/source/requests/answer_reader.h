#pragma once
// The reporting convention every request handler follows once its request
// was sent: a failed transfer, an answer that is no JSON object, or the
// service's "code" and "msg" become the SdkResult the handler reports.
#include <json/json.h>

#include <string>

#include "apigate/sdk_result.h"

// Writes "<handlerTag> Request to send timeout, please check whether the
// network is normal." and makes the result a transport failure (code 1,
// empty message).
void MarkSendFailed(const char* handlerTag, SdkResult& result);

// Parses the answer into `root`. Not a JSON object, or one without an
// integer (or numeric text) "code": logs "<parserTag> Parse Failed!" and
// sets code 2. Otherwise copies "msg" (at most 129
// characters), sets the mapped "code" and, for a code other than 0, logs
// "<parserTag> parse error; nCode=<code>, achReserved=<msg>". True only for a
// JSON object whose code is 0; the result is zeroed first in every case.
bool ReadAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root);

// How a parser writes a service code other than 0.
enum class ServiceErrorLine {
  Semicolon,  // "<parserTag> parse error; nCode=<code>, achReserved=<msg>"
  Comma,      // "<parserTag> parse error, code=<code> achReserved=<msg>"
  None,       // nothing
};
// ReadAnswer with the chosen service-code line.
bool ReadAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                ServiceErrorLine line);
