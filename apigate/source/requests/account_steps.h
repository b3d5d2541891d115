#pragma once
// Small steps the account requests share on top of web_request.h.
#include <json/json.h>

#include <cstddef>
#include <string>

#include "apigate/sdk_result.h"

class CWebInterface;

// Parses the answer envelope. Not a JSON object, or no numeric "code":
// "<tag> Parse Failed!", code 2, false. Otherwise copies "msg" into the
// result when `copyMessage` is set, sets the mapped code, gives the raw
// code in `serviceCode` and returns true; the caller writes its own line
// for a refusal. A null tag writes no line.
bool ParseEnvelope(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                   int& serviceCode, bool copyMessage = true);

// The strict form used by the handlers with an exception guard: a "code"
// that is not a JSON integer throws, and the handler logs the exception.
// Returns false (code 2, "<tag> Parse Failed!") for an answer that is no
// JSON object; otherwise the raw code in `serviceCode` and its mapping in
// the result; "msg" is not copied.
bool ParseEnvelopeStrict(const char* tag, const std::string& answer, SdkResult& result, Json::Value& root,
                         int& serviceCode);

// Notifies a result with an optional extra record.
int NotifyResult(CWebInterface& self, int msgId, SdkResult& result, void* extra = nullptr, size_t extraSize = 0);
// A transport failure: code 1 (and `extra` as it is) notified under `msgId`.
int NotifyTransportFailure(CWebInterface& self, int msgId, int32_t echo = 0);

// The int of a parameter block; `fallback` for an absent block.
int32_t IntParam(const void* block, int32_t fallback = 0);
// The text of a parameter block, at most `maxBytes` bytes of it.
std::string TextParam(const void* block, size_t maxBytes = 4096);
