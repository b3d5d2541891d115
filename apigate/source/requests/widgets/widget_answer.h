#pragma once
// How the permission and widget parsers read an answer: the JSON object,
// its service "code" and its "msg". Unlike ReadAnswer the parsers write
// their own error lines (with the number of records they collected) and
// some report the service's code unmapped, so they read the envelope
// without a result and take code and message themselves.
#include <json/json.h>

#include <cstdint>
#include <string>

#include "apigate/sdk_result.h"

// Parses the answer into `root`. An answer that is not a JSON object, or an
// object without an integer or numeric-text "code" (it could not be told
// from a success), logs "<parserTag> Parse Failed!" and gives false.
bool ParseWidgetAnswer(const char* parserTag, const std::string& answer, Json::Value& root);

// The service's "code" of a parsed answer.
int32_t AnswerServiceCode(const Json::Value& root);
// The service's "msg" of a parsed answer; empty when it has none.
std::string AnswerMessage(const Json::Value& root);
// A GET whose failure is written as "<tag> request send failed,please check
// up network"; false when it could not be sent.
bool SendWidgetRequest(const char* tag, const std::string& url, std::string& answer, bool logRequest = true);

// "msg" into the result's message text (at most 129 characters).
void CopyAnswerMessage(const Json::Value& root, SdkResult& result);
