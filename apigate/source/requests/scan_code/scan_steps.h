#pragma once
// What the scan-code handlers share beyond the request steps of
// web_request.h: the two services, the answer's envelope, the typed
// members of "data" and the bounds of the lists an answer may carry.
#include <json/json.h>

#include <cstddef>
#include <string>

#include "apigate/scan_code_api.h"
#include "apigate/sdk_result.h"
#include "core/interface_classes.h"
#include "requests/web_request.h"

namespace scansteps {

inline constexpr int kServiceReport = 12;  // statistics and commodities
// kServiceBase (web_request.h) holds the channel settings.

// The most elements read from one list of an answer; the rest is ignored.
inline constexpr Json::ArrayIndex kMaxStores = 5000;
inline constexpr Json::ArrayIndex kMaxHours = 48;
inline constexpr Json::ArrayIndex kMaxDays = 400;
inline constexpr Json::ArrayIndex kMaxCommodities = 1000;
inline constexpr Json::ArrayIndex kMaxChannels = 5000;

// The address of a path of the service with the leading keys (version 1).
RequestUrl ScanUrl(int service, const char* path);

// Sends the call and reads the envelope into `result` and `root`: true
// only when the service answered code 0 (the code is examined before
// anything of "data" is read).
bool Exchange(const WebCall& call, const char* parserTag, SdkResult& result, Json::Value& root);
// How a call went for the commands that report every answer that arrives
// but nothing when none did (the failed transfer is only logged).
enum class Reply { kNone, kUnread, kRead };
Reply Converse(const WebCall& call, const char* parserTag, SdkResult& result, Json::Value& root);

// A member that must be of `type` when present. Absent or null it reads as
// empty; of another type the result becomes 3 and null is returned.
const Json::Value* Typed(const Json::Value& value, Json::ValueType type, SdkResult& result);
// The elements of an array to read, at most `limit`.
Json::ArrayIndex Bounded(const Json::Value& array, Json::ArrayIndex limit);

// A member read as text: a number gives its decimal text, anything else
// that is no text gives an empty one.
std::string Text(const Json::Value& object, const char* key);
// A member read as a decimal number (text or number); 0 otherwise.
int32_t Number(const Json::Value& object, const char* key);

// The caller's query of a request; a fresh one without a block.
ScanCodeQuery QueryOf(const void* block);
// The int of a block; 0 without one.
int32_t IntOf(const void* block);
// The text of a block; empty without one.
std::string TextOf(const void* block);

void Send(CScanCodeOverlayInterface& self, int msgId, SdkResult& result, void* extra, size_t extraSize);

}  // namespace scansteps
