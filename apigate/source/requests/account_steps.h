#pragma once
// Small steps the account requests share on top of web_request.h.
#include <json/json.h>

#include <cstddef>
#include <string>

#include "apigate/sdk_result.h"
#include "requests/answer_reader.h"

class CWebInterface;

// Notifies a result with an optional extra record.
int NotifyResult(CWebInterface& self, int msgId, SdkResult& result, void* extra = nullptr, size_t extraSize = 0);
// A transport failure: code 1 (and `extra` as it is) notified under `msgId`.
int NotifyTransportFailure(CWebInterface& self, int msgId, int32_t echo = 0);

// The int of a parameter block; `fallback` for an absent block.
int32_t IntParam(const void* block, int32_t fallback = 0);
// The text of a parameter block, at most `maxBytes` bytes of it.
std::string TextParam(const void* block, size_t maxBytes = 4096);
